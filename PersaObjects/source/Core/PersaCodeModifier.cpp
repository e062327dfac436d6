/*
 * Edits a source text in place and keeps a parsed model of it in step, so that model objects can
 * be found, rewritten or removed by their positions. The reader holds the cursor; searches and
 * skips move it, and insertions and deletions work at it. InsertText and DeleteText change the
 * string first, then let ShiftModel move the model's offsets and recount lines and columns, then
 * build a new reader at the resulting cursor. That order matters, because the recount reads the
 * changed string.
 */
#include "PersaCodeInternal.h"

#include "PersaStreamable.h"

#include <algorithm>
#include <vector>

namespace {

bool IsBlank(QChar ch)
{
    return ch == u' ' || ch == u'\t';
}

bool IsSpaceChar(QChar ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n';
}

// Line feeds alone when the text ends its lines so, else CR LF (also for a
// text without line breaks).
QString LineBreakOf(const QString& text)
{
    // One CR LF anywhere settles it, even when other lines end in a line feed alone: "a\r\nb\nc"
    // gives CR LF.
    if (text.contains(QStringLiteral("\r\n")) || !text.contains(u'\n'))
        return QStringLiteral("\r\n");
    return QStringLiteral("\n");
}

// Where the object and its children stand, as pointers to their positions.
void CollectPositions(TPersaCodeObject* object, const std::function<void(TPersaCodeObject*)>& visit)
{
    visit(object);
    for (TPersaCodeObject* child : object->ObjectList())
        CollectPositions(child, visit);
}

// Lines and columns of offsets in one text.
class TLineIndex
{
public:
    // Both lists come out ascending, as the binary searches in At need. A CR LF adds one entry to
    // FLineFeeds and two to FBreaks: lines count by line feeds, columns start again after either
    // character.
    explicit TLineIndex(const QString& text)
    {
        for (int i = 0; i < text.size(); ++i) {
            if (text[i] == u'\n')
                FLineFeeds.push_back(i);
            if (text[i] == u'\n' || text[i] == u'\r')
                FBreaks.push_back(i);
        }
    }

    TPersaTextPos At(int64_t offset) const
    {
        TPersaTextPos pos;
        pos.Offset = offset;
        const auto feeds = std::lower_bound(FLineFeeds.begin(), FLineFeeds.end(), offset);
        pos.Line = 1 + int(feeds - FLineFeeds.begin());
        const auto breaks = std::lower_bound(FBreaks.begin(), FBreaks.end(), offset);
        pos.Column = breaks == FBreaks.begin() ? int(offset) + 1 : int(offset - *(breaks - 1));
        return pos;
    }

private:
    std::vector<int64_t> FLineFeeds;
    std::vector<int64_t> FBreaks;
};

// Locks an object for as long as it lives.
class TObjectLock
{
public:
    explicit TObjectLock(TPersaCodeObject* object) : FObject(object) { FObject->Lock(); }
    ~TObjectLock() { FObject->Unlock(); }
    TObjectLock(const TObjectLock&) = delete;
    TObjectLock& operator=(const TObjectLock&) = delete;

private:
    TPersaCodeObject* FObject;
};

} // namespace

// The modifier keeps a pointer to the caller's string, which has to outlive it and shows the edits
// at once. The kind of line break is settled from the text as handed in.
TPersaCodeModifier::TPersaCodeModifier(QString& code, TPersaCodeProject* baseProject)
    : FBaseProject(baseProject)
    , FCode(&code)
    , FProject(TPersaCodeObject::Create<TPersaCodeProject>())
    , FLineBreak(LineBreakOf(code))
{
    FModule = FProject->LoadModule(code, QString(), TPersaCodeScope::scImplementation);
    FReader = std::make_unique<TPersaCodeReader>(code);
}

TPersaCodeModifier::~TPersaCodeModifier()
{
    FReader.reset();
    FProject.reset();
}

// ---- Cursor -----------------------------------------------------------------------------

TPersaTextPos TPersaCodeModifier::CursorPos() const
{
    return FReader->Position();
}

