/*
 * Keeps dictionaries of translated lines, one data set per kind of text and language, and
 * exchanges texts between them and a translation file. GetTrxRepository opens a dictionary on
 * first request and caches it until FreeTrxRepositories; the TCDSTranslator methods at the end
 * look texts up through GetTranslatedValue or feed them in through AddStrings. Both search the
 * "PK" index that OpenCDS creates, so a dictionary has to be opened through OpenCDS first. The
 * one-character Status field decides whether a lookup accepts a row, and DoBeforePost adjusts it
 * to the presence of a translation.
 */
#include "CDSTrxRepository.h"

#include "Format.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"

#include <array>
#include <memory>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// One slot per repository type and language; the cache owns them.
std::array<std::array<std::unique_ptr<TCDSTrxRepository>, AppLanguageCount>, ReposTypeCount> repositoryCache;

// AddStrings and LoadStringsFromRepository both split with this function, so a text is looked up
// by the same lines it was stored under.
QStringList LinesOf(const QString& text)
{
    TStringList lines;
    lines.SetText(text);
    QStringList result;
    for (int i = 0; i < lines.Count(); ++i)
        result << lines.Strings(i);
    return result;
}

// Restores the position and the controls of a data set when it goes.
class TPositionKeeper
{
public:
    // The bookmark is taken before the caller starts to move through the rows. Controls stay off
    // until the destructor runs, so they do not follow the walk.
    explicit TPositionKeeper(TDataSet& dataSet) : FDataSet(dataSet), FPosition(dataSet.Bookmark())
    {
        FDataSet.DisableControls();
    }
    ~TPositionKeeper()
    {
        // The destructor may run while another exception is unwinding, so a failed return to the
        // bookmark is swallowed. EnableControls stands outside the try block because it has to
        // balance DisableControls in either case.
        try {
            if (!FPosition.isEmpty() && FDataSet.BookmarkValid(FPosition))
                FDataSet.GotoBookmark(FPosition);
        } catch (...) {
        }
        FDataSet.EnableControls();
    }
    // A copy would enable the controls a second time for a single DisableControls.
    TPositionKeeper(const TPositionKeeper&) = delete;
    TPositionKeeper& operator=(const TPositionKeeper&) = delete;

private:
    TDataSet& FDataSet;
    TBookmark FPosition;
};

} // namespace

// The ordinal indexes a table of four characters, so pass only the named statuses;
// ReposTrxStatusUnknown is 4 and has no character.
QChar ReposTrxStatusChar(TReposTrxStatus status)
{
    return QChar(ReposTrxStatusChars[int(status)]);
}

// Searches the character table backwards: "*" stands at index 2 and gives rsTradotto. An empty or
// longer text gives ReposTrxStatusUnknown, which equals none of the named statuses, so comparisons
// with them fail.
TReposTrxStatus ReposTrxStatusOfChar(const QString& statusText)
{
    if (statusText.size() == 1)
        for (int i = 0; i < int(std::size(ReposTrxStatusChars)); ++i)
            if (statusText.at(0) == QChar(ReposTrxStatusChars[i]))
                return TReposTrxStatus(i);
    return ReposTrxStatusUnknown;
}

// ---------------------------------------------------------------------------
// TCDSTrxRepository

const TClassInfo& TCDSTrxRepository::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TCDSTrxRepository"), &TTrxClientDataSet::ClassInfo(),
                                 [] { return static_cast<TObject*>(new TCDSTrxRepository); });
    return info;
}

TCDSTrxRepository::TCDSTrxRepository(TComponent* owner) : TTrxClientDataSet(owner)
{
    // The sizes of 250 are the widths that LeftWholeChars cuts to before a text is stored or a key
    // searched.
    FieldDefs().Add(QStringLiteral("OriginalValue"), TFieldType::ftString, 250, true);
    FieldDefs().Add(QStringLiteral("Translation"), TFieldType::ftString, 250, false);
    FieldDefs().Add(QStringLiteral("Count"), TFieldType::ftInteger, 0, false);
    FieldDefs().Add(QStringLiteral("Status"), TFieldType::ftString, 1, true);
    ResetFilterSpec();
}

TCDSTrxRepository::~TCDSTrxRepository()
{
    // Has to happen in this destructor: virtual calls made from the base destructor no longer
    // reach overrides of this class such as DestroyFields.
    CloseForDestruction();
}

