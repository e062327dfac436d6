/*
 * Keeps translations in client data sets stored as XML files, with a lock file beside each that
 * marks the session changing it. A common base does the opening, locking and saving and offers
 * hooks for a statistics header; one descendant holds the translated texts with their status, the
 * other a list of class properties. Opening loads the file or creates an empty set, the first
 * change takes the lock, and saving refreshes the derived columns, writes the file and gives the
 * lock back. The message lookup goes through an adapter that works on the current row, so a find
 * must precede an update.
 */
#include "CDSTranslator.h"

#include "DateTime.h"
#include "ErrorHook.h"
#include "DateUtils.h"
#include "FileUtils.h"
#include "Format.h"
#include "Numbers.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"

#include <QFile>

namespace {

// Together the two markers form an XML comment, so a parser skips the statistics between them.
const QString StatOpenMarker = QStringLiteral("<!--stat:");
const QString StatCloseMarker = QStringLiteral(":stat-->");
const QString CrLf = QStringLiteral("\r\n");
// The header is read from this many lines at the top of a file.
constexpr int StatisticsHeaderLines = 21;
// Width of the one-line views of the memo fields.
constexpr int ShortStringWidth = 250;

// Cuts first and trims afterwards, so the result can be shorter than the limit: a long text with
// ten leading blanks keeps at most 240 characters.
QString ShortString(const QString& text)
{
    return Trim(LeftWholeChars(text, ShortStringWidth));
}

// The text of the file as lines, each ended by CR LF.
QString JoinLines(const QString& text)
{
    // The string list takes the text apart whatever its line ends are, which lets the loop put a
    // uniform CR LF back.
    TStringList lines;
    lines.SetText(text);
    QString joined;
    // Leaves room for one more character per line, the CR that joins a bare LF.
    joined.reserve(text.size() + lines.Count());
    for (int i = 0; i < lines.Count(); ++i)
        joined += lines.Strings(i) + CrLf;
    return joined;
}

// Gives the one-character form held in the Status column; TrxStatusOfChar turns it back.
QString StatusText(TAppTrxStatus status)
{
    return QString(TrxStatusChar(status));
}

// The unit translation file of the message lookup on a TCDSTranslator.
class TCDSUnitTranslationFile : public TUnitTranslationFile
{
public:
    explicit TCDSUnitTranslationFile(std::unique_ptr<TCDSTranslator> translator)
        : FTranslator(std::move(translator))
    {
    }

    // On success the data set stays on the row found, and UpdateMessageRow relies on that. A
    // column the file lacks reads as empty or false, and a failed search leaves the row argument
    // untouched.
    bool FindMessageRow(const QString& messageId, TTrxMessageRow& row) override
    {
        TCDSTranslator& t = *FTranslator;
        // FindKey compares its values with the active index, so the index over component and
        // property name must be chosen first. Messages share one component name and use their id
        // as the property name.
        t.SetIndexName(QStringLiteral("PK"));
        if (!t.FindKey({QString::fromLatin1(TrxMessageComponentName), messageId}))
            return false;
        row.OriginalValue = t.OrigValueField() ? t.OrigValueField()->AsString() : QString();
        row.Translation = t.TrxField() ? t.TrxField()->AsString() : QString();
        const QString status = t.StatusField() ? t.StatusField()->AsString() : QString();
        row.Status = status.isEmpty() ? QChar() : status.at(0);
        row.Deleted = t.DeletedField() && t.DeletedField()->AsBoolean();
        return true;
    }

    // Works on the current record and compares before writing, so an unchanged row causes no edit,
    // and with it no lock and no change log entry.
    void UpdateMessageRow(const TTrxMessageRow& row) override
    {
        TTrxMessageRow current;
        current.OriginalValue = FTranslator->OrigValueField() ? FTranslator->OrigValueField()->AsString() : QString();
        current.Translation = FTranslator->TrxField() ? FTranslator->TrxField()->AsString() : QString();
        current.Deleted = FTranslator->DeletedField() && FTranslator->DeletedField()->AsBoolean();
        // Without a Deleted column the call is made in any case, so that SetDeleted raises the
        // error naming the missing field.
        if (row.Deleted != current.Deleted || !FTranslator->DeletedField())
            FTranslator->SetDeleted(row.Deleted, std::nullopt);
        const TAppTrxStatus status = TrxStatusOfChar(QString(row.Status));
        // An empty optional means that the text did not change, which SetRecordValues treats
        // differently from a change to an empty text.
        std::optional<QString> original, translation;
        if (row.OriginalValue != current.OriginalValue)
            original = row.OriginalValue;
        if (row.Translation != current.Translation)
            translation = row.Translation;
        if (original || translation || status != FTranslator->RecordStatus())
            FTranslator->SetRecordValues(status, original, translation);
    }

