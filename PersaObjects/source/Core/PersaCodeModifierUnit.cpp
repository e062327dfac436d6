// Uses clauses, forward declarations and the class registration of a unit,
// kept up to date by the source modifier.

#include "PersaCodeInternal.h"

#include <algorithm>

namespace {

// Classes whose chain reaches this name are the ones that get a registration and, where needed, a
// forward declaration.
const char* const PersistentBaseName = "TPersaObject";
// This one spelling is both searched for and written, so the call one update writes is the one the
// next update finds and replaces.
const char* const RegistrationCall = "PersaRegisterClasses";

// Tells where two pieces of text would merge into one word. A cut between two such characters has
// to leave a space, and a search hit preceded by one lies inside a longer name.
bool IsNameChar(QChar ch)
{
    return ch.isLetterOrNumber() || ch == u'#' || ch == u'_';
}

bool IsSpaceChar(QChar ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n';
}

// Compares with SameText because Pascal names do not depend on case: "sysutils" and "SysUtils" are
// one unit.
bool ContainsName(const QStringList& names, const QString& name)
{
    return std::any_of(names.begin(), names.end(), [&name](const QString& item) { return SameText(item, name); });
}

// One unit of a uses clause as the text holds it: the name, the end of its
// declaration (after an "in" file name) and the comma that follows it
// (-1 when none does).
struct TUsesEntry {
    // Offsets are zero-based and each end lies one past the last character. In "uses A, B;" unit A
    // has Start 5, End 6, CommaStart 6 and CommaEnd 7, while B has Start 8, End 9 and no comma.
    QString Name;
    int64_t Start = 0;
    int64_t End = 0;
    int64_t CommaStart = -1;
    int64_t CommaEnd = -1;
};

// The units of the clause that starts at `clauseStart` ("uses"), up to its
// ";" or to the first thing that is no unit.
QList<TUsesEntry> ScanUsesClause(const QString& code, const TPersaTextPos& clauseStart)
{
    QList<TUsesEntry> entries;
    TPersaCodeReader reader(code);
    reader.SetPosition(clauseStart);
    // Steps over the word "uses" itself, so that the loop begins at the first unit name.
    reader.ReadToken();
    while (!reader.Finished()) {
        TUsesEntry entry;
        entry.Name = reader.ReadIdent(true);
        if (entry.Name.isEmpty())
            break;
        entry.Start = reader.TokenPos().Offset;
        entry.End = reader.Position().Offset;
        QString token = reader.ReadToken();
        if (PersaCodeIsKeyword(token, "in")) {
            // An "in" without a file name ends the scan before the entry is stored, so a caller
            // looking for that unit finds no index for it.
            if (reader.ReadString().isEmpty())
                break;
            entry.End = reader.Position().Offset;
            token = reader.ReadToken();
        }
        const bool comma = PersaCodeIsToken(token, ",");
        if (comma) {
            entry.CommaStart = reader.TokenPos().Offset;
            entry.CommaEnd = reader.Position().Offset;
        }
        // The entry is stored before the comma is judged, so the last unit, which is followed by
        // ";", is in the list too.
        entries.append(entry);
        if (!comma)
            break;
    }
    return entries;
}

// Whether the text from `from` to `to`, which starts outside any comment or
// literal, holds a compiler directive ("{$...}" or "(*$...*)").
bool HoldsDirective(const QString& code, int64_t from, int64_t to)
{
    const int64_t end = std::min<int64_t>(to, code.size());
    // Looking ahead past the range gives a null character, so "$" or "*" behind `to` never counts
    // as part of the range.
    auto at = [&code, end](int64_t i) { return i < end ? code.at(int(i)) : QChar(); };
    for (int64_t i = from; i < end;) {
        const QChar ch = code.at(int(i));
        if (ch == u'{') {
            if (at(i + 1) == u'$')
                return true;
            // An ordinary comment is jumped over as a whole, so a "{$" quoted inside a "(* *)"
            // comment is not taken for a directive. A comment that never closes ends the scan.
            const int close = code.indexOf(u'}', int(i + 1));
            i = close < 0 ? end : close + 1;
        } else if (ch == u'(' && at(i + 1) == u'*') {
            if (at(i + 2) == u'$')
                return true;
            const int close = code.indexOf(QStringLiteral("*)"), int(i + 2));
            i = close < 0 ? end : close + 2;
        } else if (ch == u'/' && at(i + 1) == u'/') {
            while (i < end && code.at(int(i)) != u'\r' && code.at(int(i)) != u'\n')
                ++i;
        } else if (ch == u'\'') {
            // A quoted file name may contain braces, which mean nothing there. A doubled quote
            // inside a literal reads as one literal closing and another opening, which skips the
            // same text.
            ++i;
            while (i < end && code.at(int(i)) != u'\'')
                ++i;
            ++i;
        } else {
            ++i;
        }
    }
    return false;
}

// Counts the edits in progress, so that only the outermost one keeps the text.
class TDepthGuard
{
public:
    // The count goes down in the destructor, so an edit that throws cannot leave the modifier
    // believing that an edit is still running.
    explicit TDepthGuard(int& depth) : FDepth(depth) { ++FDepth; }
    ~TDepthGuard() { --FDepth; }
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;

private:
    int& FDepth;
};

} // namespace