void TCDSTrxRepository::SetFileName(TReposType reposType, TAppLanguage language, const QString& path)
{
    FLanguage = language;
    FRepositoryPath = path;
    // No separator is put between the path and the language code, so the path has to bring its own
    // trailing one.
    SetFileName(path + AppLanguageCode(language) + QStringLiteral("/Repository/")
                + QString::fromLatin1(ReposTypeStems[int(reposType)]) + QStringLiteral("TrxRepository.xml"));
}

void TCDSTrxRepository::SetLanguage(TAppLanguage language)
{
    if (language == FLanguage)
        return;
    // The rows held belong to the old language, so the set is closed before the new one is
    // recorded. The file name stays as it was; the three-argument SetFileName changes it.
    Close();
    FLanguage = language;
}

void TCDSTrxRepository::OpenCDS()
{
    TTrxClientDataSet::OpenCDS();
    SetLogChanges(true);
    // Being unique and case-insensitive, the index treats "Save" and "SAVE" as one entry. It is
    // added after the inherited call has opened the data, and FindKey in the methods below depends
    // on it.
    AddIndex(QStringLiteral("PK"), QStringLiteral("OriginalValue"),
             {TIndexOption::ixPrimary, TIndexOption::ixUnique, TIndexOption::ixCaseInsensitive});
    SetIndexName(QStringLiteral("PK"));
    First();
}

void TCDSTrxRepository::CreateFields()
{
    TTrxClientDataSet::CreateFields();
    // The pointers are valid only between CreateFields and DestroyFields. Methods here therefore
    // go through RequireField or, like RecordStatus, test for null.
    FOrigValueField = FindField(QStringLiteral("OriginalValue"));
    FTrxField = FindField(QStringLiteral("Translation"));
    FCountField = FindField(QStringLiteral("Count"));
    FStatusField = FindField(QStringLiteral("Status"));
}

void TCDSTrxRepository::DestroyFields()
{
    // Cleared before the base call, after which they would point to destroyed fields.
    FOrigValueField = FTrxField = FCountField = FStatusField = nullptr;
    TTrxClientDataSet::DestroyFields();
}

// Adjusts the status to the translation: a "!" row that has a translation becomes "*", and a row
// without one becomes "!" whatever it was before. A "?" or "@" row with a translation keeps its
// status. The base call comes last, so that what it runs sees the final status.
void TCDSTrxRepository::DoBeforePost()
{
    TField* status = RequireField(FStatusField, "Status");
    const bool hasTranslation = !RequireField(FTrxField, "Translation")->AsString().isEmpty();
    if (RecordStatus() == TReposTrxStatus::rsDaTradurre && hasTranslation)
        status->SetAsString(QString(ReposTrxStatusChar(TReposTrxStatus::rsTradotto)));
    else if (!hasTranslation)
        status->SetAsString(QString(ReposTrxStatusChar(TReposTrxStatus::rsDaTradurre)));
    TTrxClientDataSet::DoBeforePost();
}

TReposTrxStatus TCDSTrxRepository::RecordStatus() const
{
    return ReposTrxStatusOfChar(FStatusField ? FStatusField->AsString() : QString());
}

// Moves the data set to the row it finds and does not restore the earlier position. A row counts
// as a hit when it has a translation and its status is "*" or "@"; a "?" row is treated like a
// missing one.
bool TCDSTrxRepository::GetTranslatedValue(const QString& value, QString& translatedValue,
                                           TReposTrxStatus& translatedStatus)
{
    SetIndexName(QStringLiteral("PK"));
    // The key is cut exactly as AddString cuts the stored text. A line of 300 characters is thus
    // found by its first 250 or slightly fewer, and two long lines that agree so far share one
    // row.
    if (FindKey({LeftWholeChars(value, RequireField(FOrigValueField, "OriginalValue")->Size())})) {
        const QString translation = RequireField(FTrxField, "Translation")->AsString();
        const TReposTrxStatus status = RecordStatus();
        if (!translation.isEmpty()
            && (status == TReposTrxStatus::rsTradotto || status == TReposTrxStatus::rsAutoTradotto)) {
            translatedValue = translation;
            translatedStatus = status;
            return true;
        }
    }
    // Clearing the results keeps a caller that reuses its variables, as LoadStringsFromRepository
    // does, from seeing the previous hit.
    translatedValue.clear();
    translatedStatus = TReposTrxStatus::rsDaTradurre;
    return false;
}

