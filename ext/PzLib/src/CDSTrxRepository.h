#pragma once

#include "CDSTranslator.h"

#include <QString>

// Status of a repository row and its character in the Status field.
enum class TReposTrxStatus { rsDaTradurre, rsDaVerificare, rsTradotto, rsAutoTradotto };
TAVORIN_ENUM_NAMES(TReposTrxStatus, "rsDaTradurre", "rsDaVerificare", "rsTradotto", "rsAutoTradotto");
inline constexpr char16_t ReposTrxStatusChars[] = {u'!', u'?', u'*', u'@'};
// A Status character outside the table reads as this ordinal.
inline constexpr TReposTrxStatus ReposTrxStatusUnknown = TReposTrxStatus(4);
QChar ReposTrxStatusChar(TReposTrxStatus status);
TReposTrxStatus ReposTrxStatusOfChar(const QString& statusText);

// What the list of a repository shows.
struct TDictFilterSpec
{
    bool ShowUntranslated = false;
    bool ShowAutoTranslated = false;
    QString FromValue;
    QString ToValue;
};

// The dictionary of one language and kind of text: each distinct original
// line with its translation, status and use count.
class TCDSTrxRepository : public TTrxClientDataSet
{
    TAVORIN_CLASS_INFO

public:
    explicit TCDSTrxRepository(TComponent* owner = nullptr);
    ~TCDSTrxRepository() override;

    using TTrxClientDataSet::SetFileName;
    // Path + language code + "/Repository/" + stem + "TrxRepository.xml".
    void SetFileName(TReposType reposType, TAppLanguage language, const QString& path);

    const QString& RepositoryPath() const { return FRepositoryPath; }
    void SetRepositoryPath(const QString& path) { FRepositoryPath = path; }
    TAppLanguage Language() const { return FLanguage; }
    // A different language closes the data set.
    void SetLanguage(TAppLanguage language);

    void OpenCDS() override;
    void LoadStatistics(const QString& text) override;
    void StoreStatistics(QString& text) override;

    bool GetTranslatedValue(const QString& value, QString& translatedValue, TReposTrxStatus& translatedStatus);
    void SetTranslatedValue(const QString& value, TReposTrxStatus status);
    TReposTrxStatus RecordStatus() const;
    void SetRecordStatus(TReposTrxStatus status) { SetTranslatedValue(QString(), status); }

    // Adds each line of `originals` with the line of `translations` at the
    // same position; nothing when both have lines and their counts differ.
    void AddStrings(const QString& originals, const QString& translations, bool noCapitalsNames);

    void ReadStatistics();
    int TotMessages() const { return FTotMessages; }
    int MsgTranslated() const { return FMsgTranslated; }
    int MsgAutoTranslated() const { return FMsgAutoTranslated; }
    int MsgUntranslated() const { return FTotMessages - FMsgTranslated; }
    double PercTranslated() const;

    const TDictFilterSpec& FilterSpec() const { return FFilterSpec; }
    void SetFilterSpec(const TDictFilterSpec& spec);
    void ResetFilterSpec();
    // The filter text of `spec`.
    static QString FilterTextOf(const TDictFilterSpec& spec);

    TField* OrigValueField() const { return FOrigValueField; }
    TField* TrxField() const { return FTrxField; }
    TField* CountField() const { return FCountField; }
    TField* StatusField() const { return FStatusField; }

protected:
    void CreateFields() override;
    void DestroyFields() override;
    void DoBeforePost() override;

private:
    void AddString(const QString& original, const std::optional<QString>& translation, bool noCapitalsNames);

    QString FRepositoryPath;
    TAppLanguage FLanguage = TAppLanguage::mlItalian;
    TDictFilterSpec FFilterSpec;
    int FTotMessages = 0;
    int FMsgTranslated = 0;
    int FMsgAutoTranslated = 0;
    TField* FOrigValueField = nullptr;
    TField* FTrxField = nullptr;
    TField* FCountField = nullptr;
    TField* FStatusField = nullptr;
};

// The cached repository of a type and language, created and opened on first
// request; nullptr for the default language. `path` is used only when the
// repository is created.
TCDSTrxRepository* GetTrxRepository(TReposType reposType, TAppLanguage language, const QString& path);
// Frees every cached repository (at the end of the engine).
void FreeTrxRepositories();

void RegisterCDSTrxRepositoryClasses();