void TPersaCodeModifier::SetCursorPos(const TPersaTextPos& value)
{
    // Just the offset of the value counts: line and column are worked out anew. Offsets outside
    // the text are clamped, so -3 becomes 0.
    FReader->SetPosition(PosAt(std::clamp<int64_t>(value.Offset, 0, FCode->size())));
}

// Recounts line and column for the positions of the whole tree; the first mismatch, or an offset
// outside the text, ends the walk with false. It compares places, not what the text says there.
bool TPersaCodeModifier::ModelOnText() const
{
    if (!FModule)
        return false;
    const TLineIndex lines(*FCode);
    std::function<bool(const TPersaCodeObject*)> onText = [&](const TPersaCodeObject* object) {
        for (const TPersaTextPos& pos : {object->StartPos(), object->EndPos()}) {
            // An offset of 0 means the object has no place in the text, so there is nothing to
            // compare.
            if (pos.Offset == 0)
                continue;
            if (pos.Offset < 0 || pos.Offset > FCode->size())
                return false;
            const TPersaTextPos counted = lines.At(pos.Offset);
            if (counted.Line != pos.Line || counted.Column != pos.Column)
                return false;
        }
        for (const TPersaCodeObject* child : object->ObjectList())
            if (!onText(child))
                return false;
        return true;
    };
    return onText(FModule);
}

TPersaTextPos TPersaCodeModifier::PosAt(int64_t offset) const
{
    return TLineIndex(FCode->left(int(offset))).At(offset);
}

void TPersaCodeModifier::MoveCursor(int count)
{
    // Going forward, comments have to be read as plain characters, or the count would not match
    // the text; the reader's setting is put back afterwards. Moves stop at the end of the text or
    // at offset 0.
    if (count >= 0) {
        const bool ignore = FReader->IgnoreComments();
        FReader->SetIgnoreComments(false);
        for (int i = 0; i < count && !FReader->Eof(); ++i)
            FReader->ReadChar();
        FReader->SetIgnoreComments(ignore);
    } else {
        SetCursorPos(PosAt(std::max<int64_t>(0, CursorPos().Offset + count)));
    }
}

QChar TPersaCodeModifier::NextChar()
{
    return FReader->NextChar();
}

QString TPersaCodeModifier::ReadToken()
{
    return FReader->ReadToken();
}

bool TPersaCodeModifier::Skip(const QString& str)
{
    const TPersaTextPos saved = CursorPos();
    if (!FReader->Find(str)) {
        SetCursorPos(saved);
        return false;
    }
    SetCursorPos(PosAt(CursorPos().Offset + str.size()));
    return true;
}

void TPersaCodeModifier::SkipLine()
{
    // A line comment would take the line break with it: the text is
    // searched as it stands.
    const int64_t from = CursorPos().Offset;
    const int feed = FCode->indexOf(u'\n', int(from));
    SetCursorPos(PosAt(feed < 0 ? FCode->size() : feed + 1));
}

void TPersaCodeModifier::SkipSpace()
{
    FReader->SkipSpace();
}

void TPersaCodeModifier::SkipText()
{
    int64_t offset = CursorPos().Offset;
    while (offset < FCode->size() && !IsSpaceChar(FCode->at(int(offset))))
        ++offset;
    SetCursorPos(PosAt(offset));
}

bool TPersaCodeModifier::FindText(const QString& text, bool back)
{
    if (!back)
        return FReader->Find(text);
    if (text.isEmpty())
        return false;
    const int64_t cursor = CursorPos().Offset;
    // The match has to end at or before the cursor, and the nearest one wins: with the cursor at 8
    // in "end; end" the first try is at 5. A failed search leaves the cursor alone.
    for (int64_t start = cursor - text.size(); start >= 0; --start)
        if (QStringView(*FCode).mid(start, text.size()).compare(text, Qt::CaseInsensitive) == 0) {
            SetCursorPos(PosAt(start));
            return true;
        }
    return false;
}