// Changes the current row. An empty value leaves the translation alone, which SetRecordStatus
// relies on, except with rsDaTradurre, where the translation is cleared. A non-empty value given
// with rsDaTradurre ends as "*", because DoBeforePost changes it on posting.
void TCDSTrxRepository::SetTranslatedValue(const QString& value, TReposTrxStatus status)
{
    TField* trx = RequireField(FTrxField, "Translation");
    TField* statusField = RequireField(FStatusField, "Status");
    // A row the caller was already editing is neither posted nor cancelled here: finishing or
    // undoing that edit stays with the caller.
    const bool started = !Editing();
    if (started)
        Edit();
    try {
        if (!value.isEmpty())
            trx->SetAsString(LeftWholeChars(value, trx->Size()));
        else if (status == TReposTrxStatus::rsDaTradurre && !trx->AsString().isEmpty())
            trx->Clear();
        statusField->SetAsString(QString(ReposTrxStatusChar(status)));
        if (started)
            Post();
    } catch (...) {
        if (started)
            Cancel();
        throw;
    }
}

void TCDSTrxRepository::AddStrings(const QString& originals, const QString& translations, bool noCapitalsNames)
{
    const QStringList originalLines = LinesOf(originals);
    const QStringList translationLines = LinesOf(translations);
    // Lines are paired by position, so three originals against two translations cannot be matched.
    // Having no translation lines at all is allowed and records the originals alone.
    if (!originalLines.isEmpty() && !translationLines.isEmpty() && originalLines.size() != translationLines.size())
        return;
    for (int i = 0; i < originalLines.size(); ++i) {
        if (translationLines.isEmpty())
            AddString(originalLines.at(i), std::nullopt, noCapitalsNames);
        else
            AddString(originalLines.at(i), translationLines.at(i), noCapitalsNames);
    }
}

void TCDSTrxRepository::AddString(const QString& original, const std::optional<QString>& translation,
                                  bool noCapitalsNames)
{
    const QString trimmed = Trim(original);
    if (trimmed.isEmpty())
        return;
    // Skips single words without lower-case letters: "ID" is left out, and so is "42", which
    // equals its own upper-case form. "OK THEN" contains a blank and is kept. The trimmed text
    // serves these tests only; blanks around the original are stored.
    if (noCapitalsNames && trimmed == AnsiUpperCase(trimmed) && !trimmed.contains(u' '))
        return;
    TField* orig = RequireField(FOrigValueField, "OriginalValue");
    TField* trx = RequireField(FTrxField, "Translation");
    TField* count = RequireField(FCountField, "Count");
    TField* status = RequireField(FStatusField, "Status");
    // Texts longer than the fields are cut to their width, never inside a
    // character: half of one could not be saved.
    const QString stored = LeftWholeChars(original, orig->Size());
    SetIndexName(QStringLiteral("PK"));
    if (FindKey({stored}))
        Edit();
    else
        Append();
    try {
        // On an existing row this replaces the spelling: adding "SAVE" after "Save" leaves one row
        // that reads "SAVE".
        orig->SetAsString(stored);
        // An "@" row keeps its translation and status. A newly appended row with an empty status
        // reads as unknown and is therefore filled in.
        if (RecordStatus() != TReposTrxStatus::rsAutoTradotto) {
            if (translation) {
                trx->SetAsString(LeftWholeChars(*translation, trx->Size()));
                status->SetAsString(QString(ReposTrxStatusChar(TReposTrxStatus::rsTradotto)));
            } else {
                // A translation the row already has is not removed. When there is one,
                // DoBeforePost turns this "!" into "*" on Post, so adding a known line without a
                // translation does not lose the earlier work.
                status->SetAsString(QString(ReposTrxStatusChar(TReposTrxStatus::rsDaTradurre)));
            }
        }
        // Counts how often the line was added, "@" rows included.
        count->SetAsInteger(count->AsInteger() + 1);
        Post();
    } catch (...) {
        // Leaves the edit or insert state, so that no half-filled row stays pending in the cached
        // data set.
        Cancel();
        throw;
    }
}

// Reads back the entries that StoreStatistics writes, so the tags in the two methods have to
// match. The language comes from the header too and replaces the one set before.
void TCDSTrxRepository::LoadStatistics(const QString& text)
{
    const QStringList lines = StatisticsLines(text);
    FTotMessages = StatisticsValue(lines, QStringLiteral("#"));
    FLanguage = LanguageCodeToAppLanguage(StatisticsText(lines, QStringLiteral("Lang:")));
    FMsgTranslated = StatisticsValue(lines, QStringLiteral("*"));
    FMsgAutoTranslated = StatisticsValue(lines, QStringLiteral("@"));
}

