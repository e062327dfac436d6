/*
 * Chooses the text of each program message in the current language and keeps the process-wide
 * state behind that choice: languages, repository folder and update mode. A request enters through
 * GetMsgMultiLanguage and is decided in TranslateMessageText, which answers from the built-in
 * texts where it can and otherwise asks the single TMessageTranslator. That object opens one XML
 * file per unit and keeps it in a cache, valid for one language, one folder and one opener, so the
 * setters of these three empty it. StartPzMultiLanguage has to run before InitTranslator, because
 * it clears the repository path and resets the languages; FinishPzMultiLanguage releases what both
 * created.
 */
#include "PzMultiLanguage.h"

#include "FDDataSet.h"
#include "PzFireDAC.h"

#include "CDSTranslator.h"
#include "CDSTrxRepository.h"
#include "PzDB.h"
#include "PzExport.h"
#include "PzImport.h"
#include "PzFopReport.h"
#include "PzExportExcel.h"
#include "PzImportExcel.h"
#include "PzDBClient.h"
#include "PzDictionary.h"
#include "PzFields.h"

#include "PzMultiLanguageMessages.h"
#include "Format.h"
#include "MessageText.h"
#include "Reflection.h"
#include "Registry.h"
#include "StringList.h"

#include <QDir>
#include <QFileInfo>

TAppLanguage DefaultLanguage = TAppLanguage::mlItalian;
TAppLanguage CurrentLanguage = TAppLanguage::mlItalian;
QString RepositoryPath;
bool UpdateMode = false;
QString EnabledLanguages;
TAppLanguage FallbackEnabledLanguage = TAppLanguage::mlItalian;
QString DataLanguages;
QString GUILanguages;
QString LocalizedDescriptionLanguages;

namespace {

std::unique_ptr<TMessageTranslator> theMessageTranslator;
TUnitTranslationFileOpener unitFileOpener;
std::unique_ptr<TCDSTrxPropList> trxPropList;

// The cache list owns TObjects; this one carries an open unit file.
class TCachedUnitFile : public TObject
{
public:
    explicit TCachedUnitFile(std::unique_ptr<TUnitTranslationFile> file) : File(std::move(file)) {}
    std::unique_ptr<TUnitTranslationFile> File;
};

// The translator exists only between start and finish, while the setters that call this may run
// outside that span; then there is no cache to empty.
void EmptyTranslatorCache()
{
    if (theMessageTranslator)
        theMessageTranslator->EmptyCache();
}

// Looks the message row up; in update mode it also refreshes the row from
// the built-in texts.
bool FindMessage(TUnitTranslationFile& file, const QString& idMessage, const QString& original,
                 const QString& defaultText, QString& text)
{
    TTrxMessageRow row;
    if (!file.FindMessageRow(idMessage, row)) {
        text.clear();
        return false;
    }
    // The caller gets the trimmed text, but the comparison further down uses the untrimmed row, so
    // trailing blanks alone never cause a write.
    text = TrimRight(row.Translation);
    if (!UpdateMode)
        return true;
    // Changes are gathered in a copy and compared at the end, so a message that is already up to
    // date costs no write. The deleted mark is lifted because the program has just asked for this
    // message.
    TTrxMessageRow updated = row;
    updated.Deleted = false;
    // A built-in text may fill an empty translation or replace one marked '@', which was filled in
    // automatically. A translation with status '*' or '?' is kept, whatever the program passes.
    if (!defaultText.isEmpty()
        && (text.isEmpty() || updated.Status == TrxStatusChar(TAppTrxStatus::tsAutoTradotto))) {
        updated.Translation = defaultText;
        updated.Status = TrxStatusChar(TAppTrxStatus::tsAutoTradotto);
        text = defaultText;
    }
    // This test comes after the default text was applied, so a changed original ends as '?' even
    // when the lines above have just set '@'. From then on the non-empty translation is no longer
    // overwritten by the default.
    if (updated.OriginalValue != original) {
        updated.OriginalValue = original;
        updated.Status = TrxStatusChar(TAppTrxStatus::tsDaVerificare);
    }
    // UpdateMessageRow writes over the row that FindMessageRow found last, so no other lookup in
    // this file may come between the two calls.
    if (updated.Deleted != row.Deleted || updated.Translation != row.Translation
        || updated.Status != row.Status || updated.OriginalValue != row.OriginalValue)
        file.UpdateMessageRow(updated);
    return true;
}

// Opens (and creates) the key of the program's language setting.
void OpenLanguageKey(TRegistry& registry, const QString& company, const QString& appKey)
{
    registry.SetRootKey(HKEY_CURRENT_USER);
    const QString key = Format(QStringLiteral("\\Software\\%s\\%s"), {company, appKey});
    if (!registry.OpenKey(key, true))
        throw ERegistryException(Format(QStringLiteral("Failed to create key %s"), {key}));
}

const QString LanguageValueName = QStringLiteral("Language");

QString PathDelimiter()
{
    return QStringLiteral("/");
}

} // namespace

