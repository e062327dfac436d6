/*
 * Checks the object tree that parsed code is kept in: ownership, reading by class tests, writing,
 * positions, locking, sorting and links by name. Reading goes through a list of kinds; each kind's
 * class test looks ahead in the reader, and the one that accepts creates a child that reads its
 * own declaration. Every object keeps a start and an end position, which reading and writing set
 * and Move() shifts. Most tests build a small tree by hand around a root held by a unique_ptr, and
 * the root frees what is below it.
 */
#include "PersaCode.h"

#include "Exceptions.h"
#include "Reflection.h"
#include "Streams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A kind whose class test reads a token and then fails.
class TFailingKind : public TPersaCodeObject
{
    // Declares the ClassInfo() that is defined below the class.
    TAVORIN_CLASS_INFO

protected:
    // There is no return statement because ErrorMessage() throws. The token is read first so that
    // the reader has really moved when the error comes, which lets a test see whether its position
    // is put back.
    static bool ClassInternalAtInstance(const TClassInfo&, TPersaCodeReader& reader, QString&)
    {
        reader.ReadToken();
        reader.ErrorMessage(QStringLiteral("broken test"));
    }
};

const TClassInfo& TFailingKind::ClassInfo()
{
    // One static object for the class, so class infos can be compared by address. The class test
    // is registered under the name "InternalAtInstance", and AtInstance() reaches it through that
    // entry.
    static const TClassInfo info(TClassInfoBuilder<TFailingKind>("TFailingKind")
                                     .Parent<TPersaCodeObject>()
                                     .Factory()
                                     .ClassMethod("InternalAtInstance", &TFailingKind::ClassInternalAtInstance));
    return info;
}

// The order matters: kinds are tried from the front, and TPersaCodeUnknownType also accepts what
// the others do, such as a record. Placed earlier it would take their declarations.
const TPersaCodeObjectClasses& TypeKinds()
{
    static const TPersaCodeObjectClasses kinds = {
        &TPersaCodeRecord::ClassInfo(), &TPersaCodeEnum::ClassInfo(),     &TPersaCodeSet::ClassInfo(),
        &TPersaCodeTypeDef::ClassInfo(), &TPersaCodeProcType::ClassInfo(), &TPersaCodeClassRttiAttribute::ClassInfo(),
        &TPersaCodeUnknownType::ClassInfo()};
    return kinds;
}

// The text an object covers, with the end offset exclusive.
QString Slice(const QString& text, const TPersaCodeObject* object)
{
    return text.mid(object->StartPos().Offset, object->EndPos().Offset - object->StartPos().Offset);
}

// Mind the order: column, then line, then offset. Columns and lines start at 1, offsets at 0.
TPersaTextPos Pos(int column, int line, int64_t offset)
{
    TPersaTextPos pos;
    pos.Column = column;
    pos.Line = line;
    pos.Offset = offset;
    return pos;
}

// Creates an object without an owner. The unique_ptr is then the one that frees it, so do not add
// the object to another one as well.
template <class T>
std::unique_ptr<T> Make()
{
    return std::unique_ptr<T>(TPersaCodeObject::Create<T>());
}

} // namespace