bool TPersaCodeModifier::EnterComment(bool back)
{
    if (!back)
        return FReader->EnterComment();
    int64_t offset = CursorPos().Offset;
    // Works backwards when white space alone separates the cursor from a closing brace. The cursor
    // ends right behind the opening brace, so callers find that brace at the cursor's offset minus
    // 1.
    while (offset > 0 && IsSpaceChar(FCode->at(int(offset - 1))))
        --offset;
    if (offset == 0 || FCode->at(int(offset - 1)) != u'}')
        return false;
    const int open = FCode->lastIndexOf(u'{', int(offset - 1));
    if (open < 0)
        return false;
    SetCursorPos(PosAt(open + 1));
    return true;
}

// ---- Text and model -------------------------------------------------------------------

void TPersaCodeModifier::RefreshReader(const TPersaTextPos& cursor)
{
    FReader = std::make_unique<TPersaCodeReader>(*FCode);
    FReader->SetPosition(cursor);
}

// Expects the text to be changed already, since the recount at the end reads it. Delta is positive
// for an insertion at origin and negative for a deletion that begins there.
void TPersaCodeModifier::ShiftModel(int64_t origin, int64_t delta)
{
    TPersaTextPos at;
    at.Offset = origin;
    TPersaTextPos by;
    by.Column = 0;
    by.Line = 0;
    by.Offset = delta;
    if (delta < 0) {
        // Positions inside the deleted text end up where it was; one at the
        // edit position stays, as nothing before it went.
        const int64_t end = origin - delta;
        CollectPositions(FModule, [origin, end](TPersaCodeObject* object) {
            if (object->IsLocked())
                return;
            auto clampPos = [origin, end](TPersaTextPos pos) {
                // With origin 10 and delta -5 the deleted range ends at 15: a position at 12 is
                // put to 15 and then moved by -5 to 10. One at 10 stays, and one at 15 or later
                // just moves.
                if (pos.Offset > origin && pos.Offset < end)
                    pos.Offset = end;
                return pos;
            };
            object->SetStartPos(clampPos(object->StartPos()));
            object->SetEndPos(clampPos(object->EndPos()));
        });
        FModule->Move(at, by, false);
    } else {
        // At the very start only filed positions move: an offset of 0 means
        // none.
        FModule->Move(at, by, FInsertMode == TPersaCodeInsertMode::imBefore && origin > 0);
    }
    RecomputePositions();
}

void TPersaCodeModifier::RecomputePositions()
{
    const TLineIndex index(*FCode);
    CollectPositions(FModule, [&index](TPersaCodeObject* object) {
        // An object without a place keeps its offset of 0 instead of gaining a line and column.
        if (object->StartPos().Offset != 0)
            object->SetStartPos(index.At(object->StartPos().Offset));
        if (object->EndPos().Offset != 0)
            object->SetEndPos(index.At(object->EndPos().Offset));
    });
}

QString TPersaCodeModifier::IndentOfCursorLine() const
{
    const int64_t cursor = CursorPos().Offset;
    // lastIndexOf takes -1 as the last character of the text, so a cursor at 0 must not reach it.
    const int feed = cursor > 0 ? FCode->lastIndexOf(u'\n', int(cursor - 1)) : -1;
    if (feed < 0)
        return QString();
    int end = feed + 1;
    while (end < FCode->size() && IsBlank(FCode->at(end)))
        ++end;
    return FCode->mid(feed + 1, end - feed - 1);
}