// ---- Whole edits ------------------------------------------------------------------------

void TPersaCodeModifier::Guarded(const std::function<void()>& edit)
{
    // An edit started inside another one runs without its own copy or check. Its exception passes
    // through to the outermost edit, which takes back the work of all of them together.
    if (FEditDepth > 0) {
        edit();
        return;
    }
    const QString saved = *FCode;
    const TPersaTextPos cursor = CursorPos();
    // The model is recorded beside the text because an edit can change objects and still fail
    // before it touches a character. Comparing the text alone would miss that.
    const std::vector<TModelEntry> before = ModelState();
    try {
        // The guard lives inside the try block, so the depth is already back to its old value when
        // the handler below runs.
        TDepthGuard depth(FEditDepth);
        edit();
        // The edited text is read into a throwaway project, which leaves the live model alone.
        // Text that did not change needs no such check.
        if (*FCode != saved) {
            // An edit never leaves a unit that no longer reads.
            try {
                std::unique_ptr<TPersaCodeProject> check(TPersaCodeObject::Create<TPersaCodeProject>());
                check->LoadModule(*FCode, QString(), TPersaCodeScope::scImplementation);
            } catch (const EPersaCodeError& e) {
                throw EPersaCodeError(Format(QStringLiteral("The edit was taken back: the edited unit would not "
                                                            "read (%s in line %d, column %d of the edited text)"),
                                             {e.Message(), e.Position().Line, e.Position().Column}),
                                      nullptr);
            }
        }
    } catch (...) {
        // Has to be worked out before the next line restores the text, after which the two would
        // be equal in every case.
        const bool untouched = *FCode == saved;
        *FCode = saved;
        // With text and model both unchanged, only the reader is renewed and the objects callers
        // hold remain part of the unit. Otherwise the model is read anew, and RefuseReplaced turns
        // those objects away from then on.
        if (untouched && ModelState() == before && ModelOnText())
            FReader = std::make_unique<TPersaCodeReader>(*FCode);
        else
            Reparse();
        // The cursor is set after either branch has replaced the reader, and the original
        // exception then goes on to the caller.
        SetCursorPos(cursor);
        throw;
    }
}

std::vector<TPersaCodeModifier::TModelEntry> TPersaCodeModifier::ModelState() const
{
    // Flattens the object tree, each owner before its children. Entries hold the object's address
    // as well as its owner, name, base class and positions, so an added, removed, renamed,
    // reordered or shifted object makes two states differ.
    std::vector<TModelEntry> entries;
    std::function<void(const TPersaCodeObject*)> visit = [&](const TPersaCodeObject* object) {
        const auto* asClass = dynamic_cast<const TPersaCodeClass*>(object);
        entries.push_back({object, object->Owner(), object->Name(), asClass ? asClass->BaseClassName() : QString(),
                           object->StartPos(), object->EndPos()});
        for (const TPersaCodeObject* child : object->ObjectList())
            visit(child);
    };
    if (FModule)
        visit(FModule);
    return entries;
}