void TCDSTrxRepository::StoreStatistics(QString& text)
{
    // With a filter on, hidden rows would be missing from the counts. The filter stays off
    // afterwards, and the data set ends on its first row.
    SetFiltered(false);
    FTotMessages = 0;
    FMsgTranslated = FMsgAutoTranslated = 0;
    // A closed data set writes zeros. With 200 rows, 50 of them "*" and 10 "@", the entries are
    // "#=200", "*=50" and "@=10".
    if (Active()) {
        FTotMessages = RecordCount();
        for (First(); !Eof(); Next()) {
            const TReposTrxStatus status = RecordStatus();
            if (status == TReposTrxStatus::rsTradotto)
                ++FMsgTranslated;
            else if (status == TReposTrxStatus::rsAutoTradotto)
                ++FMsgAutoTranslated;
        }
        First();
    }
    InsertStatisticsHeader(text, {QStringLiteral("#=%1").arg(FTotMessages),
                                  QStringLiteral("*=%1").arg(FMsgTranslated),
                                  QStringLiteral("@=%1").arg(FMsgAutoTranslated),
                                  QStringLiteral("Lang:=") + AppLanguageCode(FLanguage)});
}

void TCDSTrxRepository::ReadStatistics()
{
    // The header is read only while the data set is closed; with an open one the counters keep
    // their last values.
    if (!Active())
        ReadStatisticsHeader();
}

double TCDSTrxRepository::PercTranslated() const
{
    // Also avoids a division by zero. With 50 of 200 messages translated the result is 25; "@"
    // rows do not count as translated.
    if (FMsgTranslated == 0 || FTotMessages == 0)
        return 0;
    return FMsgTranslated * 100.0 / FTotMessages;
}

QString TCDSTrxRepository::FilterTextOf(const TDictFilterSpec& spec)
{
    QStringList conditions;
    if (spec.ShowUntranslated)
        conditions << Format(QStringLiteral("Status = '%s'"), {QString(ReposTrxStatusChar(TReposTrxStatus::rsDaTradurre))});
    if (spec.ShowAutoTranslated)
        conditions << Format(QStringLiteral("Status = '%s'"),
                             {QString(ReposTrxStatusChar(TReposTrxStatus::rsAutoTradotto))});
    // The values are texts of the filter, never part of its expression: a
    // quote in them is doubled.
    auto quoted = [](QString value) { return value.replace(u'\'', QStringLiteral("''")); };
    if (!spec.FromValue.isEmpty())
        conditions << QStringLiteral("OriginalValue >= '") + quoted(spec.FromValue) + u'\'';
    // The 79 trailing "z" widen the upper bound to texts that begin with ToValue: for "ab" the
    // limit is "abzzz...", so "abc" is still included.
    if (!spec.ToValue.isEmpty())
        conditions << QStringLiteral("OriginalValue <= '") + quoted(spec.ToValue) + QString(79, u'z') + u'\'';
    for (QString& condition : conditions)
        condition = u'(' + condition + u')';
    // A default spec yields no conditions and hence an empty text, which SetFilterSpec takes as no
    // filtering.
    return conditions.join(QStringLiteral(" and "));
}

void TCDSTrxRepository::SetFilterSpec(const TDictFilterSpec& spec)
{
    const QString text = FilterTextOf(spec);
    // Compares the resulting texts, not the specs, so an unchanged filter is not applied again.
    if (text == Filter())
        return;
    FFilterSpec = spec;
    SetFilterText(text);
    SetFiltered(!text.isEmpty());
}

void TCDSTrxRepository::ResetFilterSpec()
{
    FFilterSpec = TDictFilterSpec();
    SetFilterText(FilterTextOf(FFilterSpec));
}

// ---------------------------------------------------------------------------
// Repository cache

TCDSTrxRepository* GetTrxRepository(TReposType reposType, TAppLanguage language, const QString& path)
{
    if (language == DefaultLanguage)
        return nullptr;
    std::unique_ptr<TCDSTrxRepository>& slot = repositoryCache[std::size_t(reposType)][std::size_t(language)];
    // The slot is filled only after OpenCDS has succeeded. If opening throws, the half-made
    // repository is freed and the next request tries again.
    if (!slot) {
        auto repository = std::make_unique<TCDSTrxRepository>();
        repository->SetFileName(reposType, language, path);
        repository->OpenCDS();
        slot = std::move(repository);
    }
    return slot.get();
}

// Pointers obtained from GetTrxRepository are dangling after this. The slots remain, so a later
// request creates a new repository.
void FreeTrxRepositories()
{
    for (auto& row : repositoryCache)
        for (auto& slot : row)
            slot.reset();
}

void RegisterCDSTrxRepositoryClasses()
{
    if (!FindClass(TCDSTrxRepository::ClassInfo().Name()))
        RegisterClass(TCDSTrxRepository::ClassInfo());
}