QString TPersaCodeModifier::Wrapped(const QString& str) const
{
    // No line runs past column 80: the first starts at the cursor, the
    // others after the indentation.
    const QString indent = IndentOfCursorLine();
    // Columns count from 1: with the cursor at column 71 the first line holds 9 characters, and
    // after an indentation of 4 the next ones hold 75.
    int width = 80 - CursorPos().Column;
    const QString breakText = FLineBreak + indent;
    QString result;
    QString line;
    int lastBreak = -1; // index in `line` after which a break may come
    QChar quote;
    for (QChar ch : str) {
        line += ch;
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'\'' || ch == u'"') {
            quote = ch;
        } else if (IsBlank(ch) || ch == u',') {
            lastBreak = int(line.size());
        }
        // A break goes in once the line is too long and a break point lies before its end. With a
        // width of 9, "aaa, bbbbb" is split at 5 into "aaa," and "bbbbb". A stretch without blank
        // or comma stays whole.
        if (line.size() > width && lastBreak > 0 && lastBreak < line.size()) {
            QString head = line.left(lastBreak);
            while (!head.isEmpty() && IsBlank(head.back()))
                head.chop(1);
            QString rest = line.mid(lastBreak);
            while (!rest.isEmpty() && IsBlank(rest.front()))
                rest.remove(0, 1);
            result += head + breakText;
            line = rest;
            width = 80 - int(indent.size()) - 1;
            lastBreak = -1;
            for (int i = 0; i < line.size(); ++i)
                if (IsBlank(line[i]) || line[i] == u',')
                    lastBreak = i + 1;
        }
    }
    return result + line;
}

// ---- Insertion --------------------------------------------------------------------------

void TPersaCodeModifier::InsertText(const QString& str, bool wrap)
{
    const QString text = wrap ? Wrapped(str) : str;
    if (text.isEmpty())
        return;
    // The cursor is followed character by character through the inserted text, so the new reader
    // starts right behind it and successive insertions line up.
    const TPersaTextPos cursor = CursorPos();
    FCode->insert(int(cursor.Offset), text);
    TPersaTextPos after = cursor;
    for (QChar ch : text)
        PersaUpdateTextPos(after, ch);
    ShiftModel(cursor.Offset, text.size());
    RefreshReader(after);
}

void TPersaCodeModifier::InsertNewLine(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += FLineBreak;
    InsertText(text);
}

void TPersaCodeModifier::InsertNewLine(const TPersaTextPos& indentPos)
{
    const int column = indentPos.Column;
    InsertText(FLineBreak + (column >= 1 && column <= 80 ? QString(column - 1, u' ') : QString()));
}

void TPersaCodeModifier::InsertObjectText(TPersaCodeObject* object, int indentLevel)
{
    RefuseReplaced({object});
    if (!object)
        return;
    const TPersaTextPos cursor = CursorPos();
    // Writing gives the object and its children their new positions; a
    // write that fails puts the old ones back, the text being untouched.
    struct TPlace {
        TPersaCodeObject* object;
        TPersaTextPos start, end;
    };
    std::vector<TPlace> places;
    CollectPositions(object, [&places](TPersaCodeObject* item) {
        places.push_back({item, item->StartPos(), item->EndPos()});
    });
    QString text;
    try {
        TPersaCodeWriter writer{QString()};
        // The object gets its positions as they will be in the final text, so counting has to
        // start at the cursor and not at 0.
        writer.SetOrigin(cursor);
        for (int i = 0; i < indentLevel; ++i)
            writer.Indent();
        object->Write(writer);
        text = static_cast<TStringStream*>(writer.Stream())->DataString();
    } catch (...) {
        for (const TPlace& place : places) {
            place.object->SetStartPos(place.start);
            place.object->SetEndPos(place.end);
        }
        throw;
    }
    if (FLineBreak == QStringLiteral("\n") && text.contains(u'\r')) {
        // The writer ends lines in CR LF; this text ends them in line feeds.
        // The carriage returns go and the object's offsets close up.
        std::vector<int64_t> removed;
        QString plain;
        for (int i = 0; i < text.size(); ++i) {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                removed.push_back(cursor.Offset + i);
                continue;
            }
            plain += text[i];
        }
        // With the cursor at 100, "a;\r\nb;" loses the carriage return at 102: the "b" written at
        // 104 closes up to 103, while an end at 102 stays. Lines and columns follow in the recount
        // that InsertText brings about.
        auto closeUp = [&removed](TPersaTextPos pos) {
            pos.Offset -= std::lower_bound(removed.begin(), removed.end(), pos.Offset) - removed.begin();
            return pos;
        };
        CollectPositions(object, [&closeUp](TPersaCodeObject* item) {
            item->SetStartPos(closeUp(item->StartPos()));
            item->SetEndPos(closeUp(item->EndPos()));
        });
        text = plain;
    }
    // The object already holds its place in the text with the insertion done; without the lock
    // InsertText would shift it a second time.
    TObjectLock lock(object);
    InsertText(text);
}