    // A failure on the way cancels the insert, so no half-filled row is left pending in the data
    // set.
    void AppendMessageRow(const QString& messageId, const TTrxMessageRow& row) override
    {
        TCDSTranslator& t = *FTranslator;
        t.Append();
        try {
            t.FieldByName(QStringLiteral("Type"))->SetAsString(QString::fromLatin1(TrxMessageRecordType));
            t.FieldByName(QStringLiteral("ComponentName"))->SetAsString(QString::fromLatin1(TrxMessageComponentName));
            t.FieldByName(QStringLiteral("PropertyName"))->SetAsString(messageId);
            t.FieldByName(QStringLiteral("OriginalValue"))->SetAsString(row.OriginalValue);
            t.FieldByName(QStringLiteral("Translation"))->SetAsString(row.Translation);
            // Must come after Translation, because setting that field makes TranslationChange
            // write a status of its own, which this line replaces.
            t.FieldByName(QStringLiteral("Status"))->SetAsString(QString(row.Status));
            t.FieldByName(QStringLiteral("Deleted"))->SetAsBoolean(row.Deleted);
            t.Post();
        } catch (...) {
            t.Cancel();
            throw;
        }
    }

private:
    std::unique_ptr<TCDSTranslator> FTranslator;
};

} // namespace

// The result can be one unit shorter than asked: with a surrogate pair at positions 249 and 250, a
// width of 250 gives 249 units.
QString LeftWholeChars(const QString& text, int width)
{
    if (text.size() <= width)
        return text;
    // A cut between the two halves of a character would leave half of it,
    // which no file can store.
    if (width > 0 && text.at(width - 1).isHighSurrogate() && text.at(width).isLowSurrogate())
        --width;
    return text.left(width);
}

// The position in TrxStatusChars is the enum value, so the array and the enum must keep the same
// order. Empty text, longer text and an unlisted character all give TrxStatusUnknown.
TAppTrxStatus TrxStatusOfChar(const QString& statusText)
{
    if (statusText.size() == 1)
        for (int i = 0; i < int(std::size(TrxStatusChars)); ++i)
            if (statusText.at(0) == QChar(TrxStatusChars[i]))
                return TAppTrxStatus(i);
    return TrxStatusUnknown;
}

// ---------------------------------------------------------------------------
// ETranslatorLockException

ETranslatorLockException::ETranslatorLockException(const QString& lockFileName, const QString& message)
    : EMultiLanguageException(message), FLockFileName(lockFileName)
{
}

ETranslatorLockException ETranslatorLockException::CreateLckFmt(const QString& lockFileName, const QString& msg,
                                                                std::initializer_list<TVarRec> args)
{
    return ETranslatorLockException(lockFileName, Format(msg, args));
}

// ---------------------------------------------------------------------------
// TTrxMemoField

const TClassInfo& TTrxMemoField::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TTrxMemoField"), &TMemoField::ClassInfo(),
                                 [] { return static_cast<TObject*>(new TTrxMemoField); });
    return info;
}

// Only the display form is shortened; editing gets the full text. Line breaks become bars so the
// memo fits one grid line, and a cut text ends in three dots that come on top of the 250
// characters.
void TTrxMemoField::GetText(QString& text, bool displayText) const
{
    if (!displayText) {
        TMemoField::GetText(text, displayText);
        return;
    }
    text = AsString().replace(CrLf, QStringLiteral(" | "));
    if (text.size() > ShortStringWidth)
        text = LeftWholeChars(text, ShortStringWidth) + QStringLiteral("...");
}

// ---------------------------------------------------------------------------
// TTrxClientDataSet

const TClassInfo& TTrxClientDataSet::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TTrxClientDataSet"), &TClientDataSet::ClassInfo(),
                                 [] { return static_cast<TObject*>(new TTrxClientDataSet); });
    return info;
}

TTrxClientDataSet::TTrxClientDataSet(TComponent* owner) : TClientDataSet(owner) {}

// Catches a lock still held at this point; after an earlier close the call does nothing.
TTrxClientDataSet::~TTrxClientDataSet()
{
    ReleaseLock();
}

// Worked out anew on each call, so the file name has to stay the same between taking the lock and
// releasing it. For items.xml the lock is items.lck.
QString TTrxClientDataSet::LockFileName() const
{
    return ChangeFileExt(FTrxFileName, QStringLiteral(".lck"));
}

// The base keeps no statistics. This hook and the next one are called on reading the header and on
// saving, and a descendant that counts its rows overrides both.
void TTrxClientDataSet::LoadStatistics(const QString&) {}

void TTrxClientDataSet::StoreStatistics(QString&) {}