void TPersaCodeModifier::RefuseReplaced(std::initializer_list<const TPersaCodeObject*> objects) const
{
    // Callers run this before Guarded, so a stale object is refused before anything is edited.
    // Null entries are passed over because an old or new class may be absent.
    for (const TPersaCodeObject* object : objects) {
        if (!object)
            continue;
        const TPersaCodeProject* project = object->Project();
        // The replaced projects are still owned here, which is why the object's project and name
        // can be read at all.
        for (const auto& replaced : FReplacedProjects)
            if (replaced.get() == project)
                throw EPersaCodeError(
                    Format(QStringLiteral("%s was taken from the unit's model before a failed edit read the unit "
                                          "anew: it is no longer part of the unit, look it up again"),
                           {object->Name().isEmpty() ? object->ClassName() : object->Name()}),
                    nullptr);
    }
}

void TPersaCodeModifier::Reparse()
{
    // The text parsed before this edit began, so it parses again; should it
    // not, the model stays as it was rather than hiding the edit's failure.
    try {
        // Everything is read into a local project first. The members change only after LoadModule
        // has succeeded, so a failure leaves FProject and FModule as a matching pair.
        auto project = std::unique_ptr<TPersaCodeProject>(TPersaCodeObject::Create<TPersaCodeProject>());
        TPersaCodeModule* module = project->LoadModule(*FCode, QString(), TPersaCodeScope::scImplementation);
        FReader = std::make_unique<TPersaCodeReader>(*FCode);
        // Callers may still hold objects of the model read before.
        FReplacedProjects.push_back(std::move(FProject));
        FProject = std::move(project);
        FModule = module;
    } catch (...) {
        // The reader must still be renewed, since the text it was made for has been replaced. The
        // exception ends here so that Guarded can rethrow the one that caused the rollback.
        FReader = std::make_unique<TPersaCodeReader>(*FCode);
    }
}

// ---- Persistent classes -----------------------------------------------------------------

bool TPersaCodeModifier::IsPersistentClass(const TPersaCodeClass* aClass) const
{
    // Looks along the class's own chain first. When that does not reach the persistent base, the
    // direct base is looked up by name in FBaseProject and its chain is tried from there.
    if (!aClass)
        return false;
    const QString baseName = QString::fromLatin1(PersistentBaseName);
    if (aClass->DerivesFrom(baseName))
        return true;
    if (!FBaseProject)
        return false;
    const TPersaCodeClass* base = FBaseProject->FindClass(aClass->BaseClassName());
    // Finding the class itself under its base's name gives no new information, so that result does
    // not count.
    return base && base != aClass && base->DerivesFrom(baseName);
}

QList<TPersaCodeClass*> TPersaCodeModifier::PersistentClasses(TPersaCodeClass* oldClass,
                                                              TPersaCodeClass* newClass) const
{
    // Gives the list as it should be after the change: newClass stands in for oldClass, a null
    // newClass drops it, and a null oldClass adds newClass. With TA and TB in the unit, replacing
    // TB by TC gives TA and TC.
    QList<TPersaCodeClass*> list;
    auto enter = [&list](TPersaCodeClass* aClass) {
        // The first class entered under a name wins, so a newClass entered up front is kept over a
        // class of the same name found in the module.
        const bool present = std::any_of(list.begin(), list.end(), [aClass](const TPersaCodeClass* item) {
            return SameText(item->Name(), aClass->Name());
        });
        if (!present)
            list.append(aClass);
    };
    // An added class is entered without the IsPersistentClass test; the caller's choice decides.
    if (!oldClass && newClass)
        enter(newClass);
    for (int i = 0; i < FModule->ClassCount(); ++i) {
        TPersaCodeClass* aClass = FModule->Classes(i);
        if (!IsPersistentClass(aClass))
            continue;
        // The old class is matched by name, not by address. Its replacement is entered only if the
        // class found here is persistent.
        if (oldClass && aClass->Name() == oldClass->Name()) {
            if (newClass)
                enter(newClass);
        } else {
            enter(aClass);
        }
    }
    // Sorting by name keeps the written text independent of the order of declaration, so repeated
    // updates give the same result.
    std::stable_sort(list.begin(), list.end(), [](const TPersaCodeClass* a, const TPersaCodeClass* b) {
        return CompareText(a->Name(), b->Name()) < 0;
    });
    return list;
}

