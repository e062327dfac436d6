#pragma once

#include "Component.h"
#include "Exceptions.h"
#include "Object.h"
#include "Set.h"

#include <QString>
#include <functional>
#include <memory>

class TStringList;
class TCDSTrxPropList;

// Languages of the user interface and of the translation files. The order is
// the index into every per-language table.
enum class TAppLanguage { mlItalian, mlEnglish, mlGerman, mlSpanish, mlFrench, mlPortuguese };
TAVORIN_ENUM_NAMES(TAppLanguage, "mlItalian", "mlEnglish", "mlGerman", "mlSpanish", "mlFrench",
                   "mlPortuguese");

inline constexpr int AppLanguageCount = 6;

// Three-letter codes: the language's folder under the repository and the value
// stored in the settings.
inline constexpr const char* LanguageCodes[AppLanguageCount] = {"ITA", "ENG", "DEU", "ESP", "FRA", "PTG"};
// Two-letter ISO codes, as the machine-translation client takes them.
inline constexpr const char* LanguageIsoCodes[AppLanguageCount] = {"it", "en", "de", "es", "fr", "pt"};
// LanguageNames[int(mlItalian)] names the languages in Italian,
// LanguageNames[int(mlEnglish)] in English; both are indexed by TAppLanguage.
inline constexpr const char* LanguageNames[2][AppLanguageCount] = {
    {"Italiano", "Inglese", "Tedesco", "Spagnolo", "Francese", "Portoghese"},
    {"Italian", "English", "German", "Spanish", "French", "Portuguese"},
};

QString AppLanguageCode(TAppLanguage language);
QString AppLanguageIsoCode(TAppLanguage language);

// File names and codes of the translation repository.
inline constexpr const char* TrxFormsFolder = "Forms";
inline constexpr const char* TrxUnitsFolder = "Units";
inline constexpr const char* TrxGeneralStem = "General";
inline constexpr const char* TrxDefineFileName = "TrxDefine.xml";
// Component name of the message rows of a unit translation file.
inline constexpr const char* TrxMessageComponentName = "Message";
inline constexpr const char* TrxMessageRecordType = "M";
inline constexpr const char* TrxFormRecordType = "F";

// Status of a translated text and its character in the Status field.
enum class TAppTrxStatus { tsDaTradurre, tsDaVerificare, tsTradotto, tsAutoTradotto, tsDaIgnorare };
TAVORIN_ENUM_NAMES(TAppTrxStatus, "tsDaTradurre", "tsDaVerificare", "tsTradotto", "tsAutoTradotto",
                   "tsDaIgnorare");
using TTrxStatusSet = TSet<TAppTrxStatus>;
inline constexpr char16_t TrxStatusChars[] = {u'!', u'?', u'*', u'@', u'0'};
QChar TrxStatusChar(TAppTrxStatus status);

// Every error of the translation engine.
TAVORIN_DECLARE_EXCEPTION(EMultiLanguageException, Exception);

// What the message lookup needs of one unit translation file: the rows keyed
// by ("Message", identifier). The translation-file layer provides the real
// files through SetUnitTranslationFileOpener.
struct TTrxMessageRow
{
    QString OriginalValue;
    QString Translation;
    QChar Status;
    bool Deleted = false;
};

class TUnitTranslationFile
{
public:
    virtual ~TUnitTranslationFile();
    // Seeks the message row of `messageId` on the file's key; true with the
    // row's values when it exists. The row found stays the current one.
    virtual bool FindMessageRow(const QString& messageId, TTrxMessageRow& row) = 0;
    // Writes `row` over the current row (the one FindMessageRow found last).
    virtual void UpdateMessageRow(const TTrxMessageRow& row) = 0;
    // Appends a message row: Type "M", ComponentName "Message",
    // PropertyName `messageId`.
    virtual void AppendMessageRow(const QString& messageId, const TTrxMessageRow& row) = 0;
};