// A missing file is no error: an empty set is created from the field definitions, and nothing
// reaches the disk until a save.
void TTrxClientDataSet::OpenCDS()
{
    if (FTrxFileName.isEmpty())
        throw EMultiLanguageException(QStringLiteral("Translator Error! FileName property not assigned."));
    if (FileExists(FTrxFileName)) {
        SetIndexFieldNames(QString());
        LoadFromFile(FTrxFileName);
    } else {
        if (Active())
            Close();
        CreateDataSet();
    }
    // With the log off, edits go straight into the data and don't raise ChangeCount, so writing
    // them takes a forced save. Update mode keeps the log.
    if (!UpdateMode)
        SetLogChanges(false);
}

// The lock is given back on each way out: after writing, when there was nothing to write, and on
// an error before it is passed on.
void TTrxClientDataSet::SaveReformatXMLUTF8(bool force)
{
    try {
        if (!FTrxFileName.isEmpty() && (force || ChangeCount() > 0)) {
            // Posts an edit still in progress, so that its values are part of what is written.
            if (Active())
                CheckBrowseMode();
            // Folds the log into the data, so the file holds the final rows without a list of
            // pending changes.
            MergeChangeLog();
            const QString folder = ExtractFileDir(FTrxFileName);
            if (!folder.isEmpty() && !ForceDirectories(folder))
                throw EMultiLanguageException(
                    Format(QStringLiteral("Translation Error! Cannot create directory %s"), {folder}));
            // The packet is re-formatted in memory and written once, so a
            // failure leaves the old file as it was.
            QString text = JoinLines(QString::fromUtf8(SaveToBytes(TDataPacketFormat::dfXMLUTF8)));
            // The packet comes with its tags run together; the break between them gives each row a
            // line of its own.
            text.replace(QStringLiteral("><"), QStringLiteral(">\r\n<"));
            // The rows are already in the text, so the hook may move the cursor and drop the
            // filter without altering what is written.
            StoreStatistics(text);
            SaveBytesToFile(FTrxFileName, text.toUtf8());
        }
    } catch (...) {
        ReleaseLock();
        throw;
    }
    ReleaseLock();
}

// Edits that were not saved are lost and the lock is given up by closing. The statistics are read
// from the header, so they show the state at the last save.
void TTrxClientDataSet::ReloadData()
{
    Close();
    ReadStatisticsHeader();
    OpenCDS();
}

// With the changes undone there is nothing left to protect, so other sessions may edit again.
void TTrxClientDataSet::CancelUpdates()
{
    TClientDataSet::CancelUpdates();
    ReleaseLock();
}

void TTrxClientDataSet::CloseCursor()
{
    ReleaseLock();
    // The platform's save on close never runs: its own FileName stays empty.
    TClientDataSet::CloseCursor();
}

// The lock comes first: if another session holds it, TakeLock raises and the row never enters edit
// mode. Deleting follows the same order.
void TTrxClientDataSet::InternalEdit()
{
    TakeLock();
    TClientDataSet::InternalEdit();
}

void TTrxClientDataSet::InternalDelete()
{
    TakeLock();
    TClientDataSet::InternalDelete();
}

void TTrxClientDataSet::DoBeforeInsert()
{
    // Taken before the insert touches the record buffers, so a refused lock
    // leaves the data set as it was.
    TakeLock();
    TClientDataSet::DoBeforeInsert();
}

// Called before each change, but only the first one creates the file; later calls return at once.
// Without a session user name no locking takes place.
void TTrxClientDataSet::TakeLock()
{
    if (FLockedFile || FSessionUserName.isEmpty())
        return;
    const QString lockName = LockFileName();
    // The folder may not exist yet, since a new data set creates it only when it is saved and the
    // lock is needed earlier.
    ForceDirectories(ExtractFileDir(lockName));
    QFile lock(lockName);
    // Exclusive creation: of two sessions racing for the lock only one can
    // create the file.
    if (!lock.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // A failed creation with no lock file present has another cause, such as missing rights,
        // and must not be reported as a lock held by somebody else.
        if (!QFile::exists(lockName))
            throw EFCreateError(Format(QStringLiteral("Cannot create file \"%s\". %s"), {lockName, lock.errorString()}));
        // The first line of the lock file names the holder and the time. If it can't be read, the
        // message goes out without it.
        QString firstLine;
        QFile held(lockName);
        if (held.open(QIODevice::ReadOnly)) {
            TStringList lines;
            lines.SetText(QString::fromUtf8(held.readAll()));
            if (lines.Count() > 0)
                firstLine = lines.Strings(0);
        }
        throw ETranslatorLockException(
            lockName,
            Format(QStringLiteral("Lock error: file \"%s\" already in use by another session!"), {FTrxFileName}) + CrLf
                + firstLine);
    }
    const QString text = Format(QStringLiteral("User: %s; Date: %s"),
                                {FSessionUserName, FormatDateTime(QStringLiteral("dd/mm/yyyy hh:mm:ss"), Now())});
    const QByteArray bytes = text.toUtf8();
    // A partly written lock is removed again; left behind, it would keep every session out
    // although none holds it.
    if (lock.write(bytes) != bytes.size() || !lock.flush()) {
        const QString error = lock.errorString();
        lock.close();
        lock.remove();
        throw EInOutError(Format(QStringLiteral("Cannot write file \"%s\". %s"), {lockName, error}));
    }
    lock.close();
    // Set only once the file is complete, so ReleaseLock deletes no lock that belongs to another
    // session.
    FLockedFile = true;
}

