// Naming rules of the dictionary and the dictionary-wide name check.

#include "DictModel.h"
#include "DictModelPrivate.h"
#include "DictNameIndex.h"

#include "Format.h"
#include "GryGlobal.h"
#include "Strings.h"
#include "PersaQuery.h"

using namespace GryGlobal;

// Derives physical names and spaced words from mixed-case names, and decides which names the
// dictionary accepts. IsValidObjectName judges a name by its characters alone, while
// CheckClassName adds the rules for class names and raises when one is broken.
// CheckDictionaryNameUnique compares a name with the stored tables, relations, triggers, stored
// procedures, views and scripts: it asks the name index first and reads the objects themselves
// when the index gives no answer. A broken rule ends in an exception, so a caller has to run the
// checks before it changes an object.
QString CamelToPhysicalName(const QString& name)
{
    QString result;
    result.reserve(name.size() * 2);
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const QChar upper = c.toUpper();
        // A character equal to its own upper case starts a new word, which covers digits as well
        // as capitals: CustomerCode becomes CUSTOMER_CODE and Address2 becomes ADDRESS_2. The i >
        // 0 test keeps a separator off the front.
        if (c == upper && i > 0)
            result += QLatin1Char('_');
        result += upper;
    }
    return result;
}

// Splits at the same places as CamelToPhysicalName but keeps the case of the letters: CustomerCode
// gives "Customer Code", and a run of capitals such as ABC gives "A B C".
QString CamelToWords(const QString& name)
{
    QString result;
    result.reserve(name.size() * 2);
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == c.toUpper() && i > 0)
            result += QLatin1Char(' ');
        result += c;
    }
    return result;
}

namespace {

// Compares plain ranges instead of asking QChar::isLetter, so accented and other non-ASCII letters
// are refused.
bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The identifier rule of the generated source language.
bool isValidIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // A digit counts only after the first character: A1 passes, 1A fails.
        const bool ok = isAsciiLetter(c) || c == QLatin1Char('_') || (i > 0 && isAsciiDigit(c));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool IsValidObjectName(const QString& name)
{
    // An empty name counts as valid, so this test alone does not make a name mandatory.
    if (name.isEmpty())
        return true;
    // Stricter than isValidIdentifier at the first character, where an underscore is refused, and
    // looser after it, where a dollar sign is allowed.
    if (!isAsciiLetter(name.at(0)))
        return false;
    for (const QChar c : name)
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != QLatin1Char('_') && c != QLatin1Char('$'))
            return false;
    return true;
}

void CheckClassName(const QString& name)
{
    // The T is matched with its case, so TCustomer passes and tCustomer raises. An empty name
    // passes this and the tests below.
    if (!name.isEmpty() && name.at(0) != QLatin1Char('T'))
        RaiseDictionaryError(ERR_NOME_NON_T());
    if (!name.isEmpty() && !isValidIdentifier(name))
        RaiseDictionaryError(ERR_NOME_NON_DELPHI());
    if (!IsValidObjectName(name))
        RaiseDictionaryErrorFmt(ERR_NOME_NON_VALIDO(), {name});
}

namespace {

// The check without an index: every stored object is read, in the order of
// the queries.
TDictNameClash clashByReadingEveryObject(TPersaConnector* connector, const QString& name, const TPersaObject* self)
{
    auto clash = [&](const QString& other) { return SameText(other, name); };
    TDictNameClash found = TDictNameClash::ncNone;
    ForEachStoredObject(connector, QStringLiteral("TDictTable"), [&](TPersaObject* object) {
        auto* table = dynamic_cast<TDictTable*>(object);
        if (!table)
            return true;
        // The object being named is recognised by its address, so it does not clash with itself
        // when the query hands back that same instance.
        if (table != self && clash(table->TabLgName()))
            found = TDictNameClash::ncTable;
        // Testing found in the loop condition skips the relations and triggers of a table that
        // already clashed, so the first clash is the one reported.
        for (int i = 0; found == TDictNameClash::ncNone && i < table->DictRelationCount(); ++i) {
            TDictRelation* relation = table->GetDictRelations(i);
            if (relation && relation != self && clash(relation->RelName()))
                found = TDictNameClash::ncRelation;
        }
        for (int i = 0; found == TDictNameClash::ncNone && i < table->DictTriggerCount(); ++i) {
            TDictTrigger* trigger = table->GetDictTriggers(i);
            if (trigger && trigger != self && clash(trigger->TrgName()))
                found = TDictNameClash::ncTrigger;
        }
        // Answering false ends the query at the first clash.
        return found == TDictNameClash::ncNone;
    });
    if (found != TDictNameClash::ncNone)
        return found;
    ForEachStoredObject(connector, QStringLiteral("TDictStoredProc"), [&](TPersaObject* object) {
        auto* proc = dynamic_cast<TDictStoredProc*>(object);
        if (proc && proc != self && clash(proc->SpLgName()))
            found = TDictNameClash::ncStoredProc;
        return found == TDictNameClash::ncNone;
    });
    if (found != TDictNameClash::ncNone)
        return found;
    ForEachStoredObject(connector, QStringLiteral("TDictView"), [&](TPersaObject* object) {
        auto* view = dynamic_cast<TDictView*>(object);
        if (view && view != self && clash(view->ViLgName()))
            found = TDictNameClash::ncView;
        return found == TDictNameClash::ncNone;
    });
    if (found != TDictNameClash::ncNone)
        return found;
    ForEachStoredObject(connector, QStringLiteral("TDictScript"), [&](TPersaObject* object) {
        auto* script = dynamic_cast<TDictScript*>(object);
        if (script && script != self && clash(script->ScLgName()))
            found = TDictNameClash::ncScript;
        return found == TDictNameClash::ncNone;
    });
    return found;
}

} // namespace

void CheckDictionaryNameUnique(TPersaConnector* connector, const QString& name, const TPersaObject* self)
{
    TDictNameClash clash = TDictNameClash::ncNone;
    // A false result means that the index could not answer, not that the name is free, so the
    // stored objects are read instead.
    if (!DictNameIndexFindClash(connector, name, self, clash))
        clash = clashByReadingEveryObject(connector, name, self);
    // The raising cases have no break: each relies on its raise call leaving the function.
    switch (clash) {
    case TDictNameClash::ncNone:
        return;
    case TDictNameClash::ncTable:
        RaisePersaErrorFmt(ERR_NOME_TABELLA_ESISTENTE(), {name});
    case TDictNameClash::ncRelation:
        RaisePersaErrorFmt(ERR_NOME_RELAZIONE_ESISTENTE(), {name});
    case TDictNameClash::ncTrigger:
        RaisePersaErrorFmt(ERR_NOME_TRIGGER_ESISTENTE(), {name});
    case TDictNameClash::ncStoredProc:
        RaisePersaErrorFmt(ERR_NOME_STOREDPROC_ESISTENTE(), {name});
    case TDictNameClash::ncView:
        RaisePersaErrorFmt(ERR_NOME_VISTA_ESISTENTE(), {name});
    case TDictNameClash::ncScript:
        RaisePersaErrorFmt(ERR_NOME_SCRIPT_ESISTENTE(), {name});
    }
}

void RaiseDictionaryError(const QString& message)
{
    throw EDictionaryError(message);
}

void RaiseDictionaryErrorFmt(const QString& format, std::initializer_list<TVarRec> args)
{
    throw EDictionaryError(Format(format, args));
}