// Covers adding, finding, detaching and freeing children. The raw pointers belong to the root and
// are not deleted by the test, except where it checks just that.
TEST(PersaCodeObject, OwnerKeepsItsChildrenAndFreesThem)
{
    auto root = Make<TPersaCodeObject>();
    TPersaCodeObject* a = TPersaCodeObject::Create<TPersaCodeText>(root.get());
    TPersaCodeObject* b = TPersaCodeObject::Create<TPersaCodeBody>(root.get());
    TPersaCodeObject* c = TPersaCodeObject::Create<TPersaCodeText>(root.get());
    a->SetName(QStringLiteral("Alpha"));
    b->SetName(QStringLiteral("Beta"));
    c->SetName(QStringLiteral("Gamma"));
    EXPECT_EQ(root->ObjectCount(), 3);
    EXPECT_EQ(a->Owner(), root.get());

    // Null is ignored by both calls, and AddObject() reports it with -1 in place of an index.
    EXPECT_EQ(root->AddObject(nullptr), -1);
    root->InsertObject(0, nullptr);
    EXPECT_EQ(root->ObjectCount(), 3);

    EXPECT_EQ(root->Find(QStringLiteral("BETA")), b);
    EXPECT_EQ(root->Find(QStringLiteral("Delta")), nullptr);
    // Exactly the class: a body is a text, but FindFirst of texts skips it.
    EXPECT_EQ(root->FindFirst(TPersaCodeText::ClassInfo()), a);
    // With the texts at both ends and the body between them, first and last give different
    // objects.
    EXPECT_EQ(root->FindLast(TPersaCodeText::ClassInfo()), c);
    EXPECT_EQ(root->FindFirst(TPersaCodeBody::ClassInfo()), b);
    // All children derive from TPersaCodeObject, but none is exactly of that class, so nothing is
    // found.
    EXPECT_EQ(root->FindFirst(TPersaCodeObject::ClassInfo()), nullptr);

    // Removing only detaches: the object lives on without an owner, and whoever removed it has to
    // free it or insert it again.
    root->RemoveObject(b);
    EXPECT_EQ(b->Owner(), nullptr);
    EXPECT_EQ(root->ObjectCount(), 2);
    // Goes back between the two texts, which also gives it to the root again.
    root->InsertObject(1, b);
    EXPECT_EQ(root->Objects(1), b);
    // Three objects have the indexes 0 to 2.
    EXPECT_THROW(root->Objects(3), EListError);

    delete a; // leaves its owner's list
    EXPECT_EQ(root->ObjectCount(), 2);
    root->DeleteObject(c);
    EXPECT_EQ(root->ObjectCount(), 1);
    root->Clear();
    EXPECT_EQ(root->ObjectCount(), 0);
}

TEST(PersaCodeObject, CreateRefusesOtherClasses)
{
    // The class is passed at run time, so the compiler cannot reject one that is no code object;
    // Create() has to check it. A link class is such a case.
    EXPECT_THROW(TPersaCodeObject::Create(TPersaCodeObjectLink::ClassInfo()), EInvalidCast);
}

// A class test only looks ahead. Whether it accepts, declines or throws, the reader must stand
// where it was, or the next kind in a list would start in the middle of a declaration.
TEST(PersaCodeObject, ClassTestsRestoreTheReader)
{
    TPersaCodeReader reader(QStringLiteral("  TFoo = packed record end;"));
    QString name;
    // The test also hands out the declared name, skipping the blanks in front of it, and "packed"
    // does not hide the record.
    EXPECT_TRUE(TPersaCodeObject::AtInstance(TPersaCodeRecord::ClassInfo(), reader, name));
    EXPECT_EQ(name, QStringLiteral("TFoo"));
    // Back at 0, in front of the leading blanks and not at the name.
    EXPECT_EQ(reader.Position().Offset, 0);
    EXPECT_FALSE(TPersaCodeObject::AtInstance<TPersaCodeSet>(reader));
    // The unknown kind accepts the same record, which is why lists of kinds put it last.
    EXPECT_TRUE(TPersaCodeObject::AtInstance<TPersaCodeUnknownType>(reader));
    EXPECT_EQ(reader.Position().Offset, 0);

    EXPECT_EQ(TPersaCodeObject::Identifier(TPersaCodeRecord::ClassInfo()), QStringLiteral("record"));
    // A kind without a keyword of its own has an empty identifier.
    EXPECT_EQ(TPersaCodeObject::Identifier(TPersaCodeBody::ClassInfo()), QString());
    EXPECT_TRUE(TPersaCodeObject::IsIdentifier(TPersaCodeSet::ClassInfo(), QStringLiteral("SET")));

    TPersaCodeReader words(QStringLiteral("record x"));
    EXPECT_TRUE(TPersaCodeObject::AtIdentifier(TPersaCodeRecord::ClassInfo(), words));
    EXPECT_EQ(words.Position().Offset, 0);

    TPersaCodeReader failing(QStringLiteral("abc def"));
    EXPECT_THROW(TPersaCodeObject::AtInstance<TFailingKind>(failing), EPersaCodeError);
    // The failing test had read "abc" before it threw.
    EXPECT_EQ(failing.Position().Offset, 0);
}