QString AppLanguageCode(TAppLanguage language)
{
    // The enum value is used directly as the table index, so the order of TAppLanguage and of the
    // code table must stay the same: mlGerman is 2 and gives "DEU".
    return QString::fromLatin1(LanguageCodes[int(language)]);
}

QString AppLanguageIsoCode(TAppLanguage language)
{
    return QString::fromLatin1(LanguageIsoCodes[int(language)]);
}

QChar TrxStatusChar(TAppTrxStatus status)
{
    return QChar(TrxStatusChars[int(status)]);
}

TUnitTranslationFile::~TUnitTranslationFile() = default;

void SetUnitTranslationFileOpener(TUnitTranslationFileOpener opener)
{
    // Files opened by the previous opener have to go first; otherwise they would keep answering
    // from the cache.
    EmptyTranslatorCache();
    unitFileOpener = std::move(opener);
}

const TClassInfo& TMessageTranslator::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TMessageTranslator>("TMessageTranslator")
                                     .Parent<TComponent>()
                                     .Factory<TComponent*>());
    return info;
}

TMessageTranslator::TMessageTranslator(TComponent* owner) : TComponent(owner) {}

TMessageTranslator::~TMessageTranslator()
{
    EmptyCache();
}

TAppLanguage TMessageTranslator::CurrentLanguage() const
{
    return ::CurrentLanguage;
}

TStringList* TMessageTranslator::CacheList()
{
    if (!FCacheList) {
        FCacheList = std::make_unique<TStringList>(true);
        // Unit names are compared without regard to case, so "PzDB" and "pzdb" share one open file
        // instead of holding two copies of the same rows.
        FCacheList->SetCaseSensitive(false);
    }
    return FCacheList.get();
}

QString TMessageTranslator::GetRepositoryPath() const
{
    // Throwing here keeps an empty path from turning into file names that begin with the language
    // code alone.
    if (::RepositoryPath.isEmpty())
        throw EMultiLanguageException(QStringLiteral("Translation Error! RepositoryPath not set!"));
    return ::RepositoryPath;
}

QString TMessageTranslator::GetPathOfCurrentLanguage() const
{
    // The two parts are joined without a separator, because SetRepositoryPath has already ended
    // the path with one.
    return GetRepositoryPath() + AppLanguageCode(::CurrentLanguage);
}

QString TMessageTranslator::GetFullFileName(const QString& idFile) const
{
    // With the path "/trx/", German as the current language and the unit "PzDB" this gives
    // "/trx/DEU/Units/PzDB.xml".
    return GetPathOfCurrentLanguage() + PathDelimiter() + QString::fromLatin1(TrxUnitsFolder) + PathDelimiter()
           + idFile + QStringLiteral(".xml");
}

void TMessageTranslator::TranslateMessage(QString& result, const QString& idFile, const QString& idMessage,
                                          const QString& originalMessage, const QString& defaultTranslation)
{
    // When the current language is the default one, the built-in text that the caller has already
    // placed in `result` must survive, so nothing is touched.
    if (!IsTranslationActive())
        return;
    TUnitTranslationFile* translator = GetUnitTranslator(idFile);
    // From here on an empty result means "nothing found"; TranslateMessageText then puts a
    // built-in text in its place.
    if (!translator || originalMessage.isEmpty()) {
        result.clear();
        return;
    }
    QString text;
    if (FindMessage(*translator, idMessage, originalMessage, defaultTranslation, text)) {
        result = text;
        return;
    }
    // Update mode records each message it meets for the first time: '!' marks a row without any
    // translation, '@' one filled from the default text.
    if (UpdateMode) {
        TTrxMessageRow row;
        row.OriginalValue = originalMessage;
        row.Translation = defaultTranslation;
        row.Status = TrxStatusChar(defaultTranslation.isEmpty() ? TAppTrxStatus::tsDaTradurre
                                                                : TAppTrxStatus::tsAutoTradotto);
        row.Deleted = false;
        translator->AppendMessageRow(idMessage, row);
    }
    result.clear();
}

