// Class and member edits of the source modifier.

#include "PersaCodeInternal.h"

#include "PersaCodeAttribute.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool IsSpaceChar(QChar ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n';
}

// These words may stand before the name in a routine's header, several in a row as in "class
// function". ChangeClassName skips them to reach the name.
bool IsProcKeyword(const QString& token)
{
    for (const char* keyword : {"class", "function", "procedure", "constructor", "destructor", "operator"})
        if (PersaCodeIsKeyword(token, keyword))
            return true;
    return false;
}

bool IsForward(const TPersaCodeObject* object)
{
    return object->ClassType().InheritsFrom(TPersaCodeClassForward::ClassInfo());
}

} // namespace

// ---- Helpers ----------------------------------------------------------------------------

bool TPersaCodeModifier::RemoveClassComment(const QString& className)
{
    // Expects the cursor behind the marker with nothing but white space between, as it stands once
    // the class's first body is deleted. If the comment is not the marker, the cursor goes back to
    // where it was.
    const TPersaTextPos cursor = CursorPos();
    if (!EnterComment(true))
        return false;
    // EnterComment stops one character behind the opening brace. The brace itself is needed, so
    // that the deletion takes the whole comment: for "{ TFoo }" the trimmed inside is "TFoo".
    const int64_t open = CursorPos().Offset - 1;
    const int close = FCode->indexOf(u'}', int(open));
    // Only the class's own marker: a comment of the user or a directive stays.
    if (close < 0 || FCode->mid(int(open + 1), int(close - open - 1)).trimmed().compare(className, Qt::CaseInsensitive) != 0
        || FCode->at(int(open + 1)) == u'$') {
        SetCursorPos(cursor);
        return false;
    }
    SetCursorPos(PosAt(open));
    DeleteText(int(close + 1 - open));
    CloseGap();
    CloseGap();
    return true;
}

// Replaces the class name in the call's argument list, token by token up to the semicolon or the
// end of the section. Without an initialization section in the text, or without the call in it,
// nothing changes.
void TPersaCodeModifier::RenameInRegistration(const QString& oldName, const QString& newName)
{
    TPersaCodeInitializationSection* init = FModule->InitializationSection();
    if (!init->IsFiled())
        return;
    SetCursorPos(init->StartPos());
    if (!FindText(QStringLiteral("PersaRegisterClasses")) || CursorPos().Offset >= init->EndPos().Offset)
        return;
    for (;;) {
        // White space is skipped first so that "at" is the place where the token begins; the
        // replacement has to start there and not behind the token that ReadToken has passed.
        SkipSpace();
        const TPersaTextPos at = CursorPos();
        const QString token = ReadToken();
        // The section's end is asked for in each round, since a replacement with a longer or
        // shorter name moves it.
        if (token.isEmpty() || token == QStringLiteral(";") || at.Offset >= init->EndPos().Offset)
            return;
        if (token == oldName) {
            SetCursorPos(at);
            ReplaceText(int(oldName.size()), newName);
        }
    }
}

// ---- Deletion ---------------------------------------------------------------------------

void TPersaCodeModifier::DeleteMember(TPersaCodeMember* member)
{
    RefuseReplaced({member});
    if (!member)
        return;
    Guarded([&] {
        if (auto* field = dynamic_cast<TPersaCodeField*>(member)) {
            // In "A, B: Integer;" one declaration serves two fields, and deleting its text would
            // take B along with A. The check comes before the first change to text or model.
            const QStringList names = field->Variable()->DeclarationNames();
            if (names.size() > 1)
                throw EPersaCodeError(Format(QStringLiteral("Field %s cannot be deleted alone: it is declared together "
                                                            "with %s in line %d"),
                                             {field->Name(), names.join(QStringLiteral(", ")), field->StartPos().Line}),
                                      nullptr);
        }
        // The division has to be fetched now: after DeleteObject the member can no longer be asked
        // for its owner.
        auto* division = dynamic_cast<TPersaCodeDivision*>(member->Owner());
        DeleteObject(member);
        CloseGap();
        // With its last member gone the division's own keyword goes too, and then the line it
        // stood on.
        if (division && division->Count() == 0) {
            // The division reaches up to the class's "end": that line's
            // indentation stays.
            if (division->IsFiled()) {
                const int64_t start = division->StartPos().Offset;
                int64_t end = division->EndPos().Offset;
                // If the division's text is "private\r\n  ", the end moves back over the line
                // break and the two blanks, so that "private" alone is deleted.
                while (end > start && IsSpaceChar(FCode->at(int(end - 1))))
                    --end;
                SetCursorPos(division->StartPos());
                DeleteText(int(end - start));
            }
            delete division;
            CloseGap();
        }
    });
}

