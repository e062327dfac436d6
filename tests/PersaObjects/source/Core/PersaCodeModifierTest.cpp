/*
 * Edits Pascal source through a modifier that holds a string by reference and a model parsed from
 * it, and checks that the two stay in step. Each edit changes the caller's string in place and
 * shifts the start and end positions of the model's objects. The tests therefore compare slices of
 * the text taken at those positions before and after an edit, and ExpectPositionsTrue recounts
 * line and column from the text. The cursor is shared state: inserting, deleting and searching
 * start from it and move it, so the order of calls within a test matters.
 */
#include "PersaCode.h"

#include "Exceptions.h"
#include "Reflection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A kind that writes part of its text and then fails.
class TBrokenWriteKind : public TPersaCodeObject
{
    TAVORIN_CLASS_INFO

protected:
    void InternalWrite(TPersaCodeWriter& writer) override
    {
        // This line goes out before the throw, so that a caller which passes on partial output
        // would be caught with "half" in its text.
        writer.WriteLn(QStringLiteral("half"));
        throw EConvertError(QStringLiteral("cannot write"));
    }
};

const TClassInfo& TBrokenWriteKind::ClassInfo()
{
    // Built once, on the first call. The parent entry makes the kind part of the code object
    // classes, so it can stand in a model like the real ones.
    static const TClassInfo info(
        TClassInfoBuilder<TBrokenWriteKind>("TBrokenWriteKind").Parent<TPersaCodeObject>().Factory());
    return info;
}