// Meant for destructors, where an escaping exception would end the program, so errors are reported
// instead of passed on.
void TTrxClientDataSet::CloseForDestruction() noexcept
{
    try {
        Close();
    } catch (const Exception& e) {
        ReportUnhandledError(e);
    } catch (const std::exception& e) {
        ReportUnhandledError(Exception(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        ReportUnhandledError(Exception(Format(QStringLiteral("Unknown error while closing \"%s\""), {FTrxFileName})));
    }
}

void TTrxClientDataSet::ReleaseLock()
{
    if (!FLockedFile)
        return;
    const QString lockName = LockFileName();
    // The file may have been removed from outside in the meantime; the flag is reset in that case
    // too.
    if (FileExists(lockName))
        DeleteFile(lockName);
    FLockedFile = false;
}

// Gets the counts without opening the data set. Only the top lines go to the hook, so a header
// that ends further down would be read in part.
void TTrxClientDataSet::ReadStatisticsHeader()
{
    const QByteArray bytes = LoadBytesFromFile(FTrxFileName);
    TStringList lines;
    lines.SetText(QString::fromUtf8(bytes));
    QString head;
    for (int i = 0; i < lines.Count() && i < StatisticsHeaderLines; ++i)
        head += lines.Strings(i) + CrLf;
    LoadStatistics(head);
}

// The header goes right behind the two characters that end the XML declaration, because nothing
// may stand before it. A text without a declaration is left as it is, with no statistics.
void TTrxClientDataSet::InsertStatisticsHeader(QString& text, const QStringList& lines)
{
    const int declarationEnd = text.indexOf(QStringLiteral("?>"));
    if (declarationEnd < 0)
        return;
    QString header = CrLf + StatOpenMarker;
    for (const QString& line : lines)
        header += line + CrLf;
    header += StatCloseMarker;
    text.insert(declarationEnd + 2, header);
}

QStringList TTrxClientDataSet::StatisticsLines(const QString& text)
{
    const int start = text.indexOf(StatOpenMarker);
    if (start < 0)
        return {};
    const int from = start + StatOpenMarker.size();
    // The text may have been cut after the header lines, so without a closing marker everything up
    // to its end counts.
    int end = text.indexOf(StatCloseMarker, from);
    if (end < 0)
        end = text.size();
    TStringList lines;
    lines.SetText(text.mid(from, end - from));
    QStringList result;
    for (int i = 0; i < lines.Count(); ++i)
        result << lines.Strings(i);
    return result;
}

// Splits at the first equals sign and takes the first line whose name matches exactly: from #=12
// the name # gives 12. An unknown name gives an empty text.
QString TTrxClientDataSet::StatisticsText(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        const int separator = line.indexOf(u'=');
        if (separator >= 0 && line.left(separator) == name)
            return line.mid(separator + 1);
    }
    return QString();
}

// A count missing from the header is taken as zero, so files without statistics can be read too.
int TTrxClientDataSet::StatisticsValue(const QStringList& lines, const QString& name)
{
    const QString value = StatisticsText(lines, name);
    return value.isEmpty() ? 0 : StrToInt(value);
}

// Passes the field through, so callers can use the result at once. A missing column turns into an
// error with its name and the file, not a null pointer.
TField* TTrxClientDataSet::RequireField(TField* field, const char* name) const
{
    if (!field)
        throw EMultiLanguageException(Format(QStringLiteral("Translator Error! Field \"%s\" missing in file \"%s\"."),
                                             {QString::fromLatin1(name), FTrxFileName}));
    return field;
}

bool TTrxClientDataSet::Editing() const
{
    return State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert;
}

// The bookmarks are collected before the first visit, because a visit may change the value the
// filter tests. The row would then drop out of view, and a plain walk with Next could skip its
// neighbour.
void TTrxClientDataSet::ForEachShownRow(const std::function<void()>& visit)
{
    const TBookmark position = Bookmark();
    DisableControls();
    std::vector<TBookmark> rows;
    for (First(); !Eof(); Next())
        rows.push_back(Bookmark());
    // The starting row may be hidden or gone after the visits, in which case its bookmark fails
    // and the first row is shown.
    auto restore = [&] {
        try {
            if (position.isEmpty())
                First();
            else
                GotoBookmark(position);
        } catch (const Exception&) {
            First();
        }
        EnableControls();
    };
    try {
        for (const TBookmark& row : rows) {
            GotoBookmark(row);
            visit();
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// ---------------------------------------------------------------------------
// TCDSTranslator

const TClassInfo& TCDSTranslator::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TCDSTranslator"), &TTrxClientDataSet::ClassInfo(),
                                 [] { return static_cast<TObject*>(new TCDSTranslator); });
    return info;
}

// These definitions shape a newly created set. OriginalStr and TranslationStr hold shortened
// copies of the two memos and share the width constant with ShortString, so a copy fits its
// column.
TCDSTranslator::TCDSTranslator(TComponent* owner) : TTrxClientDataSet(owner)
{
    using enum TFieldType;
    TFieldDefs& defs = FieldDefs();
    defs.Add(QStringLiteral("Type"), ftString, 2, true);
    defs.Add(QStringLiteral("ComponentName"), ftString, 100, true);
    defs.Add(QStringLiteral("PropertyName"), ftString, 100, true);
    defs.Add(QStringLiteral("OriginalValue"), ftMemo, 0, true);
    defs.Add(QStringLiteral("Translation"), ftMemo, 0, false);
    defs.Add(QStringLiteral("Status"), ftString, 1, true);
    defs.Add(QStringLiteral("Deleted"), ftBoolean, 0, true);
    defs.Add(QStringLiteral("ClassName"), ftString, 50, false);
    defs.Add(QStringLiteral("OriginalStr"), ftString, ShortStringWidth, false);
    defs.Add(QStringLiteral("TranslationStr"), ftString, ShortStringWidth, false);
}

// Only sets the language and the file name; the caller still has to open it. With a null owner the
// caller also has to free it.
TCDSTranslator* TCDSTranslator::CreateCDSTranslator(TComponent* owner, const QString& fileName,
                                                    TAppLanguage language)
{
    auto* translator = new TCDSTranslator(owner);
    translator->FTranslateLang = language;
    translator->SetFileName(fileName);
    return translator;
}

TCDSTranslator::~TCDSTranslator()
{
    // The fields' change handlers refer to this object: close while it exists.
    CloseForDestruction();
}

// Memo columns get the field class that shows its text on a single line; other types keep the
// default.
TFieldClass TCDSTranslator::GetFieldClass(TFieldType type) const
{
    switch (type) {
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftWideMemo: return &TTrxMemoField::ClassInfo();
    default: return TTrxClientDataSet::GetFieldClass(type);
    }
}

void TCDSTranslator::CreateFields()
{
    TTrxClientDataSet::CreateFields();
    BindTrxFields();
}

// The pointers are cleared before the fields go, so code running during the close finds null and
// not a freed field.
void TCDSTranslator::DestroyFields()
{
    FTypeField = FCompNameField = FPropNameField = FOrigValueField = FTrxField = nullptr;
    FStatusField = FDeletedField = FClassNameField = FOrigStrField = FTrxStrField = nullptr;
    TTrxClientDataSet::DestroyFields();
}

// FindField gives null for a missing column, so such a file still opens, and the error comes only
// when a method requires that field.
void TCDSTranslator::BindTrxFields()
{
    FTypeField = FindField(QStringLiteral("Type"));
    FCompNameField = FindField(QStringLiteral("ComponentName"));
    FPropNameField = FindField(QStringLiteral("PropertyName"));
    FOrigValueField = FindField(QStringLiteral("OriginalValue"));
    FTrxField = FindField(QStringLiteral("Translation"));
    FStatusField = FindField(QStringLiteral("Status"));
    FDeletedField = FindField(QStringLiteral("Deleted"));
    FClassNameField = FindField(QStringLiteral("ClassName"));
    FOrigStrField = FindField(QStringLiteral("OriginalStr"));
    FTrxStrField = FindField(QStringLiteral("TranslationStr"));
    for (TField* hidden : {FOrigStrField, FTrxStrField, FStatusField, FTypeField})
        if (hidden)
            hidden->SetVisible(false);
    if (FTrxField)
        FTrxField->OnChange = [this](TField* sender) { TranslationChange(sender); };
}

// Runs on each change of the translation, by a user or by code, so whoever wants another status
// must set it after the text.
void TCDSTranslator::TranslationChange(TField* sender)
{
    if (FStatusField)
        FStatusField->SetAsString(
            StatusText(sender->AsString().isEmpty() ? TAppTrxStatus::tsDaTradurre : TAppTrxStatus::tsTradotto));
}

// The row is in edit or insert state here, so the short copies are written into the running edit
// and no second post is started.
void TCDSTranslator::DoBeforePost()
{
    SyncShortStrings();
    TTrxClientDataSet::DoBeforePost();
}

// The index is added after each open. It allows one row per pair of component and property name,
// and the searches by key depend on it.
void TCDSTranslator::OpenCDS()
{
    TTrxClientDataSet::OpenCDS();
    AddIndex(QStringLiteral("PK"), QStringLiteral("ComponentName;PropertyName"),
             {TIndexOption::ixPrimary, TIndexOption::ixUnique});
    SetIndexName(QStringLiteral("PK"));
    First();
}

// The preparation needs an open set, but the base save is called either way. Stopping the controls
// spares bound views a redraw per row.
void TCDSTranslator::SaveReformatXMLUTF8(bool force)
{
    if (Active()) {
        CheckBrowseMode();
        // Every row is written, so every row is brought up to date, also
        // those the filter hides (the statistics switch the filter off too).
        SetFiltered(false);
        DisableControls();
        try {
            for (First(); !Eof(); Next())
                SyncShortStrings();
            // In update mode the rows still marked as deleted were not found again since
            // MarkAllDeleted, and they leave the file here.
            if (UpdateMode) {
                TField* deleted = RequireField(FDeletedField, "Deleted");
                First();
                while (!Eof()) {
                    // Delete moves the cursor on to the following row by itself; a Next after it
                    // would pass over one.
                    if (deleted->AsBoolean())
                        Delete();
                    else
                        Next();
                }
            }
            First();
        } catch (...) {
            // The base method, with its own release of the lock, has not been reached yet, so the
            // lock is given up here.
            EnableControls();
            ReleaseLock();
            throw;
        }
        EnableControls();
    }
    TTrxClientDataSet::SaveReformatXMLUTF8(force);
}

void TCDSTranslator::SyncShortStrings()
{
    TField* origStr = RequireField(FOrigStrField, "OriginalStr");
    TField* trxStr = RequireField(FTrxStrField, "TranslationStr");
    const QString original = ShortString(RequireField(FOrigValueField, "OriginalValue")->AsString());
    const QString translation = ShortString(RequireField(FTrxField, "Translation")->AsString());
    // Equal copies end the call without an edit. This also stops the recursion: the Post below
    // calls DoBeforePost, which comes back here and finds nothing to do.
    if (origStr->AsString() == original && trxStr->AsString() == translation)
        return;
    // Begins and posts an edit only if none is running, so a caller's open edit stays open.
    const bool started = !Editing();
    if (started)
        Edit();
    origStr->SetAsString(original);
    trxStr->SetAsString(translation);
    if (started)
        Post();
}

void TCDSTranslator::LoadStatistics(const QString& text)
{
    const QStringList lines = StatisticsLines(text);
    FTotMessages = StatisticsValue(lines, QStringLiteral("#"));
    FMsgTranslated = StatisticsValue(lines, QStringLiteral("*"));
    FMsgAutoTranslated = StatisticsValue(lines, QStringLiteral("@"));
    FMsgToVerify = StatisticsValue(lines, QStringLiteral("?"));
    FMsgToIgnore = StatisticsValue(lines, QStringLiteral("0"));
}

// Counts every row, hidden ones included, since the whole set is written. Rows in a status without
// a counter appear only in the total, so the four counts may add up to less than it.
void TCDSTranslator::StoreStatistics(QString& text)
{
    SetFiltered(false);
    FTotMessages = 0;
    FMsgTranslated = FMsgAutoTranslated = FMsgToVerify = FMsgToIgnore = 0;
    if (Active()) {
        FTotMessages = RecordCount();
        for (First(); !Eof(); Next()) {
            switch (RecordStatus()) {
            case TAppTrxStatus::tsDaVerificare: ++FMsgToVerify; break;
            case TAppTrxStatus::tsTradotto: ++FMsgTranslated; break;
            case TAppTrxStatus::tsAutoTradotto: ++FMsgAutoTranslated; break;
            case TAppTrxStatus::tsDaIgnorare: ++FMsgToIgnore; break;
            default: break;
            }
        }
        First();
    }
    InsertStatisticsHeader(text, {QStringLiteral("#=%1").arg(FTotMessages),
                                  QStringLiteral("*=%1").arg(FMsgTranslated),
                                  QStringLiteral("@=%1").arg(FMsgAutoTranslated),
                                  QStringLiteral("?=%1").arg(FMsgToVerify),
                                  QStringLiteral("0=%1").arg(FMsgToIgnore)});
}

// An open set keeps the counts it has; only a closed one takes them from the file.
void TCDSTranslator::ReadStatistics()
{
    if (!Active())
        ReadStatisticsHeader();
}

// Without messages or translations the result is 0, which also avoids dividing by zero. If
// TotMsgTranslated gives 45 of 60 messages, the result is 75.
double TCDSTranslator::PercTranslated() const
{
    if (TotMsgTranslated() == 0 || FTotMessages == 0)
        return 0;
    return TotMsgTranslated() * 100.0 / FTotMessages;
}

void TCDSTranslator::IgnoreAllUntranslated(bool saveData)
{
    ReplaceStatus(TAppTrxStatus::tsDaTradurre, TAppTrxStatus::tsDaIgnorare, saveData);
}

// This is no exact undo of the method above: each shown row with the status tsDaIgnorare changes,
// however it came by it.
void TCDSTranslator::UntranslateAllIgnored(bool saveData)
{
    ReplaceStatus(TAppTrxStatus::tsDaIgnorare, TAppTrxStatus::tsDaTradurre, saveData);
}

// Only rows that pass the current filter are changed. The change log is off during the run and is
// switched on again even after an error.
void TCDSTranslator::ReplaceStatus(TAppTrxStatus fromStatus, TAppTrxStatus toStatus, bool saveData)
{
    SetLogChanges(false);
    try {
        ForEachShownRow([&] {
            if (RecordStatus() == fromStatus)
                SetRecordStatus(toStatus);
        });
    } catch (...) {
        SetLogChanges(true);
        throw;
    }
    SetLogChanges(true);
    // The save is forced because the changes were made with the log off and don't count as
    // pending.
    if (saveData)
        SaveReformatXMLUTF8(true);
}

TAppTrxStatus TCDSTranslator::RecordStatus() const
{
    return TrxStatusOfChar(FStatusField ? FStatusField->AsString() : QString());
}

// Without a new translation the status decides: tsTradotto fills an empty translation with the
// original text, and tsDaTradurre clears one that is there. A translation passed in is stored as
// given.
void TCDSTranslator::SetRecordValues(TAppTrxStatus status, const std::optional<QString>& original,
                                     const std::optional<QString>& translation)
{
    TField* trx = RequireField(FTrxField, "Translation");
    TField* orig = RequireField(FOrigValueField, "OriginalValue");
    TField* statusField = RequireField(FStatusField, "Status");
    const bool started = !Editing();
    if (started)
        Edit();
    try {
        if (original)
            orig->SetAsString(*original);
        if (translation)
            trx->SetAsString(*translation);
        else if (status == TAppTrxStatus::tsTradotto && trx->AsString().isEmpty())
            trx->SetAsString(orig->AsString());
        else if (status == TAppTrxStatus::tsDaTradurre && !trx->AsString().isEmpty())
            trx->Clear();
        // Written last on purpose. Storing a text has just made TranslationChange set tsTradotto
        // or tsDaTradurre, and this puts the requested status in its place.
        statusField->SetAsString(StatusText(status));
        if (started)
            Post();
    } catch (...) {
        // Cancels only an edit begun here; one opened by the caller remains the caller's to
        // finish.
        if (started)
            Cancel();
        throw;
    }
}

// Returns without an edit if nothing would change. A null Deleted value counts as a change even
// for false, so the required column gets filled. The class name is compared and written only when
// one is passed.
void TCDSTranslator::SetDeleted(bool deleted, const std::optional<QString>& className)
{
    TField* deletedField = RequireField(FDeletedField, "Deleted");
    TField* classField = className ? RequireField(FClassNameField, "ClassName") : FClassNameField;
    if ((!className || *className == classField->AsString()) && !deletedField->IsNull()
        && deletedField->AsBoolean() == deleted)
        return;
    const bool started = !Editing();
    if (started)
        Edit();
    try {
        if (className)
            classField->SetAsString(*className);
        deletedField->SetAsBoolean(deleted);
        if (started)
            Post();
    } catch (...) {
        if (started)
            Cancel();
        throw;
    }
}

// The start of an update run: all rows are marked, those met again are unmarked through
// SetDeleted, and the save removes the rest. Outside update mode it only goes to the first row.
void TCDSTranslator::MarkAllDeleted()
{
    First();
    if (!UpdateMode)
        return;
    for (; !Eof(); Next())
        SetDeleted(true, std::nullopt);
}

// Moves the current record to the match. True means that the row exists, though its text may be
// empty; trailing blanks are cut off.
bool TCDSTranslator::FindTranslation(const QString& componentName, const QString& propertyName, QString& text)
{
    // Choosing the index sorts the rows again: only when another one is active.
    if (IndexName() != QLatin1String("PK"))
        SetIndexName(QStringLiteral("PK"));
    if (FindKey({componentName, propertyName})) {
        text = TrimRight(RequireField(FTrxField, "Translation")->AsString());
        return true;
    }
    text.clear();
    return false;
}

// Builds one condition per chosen status, such as Status='*', and joins several with or. An empty
// set turns filtering off, and asking for the active filter again does nothing.
void TCDSTranslator::SetActiveFilter(const TTrxStatusSet& filter)
{
    if (filter == FActiveFilter)
        return;
    if (!filter.IsEmpty()) {
        QStringList conditions;
        for (int i = 0; i < int(std::size(TrxStatusChars)); ++i)
            if (filter.Contains(TAppTrxStatus(i)))
                conditions << QStringLiteral("Status='") + QChar(TrxStatusChars[i]) + u'\'';
        // The status characters are matched exactly: "*" (translated) would
        // otherwise read as a pattern that matches every row.
        TFilterOptions options = FilterOptions();
        options.Include(TFilterOption::foNoPartialCompare);
        SetFilterOptions(options);
        SetFilterText(conditions.join(QStringLiteral(" or ")));
        SetFiltered(true);
    } else {
        SetFiltered(false);
    }
    FActiveFilter = filter;
}

// Finds no value for any object or property, and its counterpart below ignores what it is given.
bool TCDSTranslator::GetPropValue(TObject*, const QString&, QString& value)
{
    value.clear();
    return false;
}

void TCDSTranslator::SetPropValue(TObject*, const QString&, const QString&) {}

// ---------------------------------------------------------------------------
// TCDSTrxPropList

const TClassInfo& TCDSTrxPropList::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TCDSTrxPropList"), &TTrxClientDataSet::ClassInfo(),
                                 [] { return static_cast<TObject*>(new TCDSTrxPropList); });
    return info;
}