// ---- Class registration -----------------------------------------------------------------

void TPersaCodeModifier::UpdateClassRegistration(TPersaCodeClass* oldClass, TPersaCodeClass* newClass)
{
    RefuseReplaced({oldClass, newClass});
    Guarded([&] {
        TPersaCodeInitializationSection* init = FModule->InitializationSection();
        // A section that is not filed has no text yet, so its heading must be written before a
        // call can go into it.
        if (!init->IsFiled()) {
            TPersaCodeImplementationSection* impl = FModule->ExistingImplementationSection();
            if (!impl || !impl->IsFiled())
                throw EPersaCodeError(QStringLiteral("The class registration cannot be written: the unit has no "
                                                     "implementation section"),
                                      nullptr);
            const TPersaTextPos at = impl->EndPos();
            // The section goes before "finalization" or the closing "end.";
            // a unit whose implementation runs to the end of the text (an
            // open string, say) has no place for it.
            int64_t next = at.Offset;
            while (next < FCode->size() && FCode->at(int(next)).isSpace())
                ++next;
            const QStringView rest = QStringView(*FCode).mid(next);
            if (!rest.startsWith(u"end", Qt::CaseInsensitive) && !rest.startsWith(u"finalization", Qt::CaseInsensitive))
                throw EPersaCodeError(QStringLiteral("The class registration cannot be written: the end of the "
                                                     "implementation section is not found"),
                                      nullptr);
            TPersaCodeFinalizationSection* finalization = FModule->FinalizationSection();
            // Noted before the insertion, because afterwards the positions no longer show whether
            // the finalization began at this spot.
            const bool finalHere = finalization->IsFiled() && finalization->StartPos().Offset == at.Offset;
            SetInsertMode(TPersaCodeInsertMode::imAfter);
            SetCursorPos(at);
            InsertObjectText(init, 0);
            // The section goes in front of what follows the implementation.
            if (finalHere)
                finalization->SetStartPos(init->EndPos());
        }
        // Goes past the line with the section's heading. The search for the call starts there, and
        // a new call is written there when none is found.
        SetCursorPos(init->StartPos());
        SkipLine();

        QStringList names;
        const QString call = QString::fromLatin1(RegistrationCall);
        const TPersaTextPos searchFrom = CursorPos();
        // The search may run on past this section, so a hit counts only if it lies before the
        // section's end. Otherwise the cursor returns to where the search began.
        if (FindText(call) && CursorPos().Offset < init->EndPos().Offset) {
            const TPersaTextPos callStart = CursorPos();
            // The call's class names, as far as the closing "]".
            ReadToken();
            auto fail = [](const QString& what) {
                throw EPersaCodeError(
                    QStringLiteral("The class registration of the initialization section cannot be read: ") + what, nullptr);
            };
            if (ReadToken() != QStringLiteral("("))
                fail(QStringLiteral("\"(\" expected"));
            if (ReadToken() != QStringLiteral("["))
                fail(QStringLiteral("\"[\" expected"));
            // The old class's name goes when the class goes or is renamed.
            const bool dropped = oldClass && (!newClass || !SameText(newClass->Name(), oldClass->Name()));
            QString name;
            for (;;) {
                const QString token = ReadToken();
                // An empty token means the text has ended. Stopping there and at ";" keeps an
                // unclosed list from swallowing the statements behind it.
                if (token.isEmpty() || token == QStringLiteral(";"))
                    fail(QStringLiteral("\"]\" expected"));
                // A name is collected from all tokens up to the next comma or bracket, so one made
                // of several tokens is joined without spaces. Empty places, repeated names and the
                // dropped class are left out.
                if (token == QStringLiteral(",") || token == QStringLiteral("]")) {
                    if (!name.isEmpty() && !(dropped && SameText(name, oldClass->Name())) && !ContainsName(names, name))
                        names.append(name);
                    name.clear();
                    if (token == QStringLiteral("]"))
                        break;
                    continue;
                }
                name += token;
            }
            if (ReadToken() != QStringLiteral(")"))
                fail(QStringLiteral("\")\" expected"));
            if (ReadToken() != QStringLiteral(";"))
                fail(QStringLiteral("\";\" expected"));
            // The whole call is removed, from its first character to behind the ";", only after
            // all of it has been read. The collected names then go into a new call at the same
            // place.
            DeleteFrom(callStart);
            CloseGap();
        } else {
            SetCursorPos(searchFrom);
        }

        // Names already in the call stay even if they are not among the unit's persistent classes.
        // A call with TB and TX in a unit with TA and TB becomes TA, TB, TX.
        for (TPersaCodeClass* aClass : PersistentClasses(oldClass, newClass))
            if (!ContainsName(names, aClass->Name()))
                names.append(aClass->Name());
        // With no name left, the old call has already been removed and no empty one takes its
        // place.
        if (names.isEmpty())
            return;
        std::stable_sort(names.begin(), names.end(),
                         [](const QString& a, const QString& b) { return CompareText(a, b) < 0; });
        const QString& lb = LineBreak();
        // On a line of its own, or in place of the old call where other
        // text shares its line.
        const bool ownLine = CursorPos().Column == 1;
        QString text = (ownLine ? QStringLiteral("  ") : QString()) + call + QStringLiteral("([") + lb;
        // Each name gets a line of its own, with a comma after all but the last: TA and TB give
        // "TA," and then "TB" before the closing "]);".
        for (int i = 0; i < names.size(); ++i)
            text += QStringLiteral("    ") + names[i] + (i + 1 < names.size() ? QStringLiteral(",") : QString()) + lb;
        text += QStringLiteral("  ]);") + (ownLine ? lb : QString());
        // What starts here (the next section, the end of this one) follows
        // the call.
        SetInsertMode(TPersaCodeInsertMode::imBefore);
        InsertText(text);
    });
}