// Each kind must end its declaration at the right place, since the next object is read from there.
// The record cases hold an inner "end" that must not close the outer record, in a nested record, a
// variant part or a comment. The attribute cases hold brackets inside a string and inside other
// brackets.
TEST(PersaCodeObject, TypeKindsReadExactlyTheirDeclarations)
{
    struct Case {
        const char* text;
        const TClassInfo* kind;
        const char* name;
        // Null means that the first object covers the whole text. The attribute cases set it, as a
        // type follows the attribute in the same text.
        const char* slice;
    };
    const Case cases[] = {
        {"TRec = record a: Integer; end;", &TPersaCodeRecord::ClassInfo(), "TRec", nullptr},
        {"TRec = PACKED Record a: Integer end", &TPersaCodeRecord::ClassInfo(), "TRec", nullptr},
        {"TRec = record a: record b: Byte; end; c: Integer; end;", &TPersaCodeRecord::ClassInfo(), "TRec", nullptr},
        {"TRec = record case Tag: Byte of 0: (a: Integer); 1: (b: record x: Byte; end); end;",
         &TPersaCodeRecord::ClassInfo(), "TRec", nullptr},
        {"TRec = record s: string; { end } t: Char; // end\r\n end;", &TPersaCodeRecord::ClassInfo(), "TRec", nullptr},
        {"TEnum = (eOne, eTwo);", &TPersaCodeEnum::ClassInfo(), "TEnum", nullptr},
        {"TSetOf = set of TEnum;", &TPersaCodeSet::ClassInfo(), "TSetOf", nullptr},
        {"TAlias = type string;", &TPersaCodeTypeDef::ClassInfo(), "TAlias", nullptr},
        {"TProc = procedure;", &TPersaCodeProcType::ClassInfo(), "TProc", nullptr},
        {"TEvent = procedure(Sender: TObject; var Done: Boolean) of object;", &TPersaCodeProcType::ClassInfo(),
         "TEvent", nullptr},
        {"TFunc = function(const S: string): Integer;", &TPersaCodeProcType::ClassInfo(), "TFunc", nullptr},
        {"[Serializable('a]b')] TNext = Integer;", &TPersaCodeClassRttiAttribute::ClassInfo(), "Serializable",
         "[Serializable('a]b')]"},
        {"[Outer([1, 2])] TNext = Integer;", &TPersaCodeClassRttiAttribute::ClassInfo(), "Outer", "[Outer([1, 2])]"},
        {"TInt = Integer;", &TPersaCodeUnknownType::ClassInfo(), "TInt", nullptr},
        {"TArr = array[0..3] of Char;", &TPersaCodeUnknownType::ClassInfo(), "TArr", nullptr},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        SCOPED_TRACE(c.text);
        auto root = Make<TPersaCodeObject>();
        // Adds something that is no type, so that reading has to stop by itself and not at the end
        // of the text.
        const QString full = text + QStringLiteral("\r\n  const X = 1;");
        TPersaCodeReader reader(full);
        // The kinds are tried again after each object, so an attribute and the type behind it
        // become two children.
        root->ReadObjects(reader, TypeKinds());
        ASSERT_GE(root->ObjectCount(), 1);
        TPersaCodeObject* first = root->Objects(0);
        // Compares addresses, which works because each class has a single class info.
        EXPECT_EQ(&first->ClassType(), c.kind);
        EXPECT_EQ(first->Name(), QString::fromLatin1(c.name));
        const QString expectedSlice = c.slice ? QString::fromLatin1(c.slice) : text;
        EXPECT_EQ(Slice(full, first), expectedSlice);
        // Reading stops in front of what is no type, which stays unread.
        const TPersaCodeObject* last = root->Objects(root->ObjectCount() - 1);
        // For "TInt = Integer;" both the object and the reader end at offset 15, in front of the
        // line break.
        EXPECT_EQ(last->EndPos().Offset, text.size());
        EXPECT_EQ(reader.Position().Offset, text.size());
    }
}