TCDSTrxPropList::TCDSTrxPropList(TComponent* owner) : TTrxClientDataSet(owner)
{
    FieldDefs().Add(QStringLiteral("ComponentClassName"), TFieldType::ftString, 50, true);
    FieldDefs().Add(QStringLiteral("PropertyName"), TFieldType::ftString, 50, true);
    FieldDefs().Add(QStringLiteral("PropertyTrxKind"), TFieldType::ftInteger, 0, true);
}

// Closed here, while the object is still a TCDSTrxPropList, so that its own DoAfterClose runs; in
// the base destructor it no longer would.
TCDSTrxPropList::~TCDSTrxPropList()
{
    CloseForDestruction();
}

// Each pair of component class and property name may occur once, and the index is active as soon
// as the set is open.
void TCDSTrxPropList::OpenCDS()
{
    TTrxClientDataSet::OpenCDS();
    AddIndex(QStringLiteral("PK"), QStringLiteral("ComponentClassName;PropertyName"),
             {TIndexOption::ixPrimary, TIndexOption::ixUnique});
    SetIndexName(QStringLiteral("PK"));
    First();
}

// All three columns are needed, and FieldByName raises for a missing one. The set is closed again
// in that case, before the inherited step announces it as open.
void TCDSTrxPropList::DoAfterOpen()
{
    try {
        FComponentClassNameField = FieldByName(QStringLiteral("ComponentClassName"));
        FPropertyNameField = FieldByName(QStringLiteral("PropertyName"));
        FFieldTrxKind = FieldByName(QStringLiteral("PropertyTrxKind"));
    } catch (...) {
        Close();
        throw;
    }
    TTrxClientDataSet::DoAfterOpen();
}

