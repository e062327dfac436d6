#pragma once

#include "ClientDataSet.h"
#include "Fields.h"
#include "PzMultiLanguage.h"
#include "VarRec.h"

#include <QMap>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>

class TCDSTrxRepository;

// The three repositories of a language (index into the repository cache).
enum class TReposType { rtForms, rtUnits, rtGeneral };
TAVORIN_ENUM_NAMES(TReposType, "rtForms", "rtUnits", "rtGeneral");
inline constexpr int ReposTypeCount = 3;
// File-name stems of the repositories, by TReposType.
inline constexpr const char* ReposTypeStems[ReposTypeCount] = {"Forms", "Units", "General"};

// Record types of the Type field; rows of form properties are "F", message rows "M".
inline constexpr const char* TrxRecordTypes[] = {"D", "A", "F", "M", "P", "C"};

// A Status character outside the table reads as this ordinal, which matches
// no status.
inline constexpr TAppTrxStatus TrxStatusUnknown = TAppTrxStatus(5);
TAppTrxStatus TrxStatusOfChar(const QString& statusText);

// The first `width` UTF-16 units of `text`, one fewer when the cut would
// split a character in two.
QString LeftWholeChars(const QString& text, int width);

// Another session holds the lock file of a translation file.
class ETranslatorLockException : public EMultiLanguageException
{
public:
    ETranslatorLockException(const QString& lockFileName, const QString& message);
    static ETranslatorLockException CreateLckFmt(const QString& lockFileName, const QString& msg,
                                                 std::initializer_list<TVarRec> args);
    const QString& LockFileName() const { return FLockFileName; }
    QString ClassName() const override { return QStringLiteral("ETranslatorLockException"); }

private:
    QString FLockFileName;
};

// Memo field of a translation file: its display text is one line.
class TTrxMemoField : public TMemoField
{
    TAVORIN_CLASS_INFO

public:
    TTrxMemoField() = default;

protected:
    void GetText(QString& text, bool displayText) const override;
};

// Client data set stored as a readable XML data packet in UTF-8 with a
// statistics header, guarded by a lock file while a session edits it.
//
// The file is read and written only by OpenCDS and SaveReformatXMLUTF8:
// closing never writes it.
class TTrxClientDataSet : public TClientDataSet
{
    TAVORIN_CLASS_INFO

public:
    explicit TTrxClientDataSet(TComponent* owner = nullptr);
    ~TTrxClientDataSet() override;

    const QString& FileName() const { return FTrxFileName; }
    void SetFileName(const QString& fileName) { FTrxFileName = fileName; }
    // Text of the lock file; locks are taken only when it is not empty.
    const QString& SessionUserName() const { return FSessionUserName; }
    void SetSessionUserName(const QString& name) { FSessionUserName = name; }
    bool LockedFile() const { return FLockedFile; }
    // The file name with its extension replaced by ".lck".
    QString LockFileName() const;

    virtual void LoadStatistics(const QString& text);
    virtual void StoreStatistics(QString& text);
    virtual void OpenCDS();
    virtual void SaveReformatXMLUTF8(bool force);
    virtual void ReloadData();

    void CancelUpdates() override;

protected:
    void CloseCursor() override;
    void InternalEdit() override;
    void InternalDelete() override;
    void DoBeforeInsert() override;

    void TakeLock();
    void ReleaseLock();
    // Closes from a destructor: a failure cannot reach a caller there, so it
    // goes to the process-wide error hook.
    void CloseForDestruction() noexcept;
    // Reads the statistics header of the file (its first lines) into
    // LoadStatistics; the file's error when it cannot be read.
    void ReadStatisticsHeader();
    // Inserts the header "<!--stat:" lines ":stat-->" after the XML
    // declaration of `text`; a text without "?>" gets none.
    static void InsertStatisticsHeader(QString& text, const QStringList& lines);
    // The name=value lines of the header in `text` (empty without one).
    static QStringList StatisticsLines(const QString& text);
    // The integer value of `name` in the header lines; 0 when absent or empty.
    static int StatisticsValue(const QStringList& lines, const QString& name);
    static QString StatisticsText(const QStringList& lines, const QString& name);

    // A bound field, or an error naming the field and the file when the
    // file lacks it.
    TField* RequireField(TField* field, const char* name) const;
    bool Editing() const;
    // Calls `visit` on each row the data set shows now, once each, also when
    // a change takes a row out of the filter (a plain walk would then skip
    // the next row). The controls are detached meanwhile; afterwards the
    // position comes back, or the first row when that row is no longer shown.
    void ForEachShownRow(const std::function<void()>& visit);

private:
    QString FTrxFileName;
    QString FSessionUserName;
    bool FLockedFile = false;
};

// One translation file: the rows of one form level or one message unit.
class TCDSTranslator : public TTrxClientDataSet
{
    TAVORIN_CLASS_INFO

public:
    explicit TCDSTranslator(TComponent* owner = nullptr);
    static TCDSTranslator* CreateCDSTranslator(TComponent* owner, const QString& fileName, TAppLanguage language);
    ~TCDSTranslator() override;

    TAppLanguage TranslateLang() const { return FTranslateLang; }
    void SetTranslateLang(TAppLanguage language) { FTranslateLang = language; }
    TCDSTranslator* InheritedTranslator() const { return FInheritedTranslator; }
    void SetInheritedTranslator(TCDSTranslator* translator) { FInheritedTranslator = translator; }

    void OpenCDS() override;
    void SaveReformatXMLUTF8(bool force) override;
    void LoadStatistics(const QString& text) override;
    void StoreStatistics(QString& text) override;