TEST(PersaCodeObject, TypeHeadWithoutEqualsFails)
{
    auto type = Make<TPersaCodeUnknownType>();
    TPersaCodeReader reader(QStringLiteral("TFoo\r\n  : Integer;"));
    try {
        type->Read(reader);
        FAIL() << "no error";
    } catch (const EPersaCodeError& e) {
        // Reading without a module gives the bare message; no file name or position is put in
        // front.
        EXPECT_EQ(e.Message(), QStringLiteral("Expected '='"));
        EXPECT_EQ(e.Position().Line, 2);
        EXPECT_EQ(e.Position().Column, 4);
    }
}

// Elements are stored as text without surrounding blanks or comments, and an assigned value stays
// part of its element. Writing puts them back with even spacing.
TEST(PersaCodeObject, EnumerationKeepsItsElements)
{
    auto type = Make<TPersaCodeEnum>();
    type->SetAsString(QStringLiteral("TColor = ( clRed, clGreen {x}, clBlue = 4 ) ;"));
    ASSERT_EQ(type->Count(), 3);
    EXPECT_EQ(type->Items(0), QStringLiteral("clRed"));
    EXPECT_EQ(type->Items(2), QStringLiteral("clBlue = 4"));
    EXPECT_EQ(type->AsString(), QStringLiteral("TColor = (clRed, clGreen, clBlue = 4);"));

    // Text written once reads back and writes the same again, so repeated saving does not change
    // it.
    auto reread = Make<TPersaCodeEnum>();
    reread->SetAsString(type->AsString());
    EXPECT_EQ(reread->AsString(), type->AsString());

    auto empty = Make<TPersaCodeEnum>();
    empty->SetName(QStringLiteral("TNone"));
    // Without elements nothing is written, not even the name.
    EXPECT_EQ(empty->AsString(), QString());
}

// These kinds do not write all they have read, so their AsString() cannot stand in for the source
// text.
TEST(PersaCodeObject, OtherKindsWriteTheirHead)
{
    auto record = Make<TPersaCodeRecord>();
    record->SetAsString(QStringLiteral("TRec = record end;"));
    // The body of the record is left out; just the name and the "=" are written.
    EXPECT_EQ(record->AsString(), QStringLiteral("TRec = "));
    auto alias = Make<TPersaCodeTypeDef>();
    alias->SetAsString(QStringLiteral("TName = type string;"));
    // Everything behind the "=" is kept as it stands, with the leading blank and the semicolon.
    EXPECT_EQ(alias->TypeDef(), QStringLiteral(" type string;"));
    auto uses = Make<TPersaCodeUses>();
    uses->SetAsString(QStringLiteral("  System.SysUtils, Classes"));
    // A dotted unit name is one name. Reading ends at the comma, because an object stands for a
    // single item of the clause.
    EXPECT_EQ(uses->Name(), QStringLiteral("System.SysUtils"));
    EXPECT_EQ(uses->AsString(), QStringLiteral("System.SysUtils"));
}

// Writing gives objects new positions, and these have to count the margin the writer puts in front
// of lines.
TEST(PersaCodeObject, WritePositionsFollowTheMargin)
{
    auto root = Make<TPersaCodeObject>();
    auto* uses = TPersaCodeObject::Create<TPersaCodeUses>(root.get());
    uses->SetName(QStringLiteral("SysUtils"));
    auto* text = TPersaCodeObject::Create<TPersaCodeText>(root.get());
    text->SetText(QStringLiteral("a := 1;\nb := 2;"));
    // The text is held as lines. Each one gets CR LF when read back, also the last, which had no
    // line end.
    EXPECT_EQ(text->Text(), QStringLiteral("a := 1;\r\nb := 2;\r\n"));

    // Braces, because with round brackets this would declare a function.
    TPersaCodeWriter writer{QString()};
    writer.Indent();
    writer.WriteLn();
    root->WriteObjects(writer);
    EXPECT_EQ(uses->StartPos(), Pos(3, 2, 6));
    // "SysUtils" has 8 characters: column 3 + 8 = 11 and offset 6 + 8 = 14. The text starts
    // exactly there, as nothing is written between two objects.
    EXPECT_EQ(uses->EndPos(), Pos(11, 2, 14));
    EXPECT_EQ(text->StartPos(), Pos(11, 2, 14));
    // The cast relies on a writer made from a string working on a string stream. The first line of
    // the text continues the line that was begun, so it gets no margin; the second does.
    EXPECT_EQ(static_cast<TStringStream*>(writer.Stream())->DataString(),
              QStringLiteral("  \r\n  SysUtilsa := 1;\r\n  b := 2;\r\n"));

    auto copy = Make<TPersaCodeText>();
    copy->Assign(text);
    EXPECT_EQ(copy->Text(), text->Text());
    EXPECT_EQ(copy->StartPos(), text->StartPos());
    copy->Reset();
    EXPECT_EQ(copy->Lines().Count(), 0);
}