// Opens the unit translation file `fileName` of `language`; a file that does
// not exist opens empty. Errors of the file pass to the caller.
using TUnitTranslationFileOpener =
    std::function<std::unique_ptr<TUnitTranslationFile>(const QString& fileName, TAppLanguage language)>;
void SetUnitTranslationFileOpener(TUnitTranslationFileOpener opener);

// The message translator: opens and caches the unit translation file of each
// message unit for the current language.
class TMessageTranslator : public TComponent
{
    TAVORIN_CLASS_INFO
public:
    explicit TMessageTranslator(TComponent* owner = nullptr);
    ~TMessageTranslator() override;

    TAppLanguage CurrentLanguage() const;
    // Unit name -> open translation file; made on first use.
    TStringList* CacheList();

    QString GetRepositoryPath() const;
    QString GetPathOfCurrentLanguage() const;
    QString GetFullFileName(const QString& idFile) const;

    // Looks one message up in the unit's file; `result` is left unchanged
    // while translation is not active.
    void TranslateMessage(QString& result, const QString& idFile, const QString& idMessage,
                          const QString& originalMessage, const QString& defaultTranslation);

    void EmptyCache();

    TUnitTranslationFile* GetUnitTranslator(const QString& idFile);
    TUnitTranslationFile* GetCachedTranslator(const QString& idFile);
    void PutCachedTranslator(const QString& idFile, std::unique_ptr<TUnitTranslationFile> translator);
    std::unique_ptr<TUnitTranslationFile> OpenUnitTranslator(const QString& idFile);

private:
    std::unique_ptr<TStringList> FCacheList;
};

// Translation state of the process.
extern TAppLanguage DefaultLanguage;
extern TAppLanguage CurrentLanguage;
extern QString RepositoryPath;
extern bool UpdateMode;
extern QString EnabledLanguages;
extern TAppLanguage FallbackEnabledLanguage;
extern QString DataLanguages;
extern QString GUILanguages;
extern QString LocalizedDescriptionLanguages;

// The single message translator (nullptr outside StartPzMultiLanguage /
// FinishPzMultiLanguage).
TMessageTranslator* MessageTranslator();

// Unit start and end of the translation engine. The start registers the
// translation files of the library as the unit translation files; the end
// saves the translatable-property list when it holds changes and frees it,
// the cached repositories and the message translator.
void StartPzMultiLanguage();
void FinishPzMultiLanguage();

// The translatable-property list loaded by InitTranslator (nullptr before).
TCDSTrxPropList* TrxPropList();

QString GetMsgMultiLanguage(const QString& unitName, const QString& messageId, const QString& italianText,
                            const QString& englishText);
QString TranslateMessageText(const QString& unitName, const QString& messageId, const QString& italianText,
                             const QString& otherText, TAppLanguage otherLanguage);

void InitTranslator(const QString& repositoryPath, TAppLanguage currentLanguage, bool updateMode,
                    TAppLanguage defaultLanguage);
void SetCurrentLanguage(TAppLanguage language);
void SetRepositoryPath(const QString& path);
TAppLanguage GetDefaultLanguage();
TAppLanguage GetCurrentLanguage();
bool IsCurrentLanguageItalian();
bool IsCurrentLanguage(TAppLanguage language);
bool IsTranslationActive();

TAppLanguage LanguageCodeToAppLanguage(const QString& code);
QString GetLanguageDisplayName(TAppLanguage language);
bool IsLanguageEnabled(const QString& code);
bool IsAppLanguageEnabled(TAppLanguage language);
bool IsMultiLanguageEnabled();

// The language chosen by the user, kept in the settings store under
// HKEY_CURRENT_USER "\Software\<Company>\<AppKey>", value "Language" (the
// three-letter code). A missing or empty value reads as the current language.
TAppLanguage ReadAppLanguage(const QString& company, const QString& appKey);
void WriteAppLanguage(const QString& company, const QString& appKey, TAppLanguage language);

// Registers the reflected classes of the library; called once at start-up.
void RegisterPzLibClasses();