// The field objects don't outlast the open set, so the pointers to them are dropped.
void TCDSTrxPropList::DoAfterClose()
{
    FComponentClassNameField = FPropertyNameField = FFieldTrxKind = nullptr;
    TTrxClientDataSet::DoAfterClose();
}

// Keys are in upper case, so the spelling of a name doesn't matter for the cache. Failed searches
// are not stored, which lets a class registered later still be found.
const TClassInfo* TCDSTrxPropList::RegisteredClass(const QString& className)
{
    const QString key = className.toUpper();
    if (const auto it = FRegisteredClassList.constFind(key); it != FRegisteredClassList.constEnd())
        return it.value();
    const TClassInfo* found = FindClass(className);
    if (found)
        FRegisteredClassList.insert(key, found);
    return found;
}

// ---------------------------------------------------------------------------

std::unique_ptr<TUnitTranslationFile> OpenCDSUnitTranslationFile(const QString& fileName, TAppLanguage language)
{
    // It gets no owner, so the smart pointer alone frees it, also when opening fails; the adapter
    // then takes it over.
    std::unique_ptr<TCDSTranslator> translator(TCDSTranslator::CreateCDSTranslator(nullptr, fileName, language));
    translator->OpenCDS();
    return std::make_unique<TCDSUnitTranslationFile>(std::move(translator));
}

void RegisterCDSTranslatorClasses()
{
    // Names already known are passed over, so calling this more than once does no harm.
    for (const TClassInfo* info : {&TTrxMemoField::ClassInfo(), &TTrxClientDataSet::ClassInfo(),
                                   &TCDSTranslator::ClassInfo(), &TCDSTrxPropList::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
}