// Move() takes an origin and a shift. Positions behind the origin are shifted, those before it
// stay, and one exactly at the origin moves only when moveOrigin is set.
TEST(PersaCodeObject, MoveShiftsPositionsBeyondTheOrigin)
{
    struct Case {
        int64_t start;
        int64_t origin;
        bool moveOrigin;
        int64_t expected;
    };
    // The shift is 3: start 10 with origin 5 gives 13, and start 10 with origin 11 stays at 10.
    // Offset 0 is no special case, it moves to 3 when it is the origin and moveOrigin is set.
    const Case cases[] = {
        {10, 5, false, 13}, {10, 10, false, 10}, {10, 10, true, 13}, {10, 11, true, 10},
        {0, 5, true, 0},    {0, 0, false, 0},    {0, 0, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " at " << c.origin << " " << c.moveOrigin);
        auto root = Make<TPersaCodeObject>();
        auto* child = TPersaCodeObject::Create<TPersaCodeText>(root.get());
        root->SetStartPos(Pos(1, 1, c.start));
        child->SetStartPos(Pos(1, 1, c.start));
        child->SetEndPos(Pos(1, 1, c.start));
        // The second position is a distance, not a target: 2 columns, 1 line and 3 characters.
        // Children are moved along with the root.
        root->Move(Pos(1, 1, c.origin), Pos(2, 1, 3), c.moveOrigin);
        EXPECT_EQ(root->StartPos().Offset, c.expected);
        EXPECT_EQ(child->StartPos().Offset, c.expected);
        EXPECT_EQ(child->EndPos().Offset, c.expected);
        if (c.expected != c.start) {
            EXPECT_EQ(child->StartPos().Column, 3);
            EXPECT_EQ(child->StartPos().Line, 2);
        }
    }
}

// Locks are counted, and a parent's lock reaches its children. A locked object keeps its positions
// when the tree is moved.
TEST(PersaCodeObject, LockedObjectsStayAndUnlockIsBalanced)
{
    auto root = Make<TPersaCodeObject>();
    auto* child = TPersaCodeObject::Create<TPersaCodeText>(root.get());
    child->SetStartPos(Pos(1, 1, 10));
    root->SetStartPos(Pos(1, 1, 10));

    // If this took the count below zero, the Lock() that follows would only bring it back to zero
    // and the child would move.
    child->Unlock(); // not locked: nothing changes
    EXPECT_FALSE(child->IsLocked());

    child->Lock();
    // The root goes from 10 to 15. The locked child stays at 10 and does not hold its parent back.
    root->Move(Pos(1, 1, 0), Pos(0, 0, 5), false);
    EXPECT_EQ(root->StartPos().Offset, 15);
    EXPECT_EQ(child->StartPos().Offset, 10);

    root->Lock(); // locks the child a second time
    root->Move(Pos(1, 1, 0), Pos(0, 0, 5), false);
    EXPECT_EQ(root->StartPos().Offset, 15);
    // Takes back just the root's share: the child was locked twice and is still locked once.
    root->Unlock();
    EXPECT_FALSE(root->IsLocked());
    EXPECT_TRUE(child->IsLocked());
    child->Unlock();
    // With its last lock gone the child moves from 10 to 15.
    root->Move(Pos(1, 1, 0), Pos(0, 0, 5), false);
    EXPECT_EQ(child->StartPos().Offset, 15);
}