// ---------------------------------------------------------------------------
// Exchange of a translation file with the repositories

void TCDSTranslator::GetStringsFromRepository(TReposType reposType)
{
    // There is no repository for the default language, and nothing is loaded then.
    if (TCDSTrxRepository* repository = GetTrxRepository(reposType, TranslateLang(), RepositoryPath))
        LoadStringsFromRepository(repository);
}

void TCDSTranslator::PutStringsIntoRepository(TReposType reposType, bool all, bool noCapitalsNames, bool saveData)
{
    if (TCDSTrxRepository* repository = GetTrxRepository(reposType, TranslateLang(), RepositoryPath))
        SaveStringsIntoRepository(repository, all, noCapitalsNames, saveData);
}

void TCDSTranslator::SaveStringsIntoRepository(TCDSTrxRepository* trxRepository, bool all, bool noCapitalsNames,
                                               bool saveData)
{
    TField* orig = RequireField(OrigValueField(), "OriginalValue");
    TField* trx = RequireField(TrxField(), "Translation");
    {
        TPositionKeeper keeper(*this);
        // Change logging is off during the bulk insert and is switched on again on both ways out,
        // as OpenCDS had left it.
        trxRepository->SetLogChanges(false);
        try {
            for (First(); !Eof(); Next()) {
                const TAppTrxStatus status = RecordStatus();
                bool taken;
                // Without `all`, a row needs a translation and the status tsTradotto. With `all`,
                // other rows go in as well, untranslated ones included. A tsDaIgnorare row is
                // refused in both cases, since it comes to this test and cannot be tsTradotto too.
                if (!all || status == TAppTrxStatus::tsDaIgnorare)
                    taken = !trx->AsString().isEmpty() && status == TAppTrxStatus::tsTradotto;
                else
                    taken = true;
                if (taken)
                    trxRepository->AddStrings(orig->AsString(), trx->AsString(), noCapitalsNames);
            }
        } catch (...) {
            trxRepository->SetLogChanges(true);
            throw;
        }
        trxRepository->SetLogChanges(true);
    }
    // Without saveData this method leaves the additions in the cached repository, so a caller can
    // feed several files and save once.
    if (saveData)
        trxRepository->SaveReformatXMLUTF8(true);
}

void TCDSTranslator::LoadStringsFromRepository(TCDSTrxRepository* trxRepository)
{
    TField* orig = RequireField(OrigValueField(), "OriginalValue");
    TField* trx = RequireField(TrxField(), "Translation");
    // Rows filled from the repository keep "@": the change handler, which
    // would mark them translated, is off meanwhile.
    TFieldNotifyEvent changeHandler = std::move(trx->OnChange);
    // A moved-from handler is not guaranteed to be empty, hence the explicit null.
    trx->OnChange = nullptr;
    // Puts the handler back on every way out, exceptions included. It refers to changeHandler,
    // which is declared earlier and so outlives it.
    struct TRestoreHandler
    {
        TField* field;
        TFieldNotifyEvent& handler;
        ~TRestoreHandler() { field->OnChange = std::move(handler); }
    } restoreHandler{trx, changeHandler};
    // A filled row may leave the filter: each row shown now is visited once.
    ForEachShownRow([&] {
        const TAppTrxStatus status = RecordStatus();
        // Rows with other statuses, such as tsTradotto, are left untouched. Rows filled
        // automatically before are looked up again and take the repository's current text.
        if (status != TAppTrxStatus::tsDaTradurre && status != TAppTrxStatus::tsDaVerificare
            && status != TAppTrxStatus::tsAutoTradotto)
            return;
        const QString original = orig->AsString();
        QString translated;
        TReposTrxStatus translatedStatus;
        // A text without a line break is looked up whole, and on a miss the row stays as it is.
        if (!original.contains(CrLf)) {
            if (trxRepository->GetTranslatedValue(original, translated, translatedStatus))
                SetRecordValues(TAppTrxStatus::tsAutoTradotto, std::nullopt, translated);
            return;
        }
        const QStringList lines = LinesOf(original);
        if (lines.isEmpty())
            return;
        // Lines without a translation are kept in the original, and each line is followed by a
        // line break. If only "Save" is known, as "Salva", then "Save", "Exit" becomes "Salva",
        // "Exit", with a break after both.
        QString joined;
        for (const QString& line : lines) {
            if (trxRepository->GetTranslatedValue(line, translated, translatedStatus))
                joined += translated + CrLf;
            else
                joined += line + CrLf;
        }
        SetRecordValues(TAppTrxStatus::tsAutoTradotto, std::nullopt, joined);
    });
}