void TPersaCodeModifier::DeleteProc(TPersaCodeProc* proc)
{
    RefuseReplaced({proc});
    if (!proc)
        return;
    Guarded([&] {
        // DeleteObject leaves the cursor where the routine began. Each CloseGap takes at most one
        // blank line there, so up to two go: what is left of the routine's own line and a
        // separating one.
        DeleteObject(proc);
        CloseGap();
        CloseGap();
    });
}

void TPersaCodeModifier::DeleteMethod(TPersaCodeMethod* method)
{
    RefuseReplaced({method});
    if (!method)
        return;
    Guarded([&] {
        TPersaCodeClass* host = method->HostClass();
        if (TPersaCodeProc* proc = method->Proc()) {
            // Finds out whether another method of the class still has a body. This has to be known
            // before the routine is deleted, because the class's marker comment goes with the last
            // body.
            bool last = true;
            if (host)
                for (int i = 0; i < host->MethodCount(); ++i)
                    if (host->Methods(i) != method && host->Methods(i)->Proc())
                        last = false;
            DeleteProc(proc);
            // Works from the cursor that DeleteProc leaves in the gap, right behind the marker if
            // this was the first body. Moving the cursor in between would make the marker
            // unfindable.
            if (last && host)
                RemoveClassComment(host->Name());
        }
        // The declaration comes last, as this frees the method that the steps above still ask for
        // its class and its body.
        DeleteMember(method);
    });
}

void TPersaCodeModifier::DeleteProperty(TPersaCodeProperty* prop)
{
    RefuseReplaced({prop});
    if (!prop)
        return;
    Guarded([&] {
        TPersaCodeClass* host = prop->HostClass();
        // An accessor shared with another property (an indexed one) stays.
        auto sharedAccessor = [host, prop](TPersaCodeMethod* method) {
            if (!host)
                return false;
            for (int i = 0; i < host->PropertyCount(); ++i) {
                TPersaCodeProperty* other = host->Properties(i);
                if (other != prop
                    && (SameText(other->GetterName(), method->Name()) || SameText(other->SetterName(), method->Name())))
                    return true;
            }
            return false;
        };
        // Both accessors are fetched before either is deleted, since the property's links may lead
        // to freed methods afterwards.
        TPersaCodeMethod* getter = prop->Getter();
        TPersaCodeMethod* setter = prop->Setter();
        if (getter && !sharedAccessor(getter))
            DeleteMethod(getter);
        else
            getter = nullptr;
        // One method may serve as getter and setter. It is gone after the first deletion, so the
        // comparison of the pointers has to come before sharedAccessor, which would ask the freed
        // method for its name.
        if (setter && setter != getter && !sharedAccessor(setter))
            DeleteMethod(setter);
        // The links are cut before the property is deleted, so that it does not go on pointing at
        // methods that were just freed.
        prop->SetGetter(nullptr);
        prop->SetSetter(nullptr);
        DeleteMember(prop);
    });
}

void TPersaCodeModifier::DeleteAttribute(TPersaCodeAttribute* attribute)
{
    RefuseReplaced({attribute});
    if (!attribute)
        return;
    Guarded([&] {
        // Takes the attribute apart into the members that carry it: field, value property and, for
        // a container, the count property and the methods. DeleteProperty and DeleteMethod return
        // on null, so a part that is not found is passed over.
        DeleteField(attribute->FindField());
        DeleteProperty(attribute->FindValueProp());
        if (attribute->IsContainer()) {
            DeleteProperty(attribute->FindCountProp());
            for (TPersaCodeContainerMethodType type :
                 {TPersaCodeContainerMethodType::mtAdd, TPersaCodeContainerMethodType::mtClear,
                  TPersaCodeContainerMethodType::mtDelete, TPersaCodeContainerMethodType::mtIndexOf,
                  TPersaCodeContainerMethodType::mtInsert, TPersaCodeContainerMethodType::mtRemove})
                DeleteMethod(attribute->FindMethod(type));
        }
    });
}

void TPersaCodeModifier::DeleteClass(TPersaCodeClass* aClass)
{
    RefuseReplaced({aClass});
    if (!aClass)
        return;
    // The class passed in supplies just its name; the one deleted is looked up in the modifier's
    // own model. A class of that name from another module is left alone, as its text is not the
    // one edited here.
    TPersaCodeClass* old = FModule->FindClass(aClass->Name());
    if (!old || old->Module() != FModule)
        return;
    Guarded([&] {
        // Subclasses move up to the deleted class's base: with TC based on TB and TB on TA,
        // deleting TB leaves TC based on TA. If TB names no base, TC gets TPersaObject.
        const QString base = old->BaseClassName().isEmpty() ? QStringLiteral("TPersaObject") : old->BaseClassName();
        QList<TPersaCodeClass*> subClasses;
        for (int i = 0; i < old->SubClassCount(); ++i)
            if (old->SubClasses(i)->Module() == FModule)
                subClasses.append(old->SubClasses(i));
        // The subclasses were gathered beforehand because changing a base may change the very list
        // that is being walked.
        for (TPersaCodeClass* sub : subClasses)
            ChangeClassBase(sub, base);
        UpdateClassRegistration(old, nullptr);
        UpdateClassForward(old, nullptr);
        for (int i = 0; i < old->MethodCount(); ++i)
            if (TPersaCodeProc* proc = old->Methods(i)->Proc()) {
                // Just the body goes here, so the method list keeps its length during the loop.
                // The marker is tried after each body: methods need not be declared in the order
                // of their bodies, and it can be reached once the bodies between it and the cursor
                // are gone.
                DeleteProc(proc);
                RemoveClassComment(old->Name());
            }
        auto* types = dynamic_cast<TPersaCodeTypes*>(old->Owner());
        // If the class is the sole entry, its whole paragraph goes, as a "type" keyword without a
        // declaration behind it would be left otherwise.
        if (types && types->Count() == 1)
            DeleteObject(types);
        else
            DeleteObject(old);
        CloseGap();
        CloseGap();
    });
}