TEST(PersaCodeObject, SortAndNearestNeighbours)
{
    auto root = Make<TPersaCodeObject>();
    // Keeps the order of creation, so FindNearest() below gets an unsorted list.
    QList<TPersaCodeObject*> items;
    for (const char* name : {"delta", "Alpha", "charlie", "Bravo"}) {
        auto* item = TPersaCodeObject::Create<TPersaCodeText>(root.get());
        item->SetName(QString::fromLatin1(name));
        items << item;
    }
    root->Sort();
    QStringList sorted;
    for (TPersaCodeObject* child : root->ObjectList())
        sorted << child->Name();
    EXPECT_EQ(sorted, QStringList({"Alpha", "Bravo", "charlie", "delta"}));

    TPersaCodeObject* prior = nullptr;
    TPersaCodeObject* next = nullptr;
    auto fresh = Make<TPersaCodeText>();
    // "Bz" falls between "Bravo" and "charlie", and these two are the expected neighbours.
    fresh->SetName(QStringLiteral("Bz"));
    EXPECT_TRUE(TPersaCodeObject::FindNearest(items, fresh.get(), prior, next));
    EXPECT_EQ(prior->Name(), QStringLiteral("Bravo"));
    EXPECT_EQ(next->Name(), QStringLiteral("charlie"));

    // Only the first item, without others to compare with.
    EXPECT_FALSE(TPersaCodeObject::FindNearest(QList<TPersaCodeObject*>(), fresh.get(), prior, next));
    EXPECT_EQ(prior, nullptr);
    EXPECT_EQ(next, nullptr);

    // A filter leaves items out; a comparison replaces the name order.
    const TPersaCodeFilterEvent skipBravo = [](TPersaCodeObject* item, bool& accept, void*) {
        accept = item->Name() != QStringLiteral("Bravo");
    };
    EXPECT_TRUE(TPersaCodeObject::FindNearest(items, fresh.get(), prior, next, skipBravo));
    EXPECT_EQ(prior->Name(), QStringLiteral("Alpha"));
    // The comparison gets indexes into the list, not the names themselves.
    const TStringListSortCompare reverse = [](TStringList& list, int a, int b) {
        return -CompareText(list.Strings(a), list.Strings(b));
    };
    // In reverse order "delta" comes first, so it has no prior and "charlie" follows. The item is
    // itself in the list but is not reported as its own neighbour, and a single neighbour is
    // enough for true.
    EXPECT_TRUE(TPersaCodeObject::FindNearest(items, items[0], prior, next, {}, nullptr, reverse));
    EXPECT_EQ(prior, nullptr);
    EXPECT_EQ(next->Name(), QStringLiteral("charlie"));
}

// Two modules in one project: the link sits in the first, one type is declared there and the other
// in the second. The link has to find both by name and stay with its target when that is renamed.
TEST(PersaCodeObject, LinksFollowTheirTarget)
{
    auto project = Make<TPersaCodeProject>();
    auto* module = TPersaCodeObject::Create<TPersaCodeModule>(project.get());
    auto* other = TPersaCodeObject::Create<TPersaCodeModule>(project.get());
    auto* holder = TPersaCodeObject::Create<TPersaCodeObject>(module);
    EXPECT_EQ(holder->Module(), module);
    EXPECT_EQ(holder->Project(), project.get());

    auto* local = TPersaCodeObject::Create<TPersaCodeUnknownType>(holder);
    local->SetName(QStringLiteral("TLocal"));
    auto* remote = TPersaCodeObject::Create<TPersaCodeRecord>(other);
    remote->SetName(QStringLiteral("TRemote"));
    // The type hangs below the holder, not directly below the module, and is counted all the same.
    ASSERT_EQ(module->TypeCount(), 1);
    EXPECT_EQ(project->TypeCount(), 2);

    // The holder gives the link its place in the tree, from which the module and then the project
    // are searched.
    TPersaCodeTypeLink link(holder);
    struct Case {
        const char* name;
        TPersaCodeType* expected;
    };
    // An unknown name and an empty one both leave the link without a target.
    const Case cases[] = {{"tlocal", local}, {"TRemote", remote}, {"TMissing", nullptr}, {"", nullptr}};
    for (const Case& c : cases) {
        link.SetName(QString::fromLatin1(c.name));
        EXPECT_EQ(link.Instance(), c.expected) << c.name;
    }

    link.SetName(QStringLiteral("TLocal"));
    ASSERT_EQ(link.Instance(), local);
    // The link takes its name from the target, so it needs no update after this.
    local->SetName(QStringLiteral("TRenamed"));
    EXPECT_EQ(link.Name(), QStringLiteral("TRenamed"));
    link.SetName(QStringLiteral("TRENAMED")); // same name in another case
    EXPECT_EQ(link.Instance(), local);
    link.SetName(QStringLiteral("TRemote"));
    EXPECT_EQ(link.Instance(), remote);
    // Clearing the target clears the name too; otherwise the link would still ask for "TRemote".
    link.SetInstance(nullptr);
    EXPECT_EQ(link.Name(), QString());

    // A link without module finds nothing; a freed type leaves the lists.
    TPersaCodeTypeLink loose(nullptr);
    loose.SetName(QStringLiteral("TRemote"));
    EXPECT_EQ(loose.Instance(), nullptr);
    delete remote;
    // What remains is the type in the first module, now called "TRenamed".
    EXPECT_EQ(project->TypeCount(), 1);
    EXPECT_EQ(module->FindType(QStringLiteral("TRemote")), nullptr);

    // A type without owner is in no list.
    auto unowned = Make<TPersaCodeRecord>();
    // Types get into the lists through their owner, so one without an owner cannot be linked to.
    EXPECT_FALSE(unowned->IsLinkable());
    EXPECT_EQ(project->TypeCount(), 1);
}