// ---- Forward declarations ---------------------------------------------------------------

void TPersaCodeModifier::UpdateClassForward(TPersaCodeClass* oldClass, TPersaCodeClass* newClass)
{
    RefuseReplaced({oldClass, newClass});
    Guarded([&] {
        TPersaCodeTypes* types = FModule->InterfaceSection()->FindTypes();
        if (!types || !types->IsFiled())
            return;
        // Only the classes this paragraph declares: a forward of a class
        // declared elsewhere would not be resolved.
        auto declaredHere = [types, newClass](TPersaCodeClass* aClass) {
            // The second half admits a new class that belongs to another module and so cannot have
            // this paragraph as its owner yet.
            return aClass->Owner() == types || (aClass == newClass && aClass->Module() != types->Module());
        };

        QStringList present;
        // Asks for the classes as the model holds them now, without the change, so that a forward
        // under the old class's name is found and removed as well.
        for (TPersaCodeClass* aClass : PersistentClasses(nullptr, nullptr))
            if (declaredHere(aClass))
                present.append(aClass->Name());
        // The index moves on only past items that stay. After a deletion the next item stands at
        // the same index, and stepping on would skip it.
        for (int i = 0; i < types->Count();) {
            TPersaCodeType* type = types->Items(i);
            if (type->ClassType().InheritsFrom(TPersaCodeClassForward::ClassInfo()) && ContainsName(present, type->Name())) {
                // The empty line after the forwards stays while one is kept
                // before it.
                const bool keptBefore =
                    i > 0 && types->Items(i - 1)->ClassType().InheritsFrom(TPersaCodeClassForward::ClassInfo());
                DeleteObject(type);
                CloseGap();
                if (!keptBefore)
                    CloseGap();
                continue;
            }
            ++i;
        }

        // From here the list describes the unit after the change, unlike the names used for the
        // removal above.
        QList<TPersaCodeClass*> classes = PersistentClasses(oldClass, newClass);
        classes.erase(std::remove_if(classes.begin(), classes.end(),
                                     [&declaredHere, oldClass, newClass, types](TPersaCodeClass* aClass) {
                                         // A replacement belongs here exactly when the class it
                                         // replaces did, whatever its own owner is.
                                         if (aClass == newClass && oldClass)
                                             return oldClass->Owner() != types;
                                         return !declaredHere(aClass);
                                     }),
                      classes.end());
        // A single class has no other class in the list to refer to, so no forward is written;
        // those removed above stay removed.
        if (classes.size() < 2)
            return;
        SetCursorPos(types->StartPos());
        SkipLine();
        SetInsertMode(TPersaCodeInsertMode::imAfter);
        // The forwards take indexes 0, 1 and so on, ahead of the full declarations, so model and
        // text keep the same order.
        for (int i = 0; i < classes.size(); ++i) {
            auto* forward = TPersaCodeObject::Create<TPersaCodeClassForward>();
            forward->SetName(classes[i]->Name());
            types->InsertObject(i, forward);
            InsertObjectText(forward, 1);
            InsertNewLine();
        }
        // Writes the empty line between the forwards and the declarations. The second CloseGap in
        // the removal loop takes it away again on the next update.
        InsertNewLine();
    });
}