// ---- Names and bases --------------------------------------------------------------------

void TPersaCodeModifier::ChangeClassBase(TPersaCodeClass* aClass, const QString& newBase)
{
    RefuseReplaced({aClass});
    if (!aClass)
        return;
    Guarded([&] {
        auto fail = [aClass](const QString& why) {
            throw EPersaCodeError(Format(QStringLiteral("The base of class %s cannot be changed: %s"), {aClass->Name(), why}),
                                  nullptr);
        };
        if (!aClass->IsFiled())
            fail(QStringLiteral("the class is not in the text"));
        SetCursorPos(aClass->StartPos());
        // Reads over the name and the equals sign in "TFoo = class(TBar)". Reaching a semicolon or
        // the end of the text first means that the stored position does not lead to a class
        // declaration.
        for (;;) {
            const QString token = ReadToken();
            if (token.isEmpty() || token == QStringLiteral(";"))
                fail(QStringLiteral("\"class\" is missing in its declaration"));
            if (PersaCodeIsKeyword(token, "class"))
                break;
        }
        SetInsertMode(TPersaCodeInsertMode::imAfter);
        // ReadToken moves the cursor while looking for the parenthesis. If there is none, the
        // cursor has to come back here, so that "class" becomes "class(TNew)" without a gap.
        const TPersaTextPos afterClass = CursorPos();
        if (ReadToken() != QStringLiteral("(")) {
            SetCursorPos(afterClass);
            InsertText(QStringLiteral("(") + newBase + QStringLiteral(")"));
        } else {
            SkipSpace();
            const TPersaTextPos nameStart = CursorPos();
            // The base name may be qualified; interfaces after a comma stay.
            TPersaTextPos nameEnd = nameStart;
            // nameEnd follows behind each token that belongs to the name. In "(UnitA.TOld, IFoo)"
            // it stops after "TOld" when the comma is read, so the qualifier is replaced too and
            // ", IFoo" is kept.
            for (;;) {
                const QString token = ReadToken();
                if (token.isEmpty())
                    fail(QStringLiteral("\")\" is missing after the base"));
                if (token == QStringLiteral(",") || token == QStringLiteral(")"))
                    break;
                nameEnd = CursorPos();
            }
            SetCursorPos(nameStart);
            ReplaceText(int(nameEnd.Offset - nameStart.Offset), newBase);
        }
        // The model follows once the text has been changed, so a failure above leaves the old base
        // name in the object.
        aClass->SetBaseClassName(newBase);
    });
}