    // Reads the statistics header of the file while the data set is closed.
    void ReadStatistics();
    int TotMessages() const { return FTotMessages; }
    int MsgTranslated() const { return FMsgTranslated; }
    int MsgAutoTranslated() const { return FMsgAutoTranslated; }
    int MsgToVerify() const { return FMsgToVerify; }
    int MsgToIgnore() const { return FMsgToIgnore; }
    int TotMsgTranslated() const { return FMsgTranslated + FMsgAutoTranslated + FMsgToIgnore; }
    int TotMsgUntranslated() const { return FTotMessages - TotMsgTranslated() - FMsgToVerify; }
    double PercTranslated() const;

    void IgnoreAllUntranslated(bool saveData);
    void UntranslateAllIgnored(bool saveData);
    void ReplaceStatus(TAppTrxStatus fromStatus, TAppTrxStatus toStatus, bool saveData);

    TAppTrxStatus RecordStatus() const;
    void SetRecordStatus(TAppTrxStatus status) { SetRecordValues(status, std::nullopt, std::nullopt); }
    void SetRecordValues(TAppTrxStatus status, const std::optional<QString>& original,
                         const std::optional<QString>& translation);
    void SetDeleted(bool deleted, const std::optional<QString>& className);
    void MarkAllDeleted();
    bool FindTranslation(const QString& componentName, const QString& propertyName, QString& text);
    // Sets OriginalStr and TranslationStr from OriginalValue and Translation.
    void SyncShortStrings();

    const TTrxStatusSet& ActiveFilter() const { return FActiveFilter; }
    void SetActiveFilter(const TTrxStatusSet& filter);

    // Exchange with the repositories of the file's language.
    void GetStringsFromRepository(TReposType reposType);
    void LoadStringsFromRepository(TCDSTrxRepository* trxRepository);
    void PutStringsIntoRepository(TReposType reposType, bool all, bool noCapitalsNames, bool saveData);
    void SaveStringsIntoRepository(TCDSTrxRepository* trxRepository, bool all, bool noCapitalsNames, bool saveData);

    // Property access of the form translator; here nothing is handled.
    virtual bool GetPropValue(TObject* instance, const QString& propName, QString& value);
    virtual void SetPropValue(TObject* instance, const QString& propName, const QString& value);

    // The form translator's walk over one component: each row of the
    // translatable-property list whose class the instance has and whose
    // property it publishes is read; a non-empty text is translated, or in
    // update mode recorded. True when at least one property was read.
    bool TranslateComponent(TObject* instance, const QString& componentName, bool updateMode);
    // The stored translation, else the ancestor levels'; an empty
    // translation stops the search. True when a translation was applied.
    bool TranslateProperty(TObject* instance, const QString& componentName, const QString& propertyName);
    // Adds a row for the text unless this level or an ancestor already holds it.
    void UpdateComponentRecord(TObject* instance, const QString& componentName, const QString& propertyName,
                               const QString& value);
    bool CheckRecord(TObject* instance, const QString& componentName, const QString& propertyName,
                     const QString& value, bool ownLevel);

    TField* TrxField() const { return FTrxField; }
    TField* OrigValueField() const { return FOrigValueField; }
    TField* TypeField() const { return FTypeField; }
    TField* StatusField() const { return FStatusField; }
    TField* CompNameField() const { return FCompNameField; }
    TField* PropNameField() const { return FPropNameField; }
    TField* ClassNameField() const { return FClassNameField; }
    TField* OrigStrField() const { return FOrigStrField; }
    TField* TrxStrField() const { return FTrxStrField; }
    TField* DeletedField() const { return FDeletedField; }

    TFieldClass GetFieldClass(TFieldType type) const override;

protected:
    void CreateFields() override;
    void DestroyFields() override;
    void DoBeforePost() override;

private:
    void BindTrxFields();
    void TranslationChange(TField* sender);

    TAppLanguage FTranslateLang = TAppLanguage::mlItalian;
    TCDSTranslator* FInheritedTranslator = nullptr;
    TTrxStatusSet FActiveFilter;
    int FTotMessages = 0;
    int FMsgTranslated = 0;
    int FMsgAutoTranslated = 0;
    int FMsgToVerify = 0;
    int FMsgToIgnore = 0;
    TField* FTypeField = nullptr;
    TField* FCompNameField = nullptr;
    TField* FPropNameField = nullptr;
    TField* FOrigValueField = nullptr;
    TField* FTrxField = nullptr;
    TField* FStatusField = nullptr;
    TField* FDeletedField = nullptr;
    TField* FClassNameField = nullptr;
    TField* FOrigStrField = nullptr;
    TField* FTrxStrField = nullptr;
};

// The list of translatable properties, "TrxDefine.xml" of the repository.
class TCDSTrxPropList : public TTrxClientDataSet
{
    TAVORIN_CLASS_INFO

public:
    explicit TCDSTrxPropList(TComponent* owner = nullptr);
    ~TCDSTrxPropList() override;

    void OpenCDS() override;

    TField* ComponentClassNameField() const { return FComponentClassNameField; }
    TField* PropertyNameField() const { return FPropertyNameField; }
    TField* FieldTrxKind() const { return FFieldTrxKind; }

    // The class registered under `className` (ignoring case), resolved once
    // per name; nullptr when no class has that name.
    const TClassInfo* RegisteredClass(const QString& className);

protected:
    void DoAfterOpen() override;
    void DoAfterClose() override;

private:
    QMap<QString, const TClassInfo*> FRegisteredClassList;
    TField* FComponentClassNameField = nullptr;
    TField* FPropertyNameField = nullptr;
    TField* FFieldTrxKind = nullptr;
};

// The unit translation files of the message lookup, opened as TCDSTranslator.
std::unique_ptr<TUnitTranslationFile> OpenCDSUnitTranslationFile(const QString& fileName, TAppLanguage language);

void RegisterCDSTranslatorClasses();