void TPersaCodeModifier::UpdateUnit()
{
    // The outer guard makes both updates one edit: if the registration fails, the forward
    // declarations already rewritten are taken back too.
    Guarded([&] {
        UpdateClassForward(nullptr, nullptr);
        UpdateClassRegistration(nullptr, nullptr);
    });
}

// ---- Uses clauses -----------------------------------------------------------------------

TPersaCodeUsesClause* TPersaCodeModifier::UsesClauseOf(TPersaCodeScope scope)
{
    TPersaCodeSection* section = scope == TPersaCodeScope::scImplementation
                                     ? static_cast<TPersaCodeSection*>(FModule->ImplementationSection())
                                     : FModule->InterfaceSection();
    return section->FindUsesClause();
}

void TPersaCodeModifier::AddUses(const QStringList& unitNames, TPersaCodeScope scope)
{
    Guarded([&] {
        TPersaCodeSection* section = scope == TPersaCodeScope::scImplementation
                                         ? static_cast<TPersaCodeSection*>(FModule->ImplementationSection())
                                         : FModule->InterfaceSection();
        TPersaCodeUsesClause* clause = section->FindUsesClause();
        // A unit named in the interface is known to the implementation too;
        // naming it twice does not compile.
        TPersaCodeUsesClause* outer =
            scope == TPersaCodeScope::scImplementation ? FModule->InterfaceSection()->FindUsesClause() : nullptr;
        // Keeps only names that are new, so a repeated call changes nothing. Empty names are
        // allowed and passed over, which AdjustForUnitNamesInInterface relies on.
        QStringList names;
        for (const QString& name : unitNames) {
            if (name.isEmpty() || ContainsName(names, name) || (clause && clause->Find(name))
                || (outer && outer->Find(name)))
                continue;
            names.append(name);
        }
        if (names.isEmpty())
            return;

        // Enters the names into the model where the inserted text holds them.
        auto enterItems = [this, &names](TPersaCodeUsesClause* into, int64_t from) {
            // The names are looked up in the order they were written, each search starting behind
            // the previous hit. That way an equal word earlier in the text is not taken for the
            // unit.
            for (const QString& name : names) {
                int64_t at = FCode->indexOf(name, int(from));
                // A hit with a name character before it is the tail of a longer word, as "Data" is
                // in "MyData", and the search goes on.
                while (at > 0 && IsNameChar(FCode->at(int(at - 1))))
                    at = FCode->indexOf(name, int(at + 1));
                TPersaCodeUses* item = into->Add();
                item->SetName(name);
                item->SetStartPos(PosAt(at));
                item->SetEndPos(PosAt(at + name.size()));
                from = at + name.size();
            }
        };

        if (clause) {
            QString text;
            for (const QString& name : names)
                text += QStringLiteral(", ") + name;
            SetInsertMode(TPersaCodeInsertMode::imBefore);
            // The clause ends behind its ";", so one character less is the place before it. In
            // "uses A;" the end is 7, the text ", B" goes in at 6, and B is then found at 8.
            SetCursorPos(PosAt(clause->EndPos().Offset - 1));
            const int64_t from = CursorPos().Offset;
            // The last unit ends where the names go in: it keeps its end.
            TPersaCodeUses* last = clause->Count() > 0 ? clause->Items(clause->Count() - 1) : nullptr;
            const TPersaTextPos lastEnd = last ? last->EndPos() : TPersaTextPos();
            InsertText(text, true);
            if (last && lastEnd.Offset == from)
                last->SetEndPos(lastEnd);
            enterItems(clause, from);
            return;
        }

        if (!section->IsFiled())
            throw EPersaCodeError(Format(QStringLiteral("Units cannot be added: the unit has no %s section"),
                                         {section->Name().isEmpty() ? TPersaCodeObject::Identifier(section->ClassType())
                                                                    : section->Name()}),
                                  nullptr);
        const QString& lb = LineBreak();
        QString text = lb + QStringLiteral("uses") + lb;
        for (int i = 0; i < names.size(); ++i)
            text += (i == 0 ? QStringLiteral("  ") : QStringLiteral(", ")) + names[i];
        text += QStringLiteral(";") + lb;
        SetInsertMode(TPersaCodeInsertMode::imAfter);
        SetCursorPos(section->StartPos());
        SkipLine();
        // The inserted text opens with a line break, so the word "uses" begins that much further
        // on.
        const int64_t start = CursorPos().Offset + lb.size();
        InsertText(text);
        auto* added = TPersaCodeObject::Create<TPersaCodeUsesClause>();
        section->InsertObject(0, added);
        added->SetStartPos(PosAt(start));
        // The text also closes with a line break, which is not part of the clause. Taking it off
        // puts the end right behind the ";".
        added->SetEndPos(PosAt(CursorPos().Offset - lb.size()));
        // The search begins behind the four letters of "uses", so they cannot match a unit name.
        enterItems(added, start + 4);
    });
}