void TPersaCodeModifier::ChangeClassName(TPersaCodeClass* aClass, const QString& newName)
{
    RefuseReplaced({aClass});
    if (!aClass)
        return;
    Guarded([&] {
        const QString oldName = aClass->Name();
        // The class's start position has to be that of its name, letter for letter, because the
        // replacement below overwrites exactly that many characters without looking again.
        if (!aClass->IsFiled() || FCode->mid(int(aClass->StartPos().Offset), int(oldName.size())) != oldName)
            throw EPersaCodeError(
                Format(QStringLiteral("Class %s cannot be renamed: its declaration is not in the text"), {oldName}), nullptr);
        SetInsertMode(TPersaCodeInsertMode::imAfter);
        SetCursorPos(aClass->StartPos());
        ReplaceText(int(oldName.size()), newName);

        // The "{ Name }" comment before the first body.
        TPersaCodeProc* first = nullptr;
        // The method list follows the declarations, while the marker stands before the body that
        // comes first in the text; hence the search for the smallest start offset.
        for (int i = 0; i < aClass->MethodCount(); ++i)
            if (TPersaCodeProc* proc = aClass->Methods(i)->Proc())
                if (!first || proc->StartPos().Offset < first->StartPos().Offset)
                    first = proc;
        if (first) {
            SetCursorPos(first->StartPos());
            if (EnterComment(true)) {
                int64_t at = CursorPos().Offset;
                while (at < FCode->size() && IsSpaceChar(FCode->at(int(at))))
                    ++at;
                const int64_t end = at + oldName.size();
                // The character behind the name has to be white space or the closing brace, so
                // renaming TFoo leaves "{ TFooBar }" alone. Checking end against the size first
                // keeps the access to that character inside the text.
                if (end < FCode->size() && FCode->mid(int(at), int(oldName.size())).compare(oldName, Qt::CaseInsensitive) == 0
                    && (IsSpaceChar(FCode->at(int(end))) || FCode->at(int(end)) == u'}')) {
                    SetCursorPos(PosAt(at));
                    ReplaceText(int(oldName.size()), newName);
                }
            }
        }

        // The class part of each method header: "function TOld.Name".
        for (int i = 0; i < aClass->MethodCount(); ++i) {
            TPersaCodeProc* proc = aClass->Methods(i)->Proc();
            if (!proc || !proc->IsFiled())
                continue;
            // Start positions are asked for afresh for each routine, since the replacements before
            // have moved the later ones.
            SetCursorPos(proc->StartPos());
            QString token = ReadToken();
            while (IsProcKeyword(token))
                token = ReadToken();
            // ReadToken has passed the name; it starts where it ends minus its length.
            const TPersaTextPos nameStart = PosAt(CursorPos().Offset - token.size());
            // The point has to follow, or the name is not the class part of the header. Reading it
            // moves the cursor, which is why nameStart was worked out before.
            if (SameText(token, oldName) && ReadToken() == QStringLiteral(".")) {
                SetCursorPos(nameStart);
                ReplaceText(int(oldName.size()), newName);
            }
        }

        // Forward declarations of the unit and the registration call name
        // it too.
        QList<TPersaCodeObject*> forwards;
        // Forward declarations are gathered first and changed afterwards, so the lists are not
        // edited while they are walked. Both sections are searched, and the name has to match
        // exactly.
        for (TPersaCodeSection* section : QList<TPersaCodeSection*>{FModule->InterfaceSection(), FModule->ImplementationSection()})
            for (TPersaCodeObject* paragraph : section->ObjectList())
                if (dynamic_cast<TPersaCodeTypes*>(paragraph))
                    for (TPersaCodeObject* type : paragraph->ObjectList())
                        if (IsForward(type) && type->Name() == oldName && type->IsFiled())
                            forwards.append(type);
        for (TPersaCodeObject* forward : forwards) {
            SetCursorPos(forward->StartPos());
            ReplaceText(int(oldName.size()), newName);
            forward->SetName(newName);
        }
        RenameInRegistration(oldName, newName);

        aClass->SetName(newName);
        QList<TPersaCodeClass*> subClasses;
        for (int i = 0; i < aClass->SubClassCount(); ++i)
            if (aClass->SubClasses(i)->Module() == FModule)
                subClasses.append(aClass->SubClasses(i));
        // The heads of the subclasses still name the old class in their parentheses, and
        // ChangeClassBase updates text and model of each.
        for (TPersaCodeClass* sub : subClasses)
            ChangeClassBase(sub, newName);
    });
}

// ---- Addition ---------------------------------------------------------------------------

void TPersaCodeModifier::AddClass(TPersaCodeClass* aClass)
{
    RefuseReplaced({aClass});
    if (!aClass)
        return;
    Guarded([&] {
        const QString& lb = LineBreak();
        TPersaCodeInterfaceSection* intf = FModule->InterfaceSection();
        if (!intf->IsFiled())
            throw EPersaCodeError(Format(QStringLiteral("Class %s cannot be added: the unit has no interface section"),
                                         {aClass->Name()}),
                                  nullptr);
        QString text;
        // An existing type paragraph takes the class at its end. Otherwise a new "type" line is
        // put behind the uses clause, or behind the start of the interface section if there is no
        // such clause.
        if (TPersaCodeTypes* types = intf->FindTypes()) {
            SetInsertMode(TPersaCodeInsertMode::imBefore);
            SetCursorPos(types->EndPos());
            text = lb;
        } else {
            SetInsertMode(TPersaCodeInsertMode::imAfter);
            TPersaCodeUsesClause* uses = intf->FindUsesClause();
            SetCursorPos(uses ? uses->EndPos() : intf->StartPos());
            text = lb + QStringLiteral("type") + lb;
        }
        // Goes to the start of the next line, so that the new lines do not split the one the
        // paragraph or clause ends on.
        SkipLine();
        InsertText(text);
        InsertObjectText(aClass, 1);
        InsertNewLine();

        bool hasBodies = false;
        // A class whose methods have no bodies needs no implementation section, so the lack of one
        // is an error just when there is something to put there.
        for (int i = 0; i < aClass->MethodCount(); ++i)
            hasBodies = hasBodies || aClass->Methods(i)->Proc();
        if (hasBodies) {
            TPersaCodeImplementationSection* impl = FModule->ImplementationSection();
            if (!impl->IsFiled())
                throw EPersaCodeError(
                    Format(QStringLiteral("The methods of class %s cannot be added: the unit has no implementation section"),
                           {aClass->Name()}),
                    nullptr);
            // The bodies go behind the last group of routines, else behind the uses clause, else
            // at the start of the section.
            TPersaCodeObject* after = impl->FindLast(TPersaCodeProcs::ClassInfo());
            if (!after)
                after = impl->FindUsesClause();
            SetCursorPos(after ? after->EndPos() : impl->StartPos());
            SetInsertMode(TPersaCodeInsertMode::imAfter);
            SkipLine();
            QString bodies = aClass->ImplementationString();
            // The bodies are inserted as plain text and do not pass through InsertObjectText, so
            // its change of line breaks has to be made here as well.
            if (lb != QStringLiteral("\r\n"))
                bodies.replace(QStringLiteral("\r\n"), lb);
            InsertText(lb + aClass->ImplementationComment() + lb + bodies);
        }

        // The old class comes first and the new one second: null for the old one marks an
        // addition, just as DeleteClass passes null for the new one.
        UpdateClassRegistration(nullptr, aClass);
        UpdateClassForward(nullptr, aClass);
        AddBaseClassUnit(aClass);
    });
}