// The Shapes unit with one kind of line break throughout, however the file is stored on disk.
QString ShapesText(bool lineFeeds)
{
    QString text = PersaCodeLoadUnitText(QStringLiteral(TAVORIN_TEST_DATA "/persacode/Shapes.pas"));
    // Reduced to LF first: turning each LF into CR LF straight away would give CR CR LF where the
    // file already has CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!lineFeeds)
        text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

// The text an object's range covers, the end offset excluded. `text` must be the string the
// modifier edits, in its present state, because the offsets refer to that.
QString Slice(const QString& text, const TPersaCodeObject* object)
{
    return text.mid(object->StartPos().Offset, object->EndPos().Offset - object->StartPos().Offset);
}

// Visits the object before its children. The child list is walked directly, so `visit` must not
// add or remove objects.
void ForEach(TPersaCodeObject* object, const std::function<void(TPersaCodeObject*)>& visit)
{
    visit(object);
    for (TPersaCodeObject* child : object->ObjectList())
        ForEach(child, visit);
}

// Line and column of an offset counted over the text.
TPersaTextPos CountedPos(const QString& text, int64_t offset)
{
    TPersaTextPos pos;
    pos.Column = 1;
    pos.Line = 1;
    pos.Offset = 0;
    for (int64_t i = 0; i < offset; ++i)
        PersaUpdateTextPos(pos, text[int(i)]);
    return pos;
}

// Every filed position of the model has the line and column its offset has
// in the text.
void ExpectPositionsTrue(TPersaCodeModifier& modifier)
{
    const QString& text = modifier.Code();
    ForEach(modifier.Module(), [&text](TPersaCodeObject* object) {
        for (const TPersaTextPos& pos : {object->StartPos(), object->EndPos()}) {
            // Offset 0 stands for a position that was never filed; its line and column mean
            // nothing.
            if (pos.Offset == 0)
                continue;
            // Leaves the lambda for this object alone, before CountedPos could index past the end;
            // the walk goes on with the next object.
            ASSERT_LE(pos.Offset, text.size()) << object->ClassName().toStdString();
            const TPersaTextPos counted = CountedPos(text, pos.Offset);
            EXPECT_EQ(pos.Line, counted.Line) << object->ClassName().toStdString() << " " << object->Name().toStdString();
            EXPECT_EQ(pos.Column, counted.Column) << object->ClassName().toStdString() << " " << object->Name().toStdString();
        }
    });
}

TPersaCodeClass* ClassOf(TPersaCodeModifier& modifier, const char* name)
{
    TPersaCodeClass* found = modifier.Module()->FindClass(QString::fromLatin1(name));
    // EXPECT and not ASSERT, which needs a function returning void. A null still reaches the
    // callers, so the name has to exist in the unit.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace

// The mode decides what happens to a position exactly at the cursor: with imBefore it moves behind
// the new text, with imAfter it stays in front. For a field starting at S, inserting "abc" gives a
// start of S + 3 or S. Positions further on move by 3 in both modes.
TEST(PersaCodeModifier, InsertModesMoveWhatStandsAtTheEdit)
{
    for (TPersaCodeInsertMode mode : {TPersaCodeInsertMode::imBefore, TPersaCodeInsertMode::imAfter}) {
        SCOPED_TRACE(EnumName(mode).toStdString());
        QString code = ShapesText(false);
        TPersaCodeModifier modifier(code, nullptr);
        TPersaCodeField* field = ClassOf(modifier, "TCircle")->Fields(0);
        // Copies, since the object's own positions change with the first edit.
        const TPersaTextPos start = field->StartPos();
        const TPersaTextPos end = field->EndPos();
        const QString declaration = Slice(code, field);
        TPersaCodeClass* square = ClassOf(modifier, "TSquare");
        const QString squareText = Slice(code, square);

        modifier.SetInsertMode(mode);
        modifier.SetCursorPos(start);
        modifier.InsertText(QStringLiteral("abc"));
        EXPECT_EQ(modifier.CursorPos().Offset, start.Offset + 3);
        EXPECT_EQ(modifier.CursorPos().Column, start.Column + 3);
        const int64_t startShift = mode == TPersaCodeInsertMode::imBefore ? 3 : 0;
        EXPECT_EQ(field->StartPos().Offset, start.Offset + startShift);
        EXPECT_EQ(field->StartPos().Column, start.Column + int(startShift));
        EXPECT_EQ(field->EndPos().Offset, end.Offset + 3);
        EXPECT_EQ(field->EndPos().Column, end.Column + 3);
        // With imAfter the field's range now begins with "abc", so its text no longer equals the
        // old declaration.
        if (mode == TPersaCodeInsertMode::imBefore) {
            EXPECT_EQ(Slice(code, field), declaration);
        }
        EXPECT_EQ(Slice(code, square), squareText);
        // A line break in front moves what follows on that line to column
        // 1 and on, one line down.
        modifier.SetCursorPos(start);
        // The cursor is back at the old start, so this goes in front of the "abc" from before.
        modifier.InsertText(QStringLiteral("x\r\n"));
        EXPECT_EQ(field->EndPos().Line, end.Line + 1);
        EXPECT_EQ(modifier.CursorPos().Line, start.Line + 1);
        EXPECT_EQ(modifier.CursorPos().Column, 1);
        EXPECT_EQ(Slice(code, square), squareText);
        ExpectPositionsTrue(modifier);
    }
}

TEST(PersaCodeModifier, NewLinesAndWrapping)
{
    struct Case {
        int column;
        const char* expected;
    };
    // The column is where the text after the break shall start, counted from 1: 5 means four
    // blanks and 80 means 79, which are added below to keep the table readable.
    const Case cases[] = {{5, "\r\n    "}, {1, "\r\n"}, {0, "\r\n"}, {81, "\r\n"}, {80, "\r\n"}};
    for (const Case& c : cases) {
        QString code = QStringLiteral("unit A;\r\ninterface\r\nimplementation\r\nend.\r\n");
        TPersaCodeModifier modifier(code, nullptr);
        // Offset 7 is just behind the semicolon of "unit A;", in front of the break that is
        // already there.
        modifier.SetCursorPos(CountedPos(code, 7));
        TPersaTextPos indent;
        indent.Column = c.column;
        modifier.InsertNewLine(indent);
        QString expected = QString::fromLatin1(c.expected);
        if (c.column == 80)
            expected += QString(79, u' ');
        EXPECT_EQ(code.mid(7, expected.size()), expected) << c.column;
    }

    // Two unit names at column 75 of an indented line: the break comes after
    // a comma, the next line is indented as the cursor's line.
    QString code = QStringLiteral("unit A;\r\ninterface\r\nuses\r\n") + QString(4, u' ') + QString(70, u'X')
                   + QStringLiteral(";\r\nimplementation\r\nend.\r\n");
    TPersaCodeModifier modifier(code, nullptr);
    // The search starts at 10 to pass the semicolon of the unit line, which is at 6.
    const int64_t at = code.indexOf(u';', 10);
    modifier.SetCursorPos(CountedPos(code, at));
    ASSERT_EQ(modifier.CursorPos().Column, 75);
    // The flag turns wrapping on. From column 75 the text ", UnitA" would reach column 81, so the
    // break falls behind the first comma and takes the place of the blank there.
    modifier.InsertText(QStringLiteral(", UnitA, UnitB"), true);
    EXPECT_EQ(code.mid(int(at - 2), 30), QStringLiteral("XX,\r\n    UnitA, UnitB;\r\nimplem"));
    // Quotes are never broken.
    modifier.SetCursorPos(CountedPos(code, code.indexOf(QStringLiteral("UnitB")) + 5));
    modifier.InsertText(QStringLiteral(" {") + QString(75, u'q') + QStringLiteral(" 'a, b' c, d}"), true);
    EXPECT_TRUE(code.contains(QStringLiteral("'a, b'")));
    ExpectPositionsTrue(modifier);

    // A text of line feeds gets line feeds.
    QString plain = ShapesText(true);
    TPersaCodeModifier lf(plain, nullptr);
    // The break is detected from the text the modifier was made over.
    EXPECT_EQ(lf.LineBreak(), QStringLiteral("\n"));
    lf.SetCursorPos(ClassOf(lf, "TSquare")->StartPos());
    lf.InsertNewLine(2);
    EXPECT_FALSE(plain.contains(u'\r'));
}

TEST(PersaCodeModifier, DeletionKeepsTheModelOnItsText)
{
    QString code = ShapesText(false);
    const QString original = code;
    TPersaCodeModifier modifier(code, nullptr);
    // Looked up before the edits; erasing takes away the text of an object but not the object, so
    // the pointer stays good.
    TPersaCodeClass* circle = ClassOf(modifier, "TCircle");
    TPersaCodeClass* square = ClassOf(modifier, "TSquare");
    const QString squareText = Slice(code, square);
    const QString circleText = Slice(code, circle);

    // Erasing leaves the object, with an empty range where its text was.
    modifier.EraseObject(circle);
    EXPECT_EQ(circle->StartPos().Offset, circle->EndPos().Offset);
    EXPECT_EQ(code.size(), original.size() - circleText.size());
    EXPECT_EQ(Slice(code, square), squareText);
    ExpectPositionsTrue(modifier);
    // The line that held it is blank now: it goes, with its break.
    modifier.CloseGap();
    EXPECT_TRUE(code.contains(QStringLiteral("  end;\r\n\r\n\r\n  TSquare")));
    // Called again, it takes the empty line that is left.
    modifier.CloseGap();
    EXPECT_TRUE(code.contains(QStringLiteral("  end;\r\n\r\n  TSquare")));
    EXPECT_EQ(Slice(code, square), squareText);
    ExpectPositionsTrue(modifier);

    // Deleting removes the text and the object from every list.
    modifier.DeleteObject(square);
    EXPECT_EQ(modifier.Module()->FindClass(QStringLiteral("TSquare")), nullptr);
    EXPECT_FALSE(code.contains(squareText));
    // Of three classes two are left: TCircle was merely erased and is still in the model.
    EXPECT_EQ(modifier.Module()->ClassCount(), 2);

    // Past the end: only what is there goes, and the positions follow that.
    const TPersaTextPos last = modifier.Module()->FinalizationSection()->EndPos();
    // Six characters before the end, far fewer than the 1000 asked for below.
    modifier.SetCursorPos(CountedPos(code, code.size() - 6));
    modifier.DeleteText(1000);
    EXPECT_TRUE(code.endsWith(QStringLiteral("\r\n\r\n")));
    EXPECT_LE(modifier.Module()->FinalizationSection()->EndPos().Offset, code.size());
    EXPECT_LE(modifier.Module()->FinalizationSection()->EndPos().Offset, last.Offset);
    ExpectPositionsTrue(modifier);
    // What is left still reads as a unit.
    code += QStringLiteral("end.");
    TPersaCodeProject project;
    EXPECT_NO_THROW(project.LoadModule(code, QString(), TPersaCodeScope::scImplementation));
}

TEST(PersaCodeModifier, CloseGapRemovesOnlyBlankLines)
{
    struct Case {
        const char* text;
        int cursor; // offset of the cursor
        const char* expected;
        int cursorAfter;
    };
    // In the first case the blank line runs from offset 9 to its break at 13 and 14. All six
    // characters go and the cursor, which stood at 11 inside it, drops to 9. In the LF case the
    // line starts at 8 and the cursor goes there from 10. Where nothing is removed the cursor does
    // not move.
    const Case cases[] = {
        {"unit A;\r\n    \r\nx", 11, "unit A;\r\nx", 9},
        {"unit A;\r\n  y \r\nx", 13, "unit A;\r\n  y \r\nx", 13},
        {"unit A;\n \t\nx", 10, "unit A;\nx", 8},
        // The last line has no break to take: nothing goes.
        {"unit A;\r\n   ", 11, "unit A;\r\n   ", 11},
        // The first line has none before it.
        {"   \r\nunit A;", 2, "   \r\nunit A;", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString code = QString::fromLatin1(c.text);
        // The text need not parse for these: a modifier over a valid unit
        // gets the text set afterwards.
        QString unit = QStringLiteral("unit A;\r\ninterface\r\nimplementation\r\nend.");
        TPersaCodeModifier modifier(unit, nullptr);
        // A new modifier has its cursor at the start, so this empties the whole text. From here
        // `unit` is the edited string and `code` just the source for the insert.
        modifier.DeleteText(int(unit.size()));
        modifier.InsertText(code);
        modifier.SetCursorPos(CountedPos(unit, c.cursor));
        modifier.CloseGap();
        EXPECT_EQ(unit, QString::fromLatin1(c.expected));
        EXPECT_EQ(modifier.CursorPos().Offset, c.cursorAfter);
    }
}

TEST(PersaCodeModifier, SearchingBackAndForth)
{
    QString code = ShapesText(false);
    TPersaCodeModifier modifier(code, nullptr);
    TPersaCodeClass* circle = ClassOf(modifier, "TCircle");
    modifier.SetCursorPos(circle->EndPos());
    // Searching back ignores case and leaves the cursor at the start of the match: the "end;" that
    // closes the class, four characters before its end.
    ASSERT_TRUE(modifier.FindText(QStringLiteral("END"), true));
    const int64_t at = modifier.CursorPos().Offset;
    EXPECT_EQ(code.mid(int(at), 4), QStringLiteral("end;"));
    EXPECT_EQ(at, circle->EndPos().Offset - 4);
    EXPECT_EQ(modifier.CursorPos().Column, 3);

    // A partial match right before the cursor does not hide one further back.
    QString tricky = QStringLiteral("unit ab;\r\ninterface\r\nimplementation\r\nend.");
    TPersaCodeModifier other(tricky, nullptr);
    // Offset 7 is directly behind "ab", which occupies 5 and 6. A match that ends at the cursor
    // counts as lying before it.
    other.SetCursorPos(CountedPos(tricky, 7));
    ASSERT_TRUE(other.FindText(QStringLiteral("ab"), true));
    EXPECT_EQ(other.CursorPos().Offset, 5);
    const TPersaTextPos before = other.CursorPos();
    EXPECT_FALSE(other.FindText(QStringLiteral("zz"), true));
    // A failed search leaves the cursor where it was.
    EXPECT_EQ(other.CursorPos().Offset, before.Offset);

    // Forward onto the occurrence; Skip past it; comments entered both ways.
    modifier.SetCursorPos(CountedPos(code, 0));
    ASSERT_TRUE(modifier.FindText(QStringLiteral("implementation")));
    EXPECT_EQ(code.mid(int(modifier.CursorPos().Offset), 14), QStringLiteral("implementation"));
    // Skip differs from FindText in where it stops: behind the match, here at the line break after
    // the semicolon.
    ASSERT_TRUE(modifier.Skip(QStringLiteral("Box.Right - Box.Left;")));
    EXPECT_EQ(code.mid(int(modifier.CursorPos().Offset), 6), QStringLiteral("\r\nend;"));
    // Comments are no text to find.
    EXPECT_FALSE(modifier.FindText(QStringLiteral("inside a comment")));
    ASSERT_TRUE(modifier.FindText(QStringLiteral("function TCircle")));
    // Going back from the function, the cursor enters the comment in front of it and stops at its
    // first inner character, the blank before TCircle.
    EXPECT_TRUE(modifier.EnterComment(true));
    EXPECT_EQ(code.mid(int(modifier.CursorPos().Offset), 9), QStringLiteral(" TCircle "));
    // The first call leaves the comment's line, the second the line after it, which brings the
    // cursor to the function heading.
    modifier.SkipLine();
    EXPECT_EQ(modifier.CursorPos().Column, 1);
    modifier.SkipLine();
    EXPECT_EQ(modifier.ReadToken(), QStringLiteral("function"));
    modifier.SkipSpace();
    // Runs to the next blank, so punctuation belongs to the word: three characters back from there
    // stands "ea:", colon included.
    modifier.SkipText();
    EXPECT_EQ(modifier.NextChar(), u' ');
    modifier.MoveCursor(-3);
    EXPECT_EQ(code.mid(int(modifier.CursorPos().Offset), 3), QStringLiteral("ea:"));
    modifier.MoveCursor(3);
    EXPECT_EQ(modifier.NextChar(), u' ');
    ExpectPositionsTrue(modifier);
}

TEST(PersaCodeModifier, ObjectsWrittenInPlace)
{
    for (bool lineFeeds : {false, true}) {
        SCOPED_TRACE(lineFeeds ? "LF" : "CR LF");
        QString code = ShapesText(lineFeeds);
        TPersaCodeModifier modifier(code, nullptr);
        TPersaCodeUsesClause* uses = modifier.Module()->ImplementationSection()->FindUsesClause();
        ASSERT_NE(uses, nullptr);
        TPersaCodeClass* square = ClassOf(modifier, "TSquare");
        const QString squareText = Slice(code, square);
        const int64_t usesStart = uses->StartPos().Offset;

        // The new item belongs to the clause but has no place in the text until the clause is
        // written.
        TPersaCodeUses* item = TPersaCodeObject::Create<TPersaCodeUses>(uses);
        item->SetName(QStringLiteral("StrUtils"));
        modifier.ReplaceObjectText(uses);
        const QString written = Slice(code, uses);
        // The clause is written again where it stood: its start holds, its end and everything
        // behind it shift by the difference in length.
        EXPECT_EQ(uses->StartPos().Offset, usesStart);
        EXPECT_TRUE(written.contains(QStringLiteral("StrUtils"))) << written.toStdString();
        // What is written takes the line breaks of the text it goes into.
        EXPECT_EQ(written.contains(u'\r'), !lineFeeds);
        // Writing has also filed positions for the item added above, so its range can be sliced
        // like that of a parsed one.
        EXPECT_EQ(Slice(code, uses->Objects(1)), QStringLiteral("StrUtils"));
        EXPECT_EQ(Slice(code, square), squareText);
        EXPECT_EQ(code.contains(u'\r'), !lineFeeds);
        ExpectPositionsTrue(modifier);

        TPersaCodeProject project;
        // Parsing the edited text afresh shows that it is valid source and not just consistent
        // with the model in memory.
        TPersaCodeModule* again = project.LoadModule(code, QString(), TPersaCodeScope::scImplementation);
        EXPECT_EQ(again->ImplementationSection()->FindUsesClause()->ObjectCount(), 2);
        EXPECT_EQ(again->ClassCount(), 3);

        // Nothing to write and nothing filed: no change.
        const QString before = code;
        modifier.InsertObjectText(nullptr);
        // Not part of the module and never given positions, so there is no range to erase or
        // replace.
        std::unique_ptr<TPersaCodeUses> loose(TPersaCodeObject::Create<TPersaCodeUses>());
        modifier.EraseObject(loose.get());
        modifier.ReplaceObjectText(loose.get());
        EXPECT_EQ(code, before);
    }
}

TEST(PersaCodeModifier, ReplaceAndRangeDeletes)
{
    QString code = ShapesText(false);
    TPersaCodeModifier modifier(code, nullptr);
    TPersaCodeField* field = ClassOf(modifier, "TCircle")->Fields(0);
    ASSERT_EQ(Slice(code, field), QStringLiteral("FRadius: Double;"));
    TPersaCodeClass* square = ClassOf(modifier, "TSquare");
    const QString squareText = Slice(code, square);
    // In front of the field the new name would stand before it; behind
    // its start it becomes its first characters.
    modifier.SetCursorPos(field->StartPos());
    // FRadius, seven characters, goes and the field's start stays at the cursor. The insert that
    // follows pushes that start behind FSize, so the range begins at the colon.
    modifier.ReplaceText(7, QStringLiteral("FSize"));
    EXPECT_EQ(Slice(code, field), QStringLiteral(": Double;"));
    // Replacing the text in front of it: the field's start, at the end of
    // what goes, lands at the edit and stays behind the new text.
    modifier.SetCursorPos(CountedPos(code, field->StartPos().Offset - 5));
    // With imAfter the start stays in front of the inserted text, so FSide becomes part of the
    // field. The mode holds until it is set again.
    modifier.SetInsertMode(TPersaCodeInsertMode::imAfter);
    modifier.ReplaceText(5, QStringLiteral("FSide"));
    EXPECT_EQ(Slice(code, field), QStringLiteral("FSide: Double;"));
    EXPECT_EQ(Slice(code, square), squareText);

    const TPersaTextPos from = field->StartPos();
    modifier.SetCursorPos(from);
    modifier.MoveCursor(5);
    // Removes what lies between the given position and the cursor, here FSide, and puts the cursor
    // at that position. DeleteTo works the other way, from the cursor on: two characters, the
    // colon and the blank.
    modifier.DeleteFrom(from);
    EXPECT_EQ(modifier.CursorPos().Offset, from.Offset);
    EXPECT_EQ(Slice(code, field), QStringLiteral(": Double;"));
    modifier.DeleteTo(CountedPos(code, from.Offset + 2));
    EXPECT_EQ(Slice(code, field), QStringLiteral("Double;"));
    EXPECT_EQ(Slice(code, square), squareText);
    ExpectPositionsTrue(modifier);
}

TEST(PersaCodeModifier, UnitsThatDoNotParseMakeNoModifier)
{
    QString code = QStringLiteral("unit Broken;\r\nimplementation\r\nend.");
    const QString before = code;
    try {
        // The constructor parses the text, so a unit without an interface section throws here and
        // no half-made modifier exists.
        TPersaCodeModifier modifier(code, nullptr);
        ADD_FAILURE() << "made a modifier";
    } catch (const EPersaCodeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Expected 'interface'"));
        EXPECT_EQ(e.Position().Line, 2);
        EXPECT_TRUE(e.FileName().isEmpty());
    }
    EXPECT_EQ(code, before);
}

TEST(PersaCodeModifier, AFailedWriteLeavesTextAndModelAsTheyWere)
{
    QString code = ShapesText(false);
    const QString before = code;
    TPersaCodeModifier modifier(code, nullptr);
    TPersaCodeUsesClause* uses = modifier.Module()->ImplementationSection()->FindUsesClause();
    ASSERT_NE(uses, nullptr);
    auto* broken = TPersaCodeObject::Create<TBrokenWriteKind>(uses);
    // Offset 5 rather than 0, which would count as never filed. Start and end are equal, so the
    // range is empty and replacing it erases nothing.
    TPersaTextPos start = CountedPos(code, 5);
    broken->SetStartPos(start);
    broken->SetEndPos(start);
    // A child of the failing object, there to show that its position and lock are restored too,
    // not just those of the object being written.
    auto* inner = TPersaCodeObject::Create<TPersaCodeUses>(broken);
    inner->SetStartPos(start);
    modifier.SetCursorPos(ClassOf(modifier, "TSquare")->StartPos());
    const TPersaTextPos cursor = modifier.CursorPos();
    // The exception passes through to the caller unchanged, and neither the line "half" nor a
    // moved cursor is left behind.
    EXPECT_THROW(modifier.InsertObjectText(broken, 1), EConvertError);
    EXPECT_EQ(modifier.CursorPos().Offset, cursor.Offset);
    EXPECT_EQ(code, before);
    EXPECT_THROW(modifier.ReplaceObjectText(broken), EConvertError);
    // A lock left on after the exception would outlast the failed call, so both objects have to be
    // unlocked on the way out.
    EXPECT_FALSE(broken->IsLocked());
    EXPECT_FALSE(inner->IsLocked());
    EXPECT_EQ(broken->StartPos().Offset, 5);
    EXPECT_EQ(inner->StartPos().Offset, 5);
    // The replace erased the empty range and wrote nothing.
    EXPECT_EQ(code, before);
    ExpectPositionsTrue(modifier);
}