// Pointers returned earlier by GetUnitTranslator are invalid after this call. The list object
// itself stays for the next lookups, and going from the last entry to the first keeps the
// remaining indexes right.
void TMessageTranslator::EmptyCache()
{
    if (!FCacheList)
        return;
    // The entries own their files: deleting an entry closes (never saves) it.
    for (int i = FCacheList->Count() - 1; i >= 0; --i)
        FCacheList->Delete(i);
}

// The cache owns the returned file, so callers must not delete it or keep it across a change of
// language or path. A file that could not be opened is not remembered, so the next message of that
// unit tries again.
TUnitTranslationFile* TMessageTranslator::GetUnitTranslator(const QString& idFile)
{
    if (TUnitTranslationFile* cached = GetCachedTranslator(idFile))
        return cached;
    std::unique_ptr<TUnitTranslationFile> opened = OpenUnitTranslator(idFile);
    if (!opened)
        return nullptr;
    // The plain pointer is taken before the move, which leaves `opened` empty.
    TUnitTranslationFile* file = opened.get();
    PutCachedTranslator(idFile, std::move(opened));
    return file;
}

TUnitTranslationFile* TMessageTranslator::GetCachedTranslator(const QString& idFile)
{
    TStringList* list = CacheList();
    const int index = list->IndexOf(idFile);
    if (index < 0)
        return nullptr;
    // The cast is unchecked: the list may hold nothing but TCachedUnitFile objects, as
    // PutCachedTranslator puts there.
    return static_cast<TCachedUnitFile*>(list->Objects(index))->File.get();
}

void TMessageTranslator::PutCachedTranslator(const QString& idFile, std::unique_ptr<TUnitTranslationFile> translator)
{
    TStringList* list = CacheList();
    auto* entry = new TCachedUnitFile(std::move(translator));
    const int index = list->IndexOf(idFile);
    if (index >= 0) {
        // A unit already in the list keeps its entry and gets a new object; the old one, with its
        // open file, is deleted before its slot is overwritten.
        delete list->Objects(index);
        list->PutObject(index, entry);
    } else {
        list->AddObject(idFile, entry);
    }
}

std::unique_ptr<TUnitTranslationFile> TMessageTranslator::OpenUnitTranslator(const QString& idFile)
{
    const QString fileName = GetFullFileName(idFile);
    // Update mode may have to write a file that does not exist yet, so its folder is made first.
    // Otherwise a missing file ends the search here, since the opener would hand back an empty
    // file instead of nothing.
    if (UpdateMode) {
        const QString folder = QFileInfo(fileName).path();
        if (!QDir().mkpath(folder))
            throw EMultiLanguageException(
                QStringLiteral("Translation Error! Cannot create directory %1").arg(folder));
    } else if (!QFileInfo::exists(fileName)) {
        return nullptr;
    }
    if (!unitFileOpener)
        return nullptr;
    return unitFileOpener(fileName, ::CurrentLanguage);
}

TMessageTranslator* MessageTranslator()
{
    return theMessageTranslator.get();
}

void StartPzMultiLanguage()
{
    RepositoryPath.clear();
    DefaultLanguage = TAppLanguage::mlItalian;
    CurrentLanguage = TAppLanguage::mlItalian;
    FallbackEnabledLanguage = TAppLanguage::mlItalian;
    UpdateMode = false;
    theMessageTranslator = std::make_unique<TMessageTranslator>();
    SetUnitTranslationFileOpener(&OpenCDSUnitTranslationFile);
    // The hook comes last, when the translator and the opener that its lookups rely on are in
    // place.
    SetMessageTextHook(&GetMsgMultiLanguage);
}