// An object's stored end may lie behind line breaks and blanks that lead up to the next one. With
// start 10, end 20 and three such characters at the end, the result is 17; it does not go below
// the start.
TPersaTextPos TPersaCodeModifier::TrimmedEnd(TPersaCodeObject* object) const
{
    const int64_t start = object->StartPos().Offset;
    int64_t end = object->EndPos().Offset;
    while (end > start && IsSpaceChar(FCode->at(int(end - 1))))
        --end;
    return PosAt(end);
}

// Writes a member that is already in the model, trying places in turn: before next, behind prior,
// beside a neighbour of the same visibility, in its empty division, and last together with a new
// division.
void TPersaCodeModifier::InsertMember(TPersaCodeClass* aClass, TPersaCodeMember* member, TPersaCodeObject* prior,
                                      TPersaCodeObject* next)
{
    RefuseReplaced({aClass, member, prior, next});
    if (!aClass || !member)
        return;
    Guarded([&] {
        if (next && next->IsFiled()) {
            SetInsertMode(TPersaCodeInsertMode::imBefore);
            const TPersaTextPos at = next->StartPos();
            SetCursorPos(at);
            // The new line break pushes next down and indents it to its old column. With the
            // cursor back at the old place, the member then takes over the indentation that stood
            // before next.
            InsertNewLine(at);
            SetCursorPos(at);
            InsertObjectText(member, 2);
            return;
        }
        if (prior && prior->IsFiled()) {
            SetInsertMode(TPersaCodeInsertMode::imAfter);
            const TPersaTextPos column = prior->StartPos();
            // Starts at the end of the prior member's visible text, so the new line follows it
            // directly and the white space behind it stays behind the new member.
            SetCursorPos(TrimmedEnd(prior));
            InsertNewLine(column);
            InsertObjectText(member, 2);
            return;
        }
        if (!prior && !next) {
            TPersaCodeObject* otherPrior = nullptr;
            TPersaCodeObject* otherNext = nullptr;
            if (aClass->FindNearestMembers(nullptr, member, {member->Visibility()}, otherPrior, otherNext)
                && ((otherPrior && otherPrior->IsFiled()) || (otherNext && otherNext->IsFiled()))) {
                // The call repeats once at most: at least one of the neighbours handed on is in
                // the text, so one of the two branches above takes it.
                InsertMember(aClass, member, otherPrior, otherNext);
                return;
            }
        }
        auto* division = dynamic_cast<TPersaCodeDivision*>(member->TPersaCodeObject::Owner());
        if (!division)
            throw EPersaCodeError(Format(QStringLiteral("Member %s of class %s cannot be written: it belongs to no "
                                                        "division"),
                                         {member->Name(), aClass->Name()}),
                                  nullptr);
        if (division->IsFiled()) {
            // A division in the text without members: right after its keyword.
            SetInsertMode(TPersaCodeInsertMode::imAfter);
            SetCursorPos(division->StartPos());
            ReadToken();
            TPersaTextPos column = division->StartPos();
            // Members stand two columns further in than the division's keyword: with "private" at
            // column 3 the member starts at column 5.
            column.Column += 2;
            InsertNewLine(column);
            InsertObjectText(member, 2);
            return;
        }
        TPersaCodeObject* priorDivision = nullptr;
        TPersaCodeObject* nextDivision = nullptr;
        // The division is not in the text yet. Writing it writes the member along with it, so the
        // branches below insert the division and not the member.
        aClass->FindNearestDivisions(division, priorDivision, nextDivision);
        if (nextDivision && nextDivision->IsFiled()) {
            SetInsertMode(TPersaCodeInsertMode::imBefore);
            const TPersaTextPos at = nextDivision->StartPos();
            SetCursorPos(at);
            // The line break carries the class's own indentation, which puts the next division's
            // keyword back under the class name's column while the new division goes in before it.
            InsertNewLine(aClass->StartPos());
            SetCursorPos(at);
            InsertObjectText(division, 1);
        } else if (priorDivision && priorDivision->IsFiled()) {
            SetInsertMode(TPersaCodeInsertMode::imAfter);
            SetCursorPos(TrimmedEnd(priorDivision));
            InsertNewLine(aClass->StartPos());
            InsertObjectText(division, 1);
        } else {
            SetInsertMode(TPersaCodeInsertMode::imAfter);
            SetCursorPos(aClass->EndPos());
            // Searches back from the class's end for its closing "end". A match before the class's
            // start belongs to something else and counts as none.
            if (!FindText(QStringLiteral("end"), true) || CursorPos().Offset < aClass->StartPos().Offset)
                throw EPersaCodeError(
                    Format(QStringLiteral("Member %s cannot be written: class %s has no \"end\""), {member->Name(), aClass->Name()}),
                    nullptr);
            InsertObjectText(division, 1);
            // The division was written at the spot where "end" began; this break puts "end" on a
            // line of its own again, at the column of the class.
            InsertNewLine(aClass->StartPos());
        }
    });
}