void TPersaCodeModifier::RemoveUses(const QStringList& unitNames, TPersaCodeScope scope)
{
    Guarded([&] {
        TPersaCodeUsesClause* clause = UsesClauseOf(scope);
        if (!clause || !clause->IsFiled())
            return;
        for (const QString& name : unitNames) {
            if (name.isEmpty())
                continue;
            TPersaCodeUses* item = clause->Find(name);
            if (!item)
                continue;
            // The clause as the text holds it now: earlier removals are gone.
            const QList<TUsesEntry> entries = ScanUsesClause(*FCode, clause->StartPos());
            int index = -1;
            // The position decides first, since it points at the exact entry. The name serves only
            // when no scanned entry starts at the recorded position.
            for (int i = 0; i < entries.size() && index < 0; ++i)
                if (entries[i].Start == item->StartPos().Offset)
                    index = i;
            for (int i = 0; i < entries.size() && index < 0; ++i)
                if (SameText(entries[i].Name, item->Name()))
                    index = i;
            const int line = PosAt(item->StartPos().Offset).Line;
            auto refuse = [&item, line](const QString& why) {
                throw EPersaCodeError(Format(QStringLiteral("Unit %s cannot be removed from the uses clause in line %d: %s"),
                                             {item->Name(), line, why}),
                                      nullptr);
            };
            if (index < 0)
                refuse(QStringLiteral("the clause does not read"));
            // A clause cannot stand without units, so the whole clause goes with its last one, and
            // the loop ends because there is nothing left to search.
            if (entries.size() < 2) {
                if (HoldsDirective(*FCode, clause->StartPos().Offset, clause->EndPos().Offset))
                    refuse(QStringLiteral("the clause holds a compiler directive"));
                EraseObject(clause);
                CloseGap();
                CloseGap();
                delete clause;
                return;
            }
            // The unit goes with one comma: the one before it, else the one
            // after it. What goes holds no compiler directive, so both stay
            // in the same conditional part and every variant still reads.
            const TUsesEntry& entry = entries[index];
            const TUsesEntry* prior = index > 0 ? &entries[index - 1] : nullptr;
            // Deletes from `from` to `to`; a space stays where the words on
            // either side would otherwise run together.
            auto cut = [this](int64_t from, int64_t to) {
                SetCursorPos(PosAt(from));
                if (from > 0 && to < FCode->size() && IsNameChar(FCode->at(int(from - 1))) && IsNameChar(FCode->at(int(to)))) {
                    SetInsertMode(TPersaCodeInsertMode::imBefore);
                    ReplaceText(int(to - from), QStringLiteral(" "));
                } else {
                    DeleteTo(PosAt(to));
                }
            };
            // Taking the comma before the unit works for the last unit as well. Removing B from
            // "uses A, B, C;" cuts offsets 6 to 9 and leaves "uses A, C;".
            if (prior && prior->CommaStart >= 0 && !HoldsDirective(*FCode, prior->CommaStart, entry.End)) {
                cut(prior->CommaStart, entry.End);
                SetCursorPos(PosAt(prior->CommaStart));
                CloseGap();
            } else if (entry.CommaStart >= 0 && !HoldsDirective(*FCode, entry.Start, entry.CommaEnd)) {
                const int64_t clauseEnd = clause->EndPos().Offset;
                // Without a usable comma in front, the unit goes with the comma behind it and the
                // space after that. Removing A from "uses A, B;" cuts 5 to 8 and leaves "uses B;".
                int64_t ahead = entry.CommaEnd;
                while (ahead < clauseEnd && IsSpaceChar(FCode->at(int(ahead))))
                    ++ahead;
                cut(entry.Start, ahead);
            } else if (entry.CommaStart < 0 && (!prior || prior->CommaStart < 0)) {
                refuse(QStringLiteral("no comma stands next to it"));
            } else {
                refuse(QStringLiteral("a compiler directive stands between it and its comma"));
            }
            // The model entry goes after the text. A refusal throws before this point, and Guarded
            // then takes back any units removed earlier in the same call.
            delete item;
        }
    });
}

void TPersaCodeModifier::AdjustForUnitNamesInInterface(QStringList& unitNames)
{
    TPersaCodeUsesClause* clause = FModule->InterfaceSection()->FindUsesClause();
    if (!clause)
        return;
    // Names already in the interface are blanked, not taken out, so the list keeps its length and
    // the other names keep their indexes.
    for (QString& name : unitNames)
        if (!name.isEmpty() && clause->Find(name))
            name.clear();
}

void TPersaCodeModifier::AddBaseClassUnit(TPersaCodeClass* aClass)
{
    RefuseReplaced({aClass});
    if (!aClass)
        return;
    // A class whose base is not resolved, or whose base has no module, gives no unit name to add.
    TPersaCodeClass* base = aClass->BaseClass();
    if (!base || !base->Module())
        return;
    const QString own = aClass->Module() ? aClass->Module()->Name() : FModule->Name();
    const QString baseUnit = base->Module()->Name();
    // A base from the class's own unit or from the unit being edited needs no uses entry. Others
    // go into the interface clause, which the implementation sees as well.
    if (!baseUnit.isEmpty() && baseUnit != own && baseUnit != FModule->Name())
        AddUses({baseUnit}, TPersaCodeScope::scInterface);
}