TEST(PersaCodeObject, AssignCopiesNameAndPositions)
{
    auto source = Make<TPersaCodeUses>();
    source->SetAsString(QStringLiteral("Classes"));
    // Set after the reading, so the copied values cannot come from parsing.
    source->SetStartPos(Pos(3, 1, 2));
    source->SetEndPos(Pos(10, 1, 9));
    auto target = Make<TPersaCodeUses>();
    target->Assign(source.get());
    EXPECT_EQ(target->Name(), QStringLiteral("Classes"));
    EXPECT_EQ(target->StartPos(), source->StartPos());
    EXPECT_EQ(target->EndPos(), Pos(10, 1, 9));
    // True although the target has read no text itself.
    EXPECT_TRUE(target->IsFiled());
    TStringList notCode;
    // An object that is no code object is ignored and the target keeps what it had.
    target->Assign(&notCode);
    EXPECT_EQ(target->Name(), QStringLiteral("Classes"));
}

// ReadObjects() does not undo its work on an error: what was read stays below the root, and the
// exception passes on to the caller.
TEST(PersaCodeObject, ReadingErrorKeepsTheObjectsReadBeforeIt)
{
    // The class's metadata comment lacks the ";" after its storage name.
    auto root = Make<TPersaCodeObject>();
    TPersaCodeReader reader(QStringLiteral("TOne = Integer;\r\n  TTwo = class {POMETADATA stored 'TWO' } end;"));
    // The class kind comes first, since the unknown kind would otherwise take "TTwo = class".
    const TPersaCodeObjectClasses kinds = {&TPersaCodeClass::ClassInfo(), &TPersaCodeUnknownType::ClassInfo()};
    try {
        root->ReadObjects(reader, kinds);
        FAIL() << "no error";
    } catch (const EPersaCodeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Expected ';'"));
        EXPECT_EQ(e.Position().Line, 2);
    }
    // The class that failed is kept as well. Its name had been read before the error in the
    // comment.
    ASSERT_EQ(root->ObjectCount(), 2);
    EXPECT_EQ(root->Objects(1)->Name(), QStringLiteral("TTwo"));

    // A failing class test passes on too, after the objects read before it.
    auto other = Make<TPersaCodeObject>();
    TPersaCodeReader text(QStringLiteral("TOne = Integer; TTwo = Byte; "));
    // The unknown kind takes both types, so the failing one gets its turn at the end of the text,
    // where the first declines.
    const TPersaCodeObjectClasses withFailing = {&TPersaCodeUnknownType::ClassInfo(), &TFailingKind::ClassInfo()};
    EXPECT_THROW(other->ReadObjects(text, withFailing), EPersaCodeError);
    EXPECT_EQ(other->ObjectCount(), 2);
}