void FinishPzMultiLanguage()
{
    // Everything is released even when saving the property list fails; that
    // error is passed on afterwards.
    std::exception_ptr saveError;
    if (trxPropList) {
        try {
            if (trxPropList->Active())
                trxPropList->SaveReformatXMLUTF8(false);
        } catch (...) {
            saveError = std::current_exception();
        }
        trxPropList.reset();
    }
    FreeTrxRepositories();
    // The hook is still set for a moment after this; TranslateMessageText tests the pointer, so a
    // message requested in between gets its built-in text.
    theMessageTranslator.reset();
    SetMessageTextHook(nullptr);
    DataLanguages.clear();
    EnabledLanguages.clear();
    GUILanguages.clear();
    LocalizedDescriptionLanguages.clear();
    RepositoryPath.clear();
    if (saveError)
        std::rethrow_exception(saveError);
}

TCDSTrxPropList* TrxPropList()
{
    return trxPropList.get();
}

QString GetMsgMultiLanguage(const QString& unitName, const QString& messageId, const QString& italianText,
                            const QString& englishText)
{
    return TranslateMessageText(unitName, messageId, italianText, englishText, TAppLanguage::mlEnglish);
}

// `otherLanguage` says which language `otherText` is written in. With German current and English
// as both default and other language, the unit file is searched with the English text as original,
// and that text is returned when no translation is found.
QString TranslateMessageText(const QString& unitName, const QString& messageId, const QString& italianText,
                             const QString& otherText, TAppLanguage otherLanguage)
{
    QString result;
    // Without a repository path or a translator this does nothing and `result` keeps its value.
    auto lookUp = [&](const QString& original, const QString& defaultText) {
        if (!RepositoryPath.isEmpty() && theMessageTranslator)
            theMessageTranslator->TranslateMessage(result, unitName, messageId, original, defaultText);
    };
    if (CurrentLanguage == TAppLanguage::mlItalian) {
        result = italianText;
        // The built-in Italian text is enough in normal use; the file is consulted only when that
        // text is missing, or in update mode so that the message gets recorded. If Italian is also
        // the default language, TranslateMessage returns at once and the Italian text stands.
        if ((result.isEmpty() || UpdateMode) && !RepositoryPath.isEmpty()) {
            lookUp(otherText, italianText);
            if (result.isEmpty())
                result = otherText;
        }
    } else if (CurrentLanguage == otherLanguage) {
        result = otherText;
        if ((result.isEmpty() || UpdateMode) && !RepositoryPath.isEmpty()) {
            lookUp(italianText, otherText);
            if (result.isEmpty())
                result = italianText;
        }
    } else if (DefaultLanguage == otherLanguage) {
        // No built-in text exists in the current language, so none is passed as default; a row
        // added in update mode therefore starts as '!'.
        lookUp(otherText, QString());
        if (result.isEmpty())
            result = otherText;
    } else if (DefaultLanguage == TAppLanguage::mlItalian) {
        lookUp(italianText, QString());
        if (result.isEmpty())
            result = italianText;
    }
    return result;
}

void InitTranslator(const QString& repositoryPath, TAppLanguage currentLanguage, bool updateMode,
                    TAppLanguage defaultLanguage)
{
    DefaultLanguage = defaultLanguage;
    SetCurrentLanguage(currentLanguage);
    // This has to come before the file name below is built, since it adds the separator that the
    // name relies on.
    SetRepositoryPath(repositoryPath);
    UpdateMode = updateMode;
    // The old list is dropped first and the new one stored only after it has opened, so if opening
    // throws, TrxPropList() returns nullptr rather than a list of the former repository.
    trxPropList.reset();
    auto propList = std::make_unique<TCDSTrxPropList>();
    propList->SetFileName(RepositoryPath + QString::fromLatin1(TrxDefineFileName));
    propList->OpenCDS();
    trxPropList = std::move(propList);
}

void SetCurrentLanguage(TAppLanguage language)
{
    if (language == CurrentLanguage)
        return;
    CurrentLanguage = language;
    // The cached files come from the folder of the previous language.
    EmptyTranslatorCache();
}