namespace {

// A new object of the modifier's model takes a copy of the template; a
// failing copy frees it again.
template <class T>
T* AssignedCopy(T* made, const TPersistent* source)
{
    try {
        made->Assign(source);
    } catch (...) {
        delete made;
        throw;
    }
    return made;
}

} // namespace

// The template stays as it is: a copy goes into the class and is returned. Without a class or a
// template the result is null, so AddAttribute may pass on the result of a lookup that found
// nothing.
TPersaCodeField* TPersaCodeModifier::AddField(TPersaCodeClass* aClass, TPersaCodeField* templateField)
{
    RefuseReplaced({aClass});
    if (!aClass || !templateField)
        return nullptr;
    TPersaCodeField* field = nullptr;
    Guarded([&] {
        TPersaCodeObject* prior = nullptr;
        TPersaCodeObject* next = nullptr;
        // The neighbours are looked up before the copy joins the class, as the search could
        // otherwise come upon the new field itself, which has no place in the text yet.
        aClass->FindNearestFields(templateField, prior, next);
        field = AssignedCopy(aClass->AddField(templateField->Visibility()), templateField);
        InsertMember(aClass, field, prior, next);
    });
    return field;
}

TPersaCodeMethod* TPersaCodeModifier::AddMethod(TPersaCodeClass* aClass, TPersaCodeMethod* templateMethod)
{
    RefuseReplaced({aClass});
    if (!aClass || !templateMethod)
        return nullptr;
    TPersaCodeMethod* method = nullptr;
    Guarded([&] {
        TPersaCodeObject* prior = nullptr;
        TPersaCodeObject* next = nullptr;
        aClass->FindNearestMethods(templateMethod, prior, next);
        method = AssignedCopy(aClass->AddMethod(templateMethod->Visibility()), templateMethod);
        InsertMember(aClass, method, prior, next);
        // A template without a body gives null here, and the method then consists of its
        // declaration alone.
        TPersaCodeProc* proc = AddProc(templateMethod->Proc());
        if (!proc)
            return;
        method->SetProc(proc);
        // The class's marker comment belongs before its first body, so it is written just when no
        // other method of the class has one.
        bool only = true;
        for (int i = 0; i < aClass->MethodCount(); ++i)
            if (aClass->Methods(i) != method && aClass->Methods(i)->Proc())
                only = false;
        if (only) {
            SetInsertMode(TPersaCodeInsertMode::imBefore);
            const TPersaTextPos at = proc->StartPos();
            SetCursorPos(at);
            // Two breaks go in before the body and the comment before these, which leaves one
            // blank line between marker and body. The cursor has to go back to "at", as the
            // insertion has carried it along.
            InsertNewLine(2);
            SetCursorPos(at);
            InsertText(aClass->ImplementationComment());
        }
    });
    return method;
}

TPersaCodeProperty* TPersaCodeModifier::AddProperty(TPersaCodeClass* aClass, TPersaCodeProperty* templateProp)
{
    RefuseReplaced({aClass});
    if (!aClass || !templateProp)
        return nullptr;
    TPersaCodeProperty* prop = nullptr;
    Guarded([&] {
        TPersaCodeObject* prior = nullptr;
        TPersaCodeObject* next = nullptr;
        aClass->FindNearestProperties(templateProp, prior, next);
        prop = AssignedCopy(aClass->AddProperty(templateProp->Visibility()), templateProp);
        InsertMember(aClass, prop, prior, next);
        auto accessor = [this, aClass](TPersaCodeMethod* templateMethod) -> TPersaCodeMethod* {
            if (!templateMethod)
                return nullptr;
            // A method of that name already in the class is taken instead of a second one, as
            // happens when several indexed properties share an accessor.
            if (TPersaCodeMethod* present = aClass->FindMethod(templateMethod->Name()))
                return present;
            return AddMethod(aClass, templateMethod);
        };
        TPersaCodeMethod* getter = templateProp->Getter();
        TPersaCodeMethod* setter = templateProp->Setter();
        // The property has to lead to methods of aClass and not to those of the template. A method
        // that serves as both getter and setter is settled once and linked twice.
        prop->SetGetter(accessor(getter));
        prop->SetSetter(setter == getter ? prop->Getter() : accessor(setter));
    });
    return prop;
}