// ---- Replacement and deletion -----------------------------------------------------------

void TPersaCodeModifier::ReplaceText(int len, const QString& str)
{
    // A negative len counts as 0, and one past the end is cut to what is left. With 0 this is a
    // plain insertion. The deletion brings the model up to date before the insertion shifts it
    // again.
    const TPersaTextPos cursor = CursorPos();
    const int64_t available = FCode->size() - cursor.Offset;
    const int64_t count = std::clamp<int64_t>(len, 0, available);
    if (count > 0) {
        FCode->remove(int(cursor.Offset), int(count));
        ShiftModel(cursor.Offset, -count);
    }
    RefreshReader(PosAt(cursor.Offset));
    InsertText(str);
}

void TPersaCodeModifier::DeleteText(int len)
{
    const TPersaTextPos cursor = CursorPos();
    const int64_t available = FCode->size() - cursor.Offset;
    const int64_t count = std::clamp<int64_t>(len, 0, available);
    if (count == 0)
        return;
    FCode->remove(int(cursor.Offset), int(count));
    ShiftModel(cursor.Offset, -count);
    RefreshReader(cursor);
}

void TPersaCodeModifier::DeleteTo(const TPersaTextPos& pos)
{
    const int64_t count = pos.Offset - CursorPos().Offset;
    if (count > 0)
        DeleteText(int(count));
}

void TPersaCodeModifier::DeleteFrom(const TPersaTextPos& pos)
{
    const int64_t count = CursorPos().Offset - pos.Offset;
    if (count <= 0)
        return;
    SetCursorPos(pos);
    DeleteText(int(count));
}

void TPersaCodeModifier::EraseObject(TPersaCodeObject* object)
{
    RefuseReplaced({object});
    if (!object || !object->IsFiled())
        return;
    // The object stays in the model and the cursor stands where its text began; ReplaceObjectText
    // writes at that spot.
    const TPersaTextPos end = object->EndPos();
    SetCursorPos(object->StartPos());
    DeleteTo(end);
}

void TPersaCodeModifier::DeleteObject(TPersaCodeObject* object)
{
    RefuseReplaced({object});
    if (!object)
        return;
    // The text goes first, while the object can still tell where it stands. An object without a
    // place is deleted from the model alone; the caller's pointer is dead in both cases.
    EraseObject(object);
    delete object;
}

void TPersaCodeModifier::ReplaceObjectText(TPersaCodeObject* object)
{
    RefuseReplaced({object});
    if (!object || !object->IsFiled())
        return;
    EraseObject(object);
    InsertObjectText(object, 0);
}

void TPersaCodeModifier::CloseGap()
{
    const int64_t cursor = CursorPos().Offset;
    int64_t start = cursor;
    // Removes the cursor's line if it holds nothing but white space. In "a\n  \nb" with the cursor
    // at 4, start goes back to 2 and end on to 5, which leaves "a\nb".
    while (start > 0 && FCode->at(int(start - 1)) != u'\n') {
        if (!IsSpaceChar(FCode->at(int(start - 1))))
            return;
        --start;
    }
    // The first line has no line break before it to take along.
    if (start == 0)
        return;
    // A blank last line stays, because no line break follows it.
    int64_t end = cursor;
    while (end < FCode->size() && IsBlank(FCode->at(int(end))))
        ++end;
    if (end < FCode->size() && FCode->at(int(end)) == u'\r' && end + 1 < FCode->size()
        && FCode->at(int(end + 1)) == u'\n')
        end += 2;
    else if (end < FCode->size() && FCode->at(int(end)) == u'\n')
        end += 1;
    else
        return;
    SetCursorPos(PosAt(start));
    DeleteText(int(end - start));
}