void SetRepositoryPath(const QString& path)
{
    // The comparison is with the stored form, which ends in "/". Passing "/trx" again while
    // "/trx/" is stored counts as a change and empties the cache, though the path ends up the
    // same.
    if (path == RepositoryPath)
        return;
    RepositoryPath = path;
    // An empty folder stays empty (no translation): with a separator alone
    // the files would be looked for, and in update mode made, at the root.
    if (!RepositoryPath.isEmpty() && !RepositoryPath.endsWith(PathDelimiter()))
        RepositoryPath += PathDelimiter();
    EmptyTranslatorCache();
}

TAppLanguage GetDefaultLanguage()
{
    return DefaultLanguage;
}

TAppLanguage GetCurrentLanguage()
{
    return CurrentLanguage;
}

bool IsCurrentLanguageItalian()
{
    return CurrentLanguage == TAppLanguage::mlItalian;
}

bool IsCurrentLanguage(TAppLanguage language)
{
    return language == CurrentLanguage;
}

bool IsTranslationActive()
{
    return CurrentLanguage != DefaultLanguage && !RepositoryPath.isEmpty();
}

TAppLanguage LanguageCodeToAppLanguage(const QString& code)
{
    // An empty code reads as English, while an unknown one throws. Case matters: "ITA" is
    // accepted, "ita" is not.
    if (code.isEmpty())
        return TAppLanguage::mlEnglish;
    for (int i = 0; i < AppLanguageCount; ++i)
        if (code == QLatin1String(LanguageCodes[i]))
            return TAppLanguage(i);
    throw EMultiLanguageException(
        QStringLiteral("Translator Error! Language corresponding to %1 not allowed.").arg(code));
}

// The names are messages themselves and so follow the current language: mlGerman reads "Tedesco"
// in Italian and "German" in English.
QString GetLanguageDisplayName(TAppLanguage language)
{
    using namespace PzMultiLanguageMessages;
    switch (language) {
    case TAppLanguage::mlItalian: return STR_ITA();
    case TAppLanguage::mlEnglish: return STR_ENG();
    case TAppLanguage::mlGerman: return STR_DEU();
    case TAppLanguage::mlSpanish: return STR_ESP();
    case TAppLanguage::mlFrench: return STR_FRA();
    case TAppLanguage::mlPortuguese: return STR_PTG();
    }
    return QString();
}

bool IsLanguageEnabled(const QString& code)
{
    // The empty code needs its own test because every string contains the empty one. The fallback
    // language counts as enabled even when the list leaves it out.
    return (!code.isEmpty() && EnabledLanguages.contains(code)) || code == AppLanguageCode(FallbackEnabledLanguage);
}

bool IsAppLanguageEnabled(TAppLanguage language)
{
    return IsLanguageEnabled(AppLanguageCode(language));
}

bool IsMultiLanguageEnabled()
{
    // Codes are separated by ';', so "ITA;ENG" counts as multi-language and "ITA" alone does not.
    return EnabledLanguages.contains(u';');
}

TAppLanguage ReadAppLanguage(const QString& company, const QString& appKey)
{
    TRegistry registry;
    OpenLanguageKey(registry, company, appKey);
    const QString code = registry.ReadString(LanguageValueName);
    // This must be tested before the conversion, which would turn an empty code into English
    // instead of the current language. A stored code outside the table raises
    // EMultiLanguageException.
    if (code.isEmpty())
        return CurrentLanguage;
    return LanguageCodeToAppLanguage(code);
}

void WriteAppLanguage(const QString& company, const QString& appKey, TAppLanguage language)
{
    TRegistry registry;
    OpenLanguageKey(registry, company, appKey);
    registry.WriteString(LanguageValueName, AppLanguageCode(language));
}

void RegisterPzLibClasses()
{
    RegisterClass(TMessageTranslator::ClassInfo());
    RegisterPzFieldsClasses();
    RegisterClass(TPzDataSource::ClassInfo());
    RegisterClass(TPzClientDataSet::ClassInfo());
    RegisterClass(TPzDictionary::ClassInfo());
    RegisterCDSTranslatorClasses();
    RegisterCDSTrxRepositoryClasses();
    RegisterPlatformDacClasses();
    RegisterPzFireDACClasses();
    RegisterPzExportClasses();
    RegisterPzImportClasses();
    RegisterPzFopReportClasses();
    RegisterPzExportExcelClasses();
    RegisterPzImportExcelClasses();
}