TPersaCodeProc* TPersaCodeModifier::AddProc(TPersaCodeProc* templateProc)
{
    if (!templateProc)
        return nullptr;
    TPersaCodeProc* proc = nullptr;
    Guarded([&] {
        TPersaCodeImplementationSection* impl = FModule->ImplementationSection();
        if (!impl->IsFiled())
            throw EPersaCodeError(Format(QStringLiteral("Routine %s cannot be added: the unit has no implementation section"),
                                         {templateProc->Name()}),
                                  nullptr);
        TPersaCodeObject* prior = nullptr;
        TPersaCodeObject* next = nullptr;
        // Looked up before the new routine joins the section, so that it cannot turn up as its own
        // neighbour.
        impl->FindNearestProcs(templateProc, prior, next);
        proc = AssignedCopy(impl->AddProc(), templateProc);
        if (next && next->IsFiled()) {
            SetInsertMode(TPersaCodeInsertMode::imBefore);
            TPersaTextPos at = next->StartPos();
            // Before the marker comment of another class that the next
            // routine opens, not between it and that class's first body; a
            // routine of the marker's own class goes after it.
            SetCursorPos(at);
            if (EnterComment(true)) {
                const int64_t open = CursorPos().Offset - 1;
                const int close = FCode->indexOf(u'}', int(open));
                const QString inside = close < 0 ? QString() : FCode->mid(int(open + 1), int(close - open - 1)).trimmed();
                // A marker is a single identifier: "{ TFoo }" counts, while a comment of several
                // words or a directive with its dollar sign does not and stays attached to the
                // next routine.
                static const QRegularExpression marker(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
                const QString name = proc->Name();
                // For "TFoo.Bar" the own class is "TFoo". A plain routine has none, so a marker
                // before the next routine counts as another class's and the plain routine goes in
                // front of it.
                const int dot = name.lastIndexOf(u'.');
                const QString ownClass = dot < 0 ? QString() : name.left(dot);
                if (marker.match(inside).hasMatch() && !SameText(inside, ownClass))
                    at = PosAt(open);
            }
            SetCursorPos(at);
            InsertNewLine(2);
            SetCursorPos(at);
            InsertObjectText(proc, 0);
        } else if (prior && prior->IsFiled()) {
            SetInsertMode(TPersaCodeInsertMode::imAfter);
            SetCursorPos(prior->EndPos());
            // The prior routine's end lies on its last line. Going to the next line first and
            // adding a break there leaves a blank line between the two routines.
            SkipLine();
            InsertNewLine();
            InsertObjectText(proc, 0);
            InsertNewLine();
        } else {
            SetInsertMode(TPersaCodeInsertMode::imBefore);
            // Without a neighbour in the text the routine goes to the end of the section, with two
            // breaks between it and what follows.
            const TPersaTextPos at = impl->EndPos();
            SetCursorPos(at);
            InsertNewLine(2);
            SetCursorPos(at);
            InsertObjectText(proc, 0);
        }
    });
    return proc;
}

// ---- Attributes, metadata and whole classes ---------------------------------------------

TPersaCodeAttribute* TPersaCodeModifier::AddAttribute(TPersaCodeClass* aClass, TPersaCodeAttribute* templateAttribute)
{
    RefuseReplaced({aClass});
    if (!aClass || !templateAttribute || !templateAttribute->Owner())
        return nullptr;
    TPersaCodeAttribute* attribute = nullptr;
    Guarded([&] {
        // The parts are added one by one from the template's own. AddProperty brings the accessors
        // along, and AddMethod skips a container method that the template lacks by returning null.
        AddField(aClass, templateAttribute->FindField());
        AddProperty(aClass, templateAttribute->FindValueProp());
        if (templateAttribute->IsContainer()) {
            AddProperty(aClass, templateAttribute->FindCountProp());
            for (TPersaCodeContainerMethodType type :
                 {TPersaCodeContainerMethodType::mtAdd, TPersaCodeContainerMethodType::mtClear,
                  TPersaCodeContainerMethodType::mtDelete, TPersaCodeContainerMethodType::mtIndexOf,
                  TPersaCodeContainerMethodType::mtInsert, TPersaCodeContainerMethodType::mtRemove})
                AddMethod(aClass, templateAttribute->FindMethod(type));
        }
        // The attribute itself joins the model after its members have been written, so a failure
        // among them leaves no attribute behind that lacks its parts.
        attribute = AssignedCopy(aClass->AddAttribute(), templateAttribute);
    });
    return attribute;
}

void TPersaCodeModifier::ChangeAttribute(TPersaCodeClass* aClass, const QString& name, TPersaCodeAttribute* templateAttribute)
{
    RefuseReplaced({aClass});
    if (!aClass || !templateAttribute)
        return;
    // The name is the one the attribute has in the class before the change. An attribute that is
    // not found is passed over without an error.
    TPersaCodeAttribute* attribute = aClass->FindAttribute(name);
    if (!attribute)
        return;
    Guarded([&] {
        attribute->SetStorageName(templateAttribute->StorageName());
        ReplaceObjectText(attribute);
    });
}

void TPersaCodeModifier::ChangeClassMetadata(TPersaCodeClass* oldClass, TPersaCodeClass* newClass)
{
    RefuseReplaced({oldClass, newClass});
    if (!oldClass || !newClass)
        return;
    Guarded([&] {
        TPersaCodeMetadataInfo* info = oldClass->MetadataInfo();
        if (info->IsFiled()) {
            // The old text has to go while the info still holds the old content and place. Its
            // line is closed up too, so that new metadata does not leave a blank line behind.
            EraseObject(info);
            CloseGap();
        }
        info->Assign(newClass->MetadataInfo());
        // If the new class has no metadata, removing the old text was all there was to do.
        if (info->IsEmpty())
            return;
        if (!oldClass->IsFiled())
            throw EPersaCodeError(Format(QStringLiteral("The metadata of class %s cannot be written: the class is not in "
                                                        "the text"),
                                         {oldClass->Name()}),
                                  nullptr);
        SetInsertMode(TPersaCodeInsertMode::imAfter);
        // At the end of the class's head line.
        int64_t end = oldClass->StartPos().Offset;
        // Stops in front of the line break, so the metadata follows the whole head, base and
        // interfaces included, on a line of its own.
        while (end < FCode->size() && FCode->at(int(end)) != u'\r' && FCode->at(int(end)) != u'\n')
            ++end;
        SetCursorPos(PosAt(end));
        InsertNewLine(oldClass->StartPos());
        InsertObjectText(info, 1);
    });
}

void TPersaCodeModifier::ChangeClass(TPersaCodeClassChangeInfo* changeInfo, TPersaCodeClass* newClass)
{
    RefuseReplaced({newClass});
    if (!changeInfo || !newClass)
        return;
    // The class is found by its name before the change. Where DeleteClass returns quietly for an
    // unknown class, this is an error, because the requested changes would be lost.
    TPersaCodeClass* old = FModule->FindClass(changeInfo->OldName());
    if (!old || old->Module() != FModule)
        throw EPersaCodeError(Format(QStringLiteral("Class %s cannot be changed: the unit does not declare it"),
                                     {changeInfo->OldName()}),
                              nullptr);
    Guarded([&] {
        // The name comes first, so that the later steps, which write routines and markers, work
        // with the new one. The comparison is exact, so a change of case alone is written as well.
        if (old->Name() != newClass->Name())
            ChangeClassName(old, newClass->Name());
        if (old->BaseClassName() != newClass->BaseClassName())
            ChangeClassBase(old, newClass->BaseClassName());
        QList<TPersaCodeAttribute*> deleted;
        // Gathered before the first deletion, as the attribute list could change while it is being
        // walked by index.
        for (int i = 0; i < old->AttributeCount(); ++i)
            if (changeInfo->IsDeletedAttribute(old->Attributes(i)))
                deleted.append(old->Attributes(i));
        for (TPersaCodeAttribute* attribute : deleted)
            DeleteAttribute(attribute);
        for (int i = 0; i < newClass->AttributeCount(); ++i) {
            QString oldName;
            // Fills oldName with the name under which the old class still knows the attribute; the
            // new class may have renamed it.
            if (changeInfo->IsChangedAttribute(newClass->Attributes(i), oldName))
                ChangeAttribute(old, oldName, newClass->Attributes(i));
        }
        // New attributes come after the deletions. AddProperty takes over a method of the same
        // name, so accessors of a deleted attribute have to be gone before, or a new one could be
        // tied to their old bodies.
        for (int i = 0; i < newClass->AttributeCount(); ++i)
            if (changeInfo->IsNewAttribute(newClass->Attributes(i)))
                AddAttribute(old, newClass->Attributes(i));
        // These steps compare the old class, by now edited, with the new one as a whole, so they
        // come after the changes to name, base and attributes.
        ChangeClassMetadata(old, newClass);
        UpdateClassRegistration(old, newClass);
        UpdateClassForward(old, newClass);
        AddBaseClassUnit(newClass);
    });
}
