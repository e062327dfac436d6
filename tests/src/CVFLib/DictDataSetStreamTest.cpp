/*
 * Checks how datasets over persistent objects read, write and store them. A note class with
 * translated memos is the test object, and a stub dictionary resolver supplies field properties.
 * An exposer shows a single note and a selector shows the notes stored in a temporary folder; the
 * tests edit through fields or directly on the objects and then compare both sides. Languages and
 * hooks are global state, so the fixture puts them back after each test. Several tests make one
 * store or close fail to see what state the dataset is left in.
 */
#include "PzPersaPresentation.h"

#include "DataSource.h"
#include "PersaMetadata.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaStreamable.h"
#include "PersaXML.h"
#include "PzPersaAttributes.h"
#include "PzPersaPersistence.h"
#include "PzDictionary.h"
#include "PzFields.h"
#include "PzPersaXML.h"
#include "Reflection.h"
#include "StringList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// A stored note with a multi-language memo: the master Notes holds the
// master-language text, ITA_Notes and ENG_Notes the translations.
class TDdsNote : public TPzPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TDdsNote(TPersaConnector* connector = nullptr) : TPzPersaObject(connector) {}

    // Raw pointers to the attributes owned by FAttributes and FRank, valid as long as the note
    // lives.
    TPzPersaMemo* _Notes = nullptr;
    TPzPersaMemo* _ITA_Notes = nullptr;
    TPzPersaMemo* _ENG_Notes = nullptr;
    TPzPersaInteger* _Rank = nullptr;
    // Makes the next store fail.
    bool FailStore = false;

    // Only Description has a fixed set of values. Other names leave the list as it was, which
    // means no restriction.
    void GetAllowedValues(const QString& name, TStrings* list) const override
    {
        if (name == QStringLiteral("Description"))
            for (const char* value : {"low", "high"})
                list->Add(QString::fromLatin1(value));
    }
    // The filter comes in with a default and the note type is put in front of it, so the default
    // choice stays available after it.
    void GetDialogFilter(const QString& name, QString& filter) const override
    {
        if (name == QStringLiteral("Id"))
            filter = QStringLiteral("Notes|*.note|") + filter;
    }

    QString Notes() const { return _Notes->GetValue(); }
    void SetNotes(const QString& v) { _Notes->SetValue(v); }
    int Rank() const { return _Rank->GetValue(); }
    void SetRank(int v) { _Rank->SetValue(v); }

protected:
    // Fills the pointers before the parent's step, which then finds all four attributes in place.
    void BeforeCreateAttributes() override
    {
        FAttributes[0] = std::make_unique<TPzPersaMemo>(this);
        FAttributes[1] = std::make_unique<TPzPersaMemo>(this);
        FAttributes[2] = std::make_unique<TPzPersaMemo>(this);
        FRank = std::make_unique<TPzPersaInteger>(this);
        _Notes = FAttributes[0].get();
        _ITA_Notes = FAttributes[1].get();
        _ENG_Notes = FAttributes[2].get();
        _Rank = FRank.get();
        TPzPersaObject::BeforeCreateAttributes();
    }
    // Links the memos once the parent has finished creating attributes. The link goes both ways:
    // each translation points to its master, and the master finds a translation by language
    // number. Both sides must agree when a language is added.
    void AfterCreateAttributes() override
    {
        TPzPersaObject::AfterCreateAttributes();
        _Notes->SetIsMultiLanguage(true);
        for (TPzPersaMemo* translation : {_ITA_Notes, _ENG_Notes}) {
            translation->SetIsTranslation(true);
            translation->OwnerMultiLangAttr = _Notes;
        }
        // Only Italian and English get an entry. A language without one, such as German in the
        // tests, falls back to the master memo.
        _Notes->MultiLangTrxAttributes[size_t(TAppLanguage::mlItalian)] = _ITA_Notes;
        _Notes->MultiLangTrxAttributes[size_t(TAppLanguage::mlEnglish)] = _ENG_Notes;
    }
    void BeforeStore() override
    {
        if (FailStore) {
            // Cleared before the throw, so the failure happens once and a retry on the same note
            // succeeds.
            FailStore = false;
            throw EPersaError(QStringLiteral("refused %s"), {Id()});
        }
        TPzPersaObject::BeforeStore();
    }

private:
    // Index 0 is the master, 1 the Italian and 2 the English memo; BeforeCreateAttributes relies
    // on this order.
    std::unique_ptr<TPzPersaMemo> FAttributes[3];
    std::unique_ptr<TPzPersaInteger> FRank;
};

const TClassInfo& TDdsNote::ClassInfo()
{
    using C = TDdsNote;
    // Notes and Rank are registered as attribute fields and also as properties with getter and
    // setter. The translations are registered as fields only, so they are reached through the
    // master or their pointers.
    static const TClassInfo info(TClassInfoBuilder<C>("TDdsNote")
                                     .Parent<TPzPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Notes", &C::_Notes)
                                     .Field("_ITA_Notes", &C::_ITA_Notes)
                                     .Field("_ENG_Notes", &C::_ENG_Notes)
                                     .Field("_Rank", &C::_Rank)
                                     .Property("Notes", &C::Notes, &C::SetNotes)
                                     .Property("Rank", &C::Rank, &C::SetRank));
    return info;
}

// Skips names that already exist, so calling it again is harmless. "ITA_Notes" gets the storage
// name "ITA_NOTES".
void addAttribute(TPersaClassMetadata* metadata, const char* name, TPersaAttributeType type)
{
    if (metadata->AttributeMetadatas()->Find(name))
        return;
    TPersaAttributeMetadata* attribute = metadata->AttributeMetadatas()->Add();
    attribute->SetName(name);
    attribute->SetAttributeType(type);
    attribute->SetStorageName(QString::fromLatin1(name).toUpper());
}

// A dictionary that knows the note class: Description is a combo box, Id a
// file name, every field visible and editable.
class TDdsResolver : public TPzDictionaryResolver
{
public:
    using TPzDictionaryResolver::TPzDictionaryResolver;
    // Logs each attribute request as class and name, for example "TDdsNote.Rank". The tests use it
    // to see whether the dictionary was asked at all.
    QStringList Asked;

    // Connecting does nothing and reports success, because this resolver answers from code and has
    // no database behind it.
    bool Connect(const QString&, bool) override { return true; }
    bool Disconnect() override { return true; }
    void InitializeResolver() override {}
    void FinalizeResolver() override {}
    // Answers for every name. The added " (dictionary)" shows where a label came from when the
    // class model could have supplied one too.
    bool GetAttributeProperties(TAttributeAndFieldProperties& properties, const QString& className,
                                const QString& name, TNameType, TNameType, bool, bool) override
    {
        Asked << className + u'.' + name;
        properties.Visible = true;
        properties.Editable = true;
        properties.DisplayLabel = name + QStringLiteral(" (dictionary)");
        if (name == QStringLiteral("Description"))
            properties.ExtFieldType = TExtFieldType::xftComboBox;
        else if (name == QStringLiteral("Id"))
            properties.ExtFieldType = TExtFieldType::xftFileName;
        return true;
    }
    bool GetStandardLayout(const QString&, const QString&, QString&) override { return false; }
    void SaveStandardLayout(const QString&, const QString&, const QString&, const QString&) override {}
    int GetHelpContext(const QString&, const QString&) override { return 0; }
    // Accepts the note class only and leaves the name as given.
    bool AdjustClassName(QString& className) override { return className == QStringLiteral("TDdsNote"); }
    void CheckPath() override {}
    TObject* GetConnectionObject() override { return nullptr; }
    void ComputeDictClasses(const TDictionaryClassEvent&) override {}
    void GetDictClasses(TStringList*) override {}
};

class DictDataSetStreamTest : public ::testing::Test
{
protected:
    // Runs once for the suite: startup first, then registration, then the metadata that makes
    // notes storable with their four attributes.
    static void SetUpTestSuite()
    {
        PersaPersistenceStartup();
        PersaRegisterClasses({&TDdsNote::ClassInfo()});
        TPersaClassMetadata* note = TPersaObject::Metadata(TDdsNote::ClassInfo());
        note->SetParentName(QStringLiteral("TPzPersaObject"));
        note->SetPersistence(TPersaPersistence::peStored);
        note->SetStorageName(QStringLiteral("Notes"));
        addAttribute(note, "Notes", TPersaAttributeType::atMemo);
        addAttribute(note, "ITA_Notes", TPersaAttributeType::atMemo);
        addAttribute(note, "ENG_Notes", TPersaAttributeType::atMemo);
        addAttribute(note, "Rank", TPersaAttributeType::atInteger);
    }
    static void TearDownTestSuite() { PersaPersistenceShutdown(); }

    void SetUp() override
    {
        PersaCreateObjectNotifiers();
        ASSERT_TRUE(FTemp.isValid());
        const QString root = FTemp.path() + QStringLiteral("/Dict");
        QDir().mkpath(root);
        auto* accessor = new TXMLFilesAccessor(&FConnector);
        accessor->SetRootFolder(root);
        FConnector.SetAccessor(accessor);
    }
    // Languages and hooks outlive the fixture. Without the reset an English data language would
    // reach the next test, and the hooks would keep references to a list that was local to a
    // finished test body.
    void TearDown() override
    {
        DataLanguage = TAppLanguage::mlItalian;
        MasterDataLanguage = TAppLanguage::mlItalian;
        FieldSecurityProc = {};
        SelectorActivationProc = {};
        FConnector.ObjectStores()->Clear();
        PersaFreeObjectNotifiers();
    }

    // Returns a note that is not stored yet. Tests that need it on disk call Store() on the
    // result.
    TPersaObjectPtr<TDdsNote> NewNote(const QString& id, const QString& description, int rank = 0)
    {
        TPersaObjectPtr<TDdsNote> note(TPersaObject::Create<TDdsNote>(&FConnector));
        note->SetId(id);
        note->SetDescription(description);
        note->SetRank(rank);
        return note;
    }

    // Reads a whole memo field as a form control would, through a blob stream and not through the
    // attribute. The buffer is sized from the stream, so "testo" takes 10 bytes for 5 characters.
    static QString ReadThrough(TDataSet& dataSet, const QString& fieldName)
    {
        std::unique_ptr<TStream> stream =
            dataSet.CreateBlobStream(dataSet.FieldByName(fieldName), TBlobStreamMode::bmRead);
        QByteArray bytes(int(stream->GetSize()), '\0');
        stream->Read(bytes.data(), bytes.size());
        // A memo field's bytes are the text's UTF-16 code units.
        return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    }
    static void WriteThrough(TDataSet& dataSet, const QString& fieldName, const QString& text)
    {
        // Two bytes per UTF-16 unit and no terminator: "nuovo" is written as 10 bytes. The dataset
        // must already be in edit mode.
        const QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        std::unique_ptr<TStream> stream =
            dataSet.CreateBlobStream(dataSet.FieldByName(fieldName), TBlobStreamMode::bmWrite);
        stream->Write(bytes.constData(), bytes.size());
    }

    // Opens a selector over all stored notes with the dictionary switched off, so tests do not
    // depend on a default dictionary. The notes are ordered by Id, which lets tests rely on A, B
    // and C being at positions 0, 1 and 2.
    std::unique_ptr<TPzPersaSelector> OpenSelector()
    {
        auto selector = std::make_unique<TPzPersaSelector>();
        selector->SetGetDictionaryAttributes(false);
        selector->SetConnector(&FConnector);
        selector->SetObjectClassName(QStringLiteral("TDdsNote"));
        selector->SetAutoCommand(QString(), QStringLiteral("Id"), QString());
        selector->Open();
        return selector;
    }

    // Declared first and destroyed last, so the files outlive the connector that uses them.
    QTemporaryDir FTemp;
    TPersaXMLConnector FConnector;
};

TEST_F(DictDataSetStreamTest, TranslationMemoFollowsTheDataLanguage)
{
    auto note = NewNote(QStringLiteral("N1"), QStringLiteral("first"));
    note->_Notes->SetValue(QStringLiteral("testo"));
    note->_ENG_Notes->SetValue(QStringLiteral("text"));
    TPzPersaExposer exposer;
    exposer.SetGetDictionaryAttributes(false);
    // The exposer gets a plain pointer. The note is declared earlier in the test and so outlives
    // it.
    exposer.SetSubject(note.get());
    exposer.Open();

    // Equal data languages: the master itself, copied into its translation.
    EXPECT_EQ(ReadThrough(exposer, QStringLiteral("Notes")), QStringLiteral("testo"));
    exposer.Edit();
    WriteThrough(exposer, QStringLiteral("Notes"), QStringLiteral("nuovo"));
    EXPECT_EQ(note->_Notes->GetValue(), QStringLiteral("nuovo"));
    // One write changed two memos: the master and the translation for the master language are kept
    // equal.
    EXPECT_EQ(note->_ITA_Notes->GetValue(), QStringLiteral("nuovo"));
    exposer.Cancel();

    // Another data language reads and writes its translation only.
    note->_Notes->SetValue(QStringLiteral("testo"));
    // The master was just set back to "testo" by hand, so the checks below do not depend on what
    // Cancel() restores.
    DataLanguage = TAppLanguage::mlEnglish;
    EXPECT_EQ(ReadThrough(exposer, QStringLiteral("Notes")), QStringLiteral("text"));
    exposer.Edit();
    WriteThrough(exposer, QStringLiteral("Notes"), QStringLiteral("new text"));
    EXPECT_EQ(note->_ENG_Notes->GetValue(), QStringLiteral("new text"));
    EXPECT_EQ(note->_Notes->GetValue(), QStringLiteral("testo"));
    exposer.Cancel();

    // Without a translation for the data language the master is used.
    DataLanguage = TAppLanguage::mlGerman;
    // German has no entry in the master's translation table. The English "text" is not used as a
    // substitute.
    EXPECT_EQ(ReadThrough(exposer, QStringLiteral("Notes")), QStringLiteral("testo"));

    // The memo's character case applies to text written through the field,
    // and the open stream shows the text as the memo keeps it.
    note->_Notes->SetCharCase(TPzCharCase::ccUpperCase);
    // The data language is still German here, so this write goes to the master memo.
    exposer.Edit();
    {
        TField* notes = exposer.FieldByName(QStringLiteral("Notes"));
        std::unique_ptr<TStream> stream = exposer.CreateBlobStream(notes, TBlobStreamMode::bmReadWrite);
        const QString text = QStringLiteral("perch\u00e9 no");
        stream->WriteBuffer(text.utf16(), text.size() * 2);
        // Writing leaves the position at the end, so it has to go back to the start before
        // reading.
        stream->SetPosition(0);
        const QByteArray bytes = stream->ReadBytes(stream->Size());
        EXPECT_EQ(QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2),
                  QStringLiteral("PERCH\u00c9 NO"));
    }
    EXPECT_EQ(note->_Notes->GetValue(), QStringLiteral("PERCH\u00c9 NO"));
    // The 9 characters take 18 bytes in the stream, but Bytes() returns UTF-8, where the accented
    // letter takes two bytes, so it gives 10.
    EXPECT_EQ(note->_Notes->Bytes(), QStringLiteral("PERCH\u00c9 NO").toUtf8());
    exposer.Cancel();
}

// Objects are stored in order up to the first failure. The error must then tell which ones are
// already saved, because they are not undone.
TEST_F(DictDataSetStreamTest, StoreAllObjectsNamesWhatIsStoredWhenItFails)
{
    for (const char* id : {"A", "B", "C"})
        NewNote(QString::fromLatin1(id), QStringLiteral("note %1").arg(id))->Store();
    auto selector = OpenSelector();
    ASSERT_EQ(selector->RecordCount(), 3);
    // Ranks become 10, 11 and 12, so each note has a change to store.
    for (int i = 0; i < 3; ++i)
        static_cast<TDdsNote*>(selector->Objects(i))->SetRank(10 + i);
    static_cast<TDdsNote*>(selector->Objects(1))->FailStore = true;
    try {
        selector->StoreAllObjects();
        FAIL() << "failure not raised";
    } catch (const EPersaError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("refused B"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Already stored: A"))) << e.Message().toStdString();
        // C comes after the failing B and was not reached, so it must not appear in the message.
        EXPECT_FALSE(e.Message().contains(QStringLiteral("C"))) << e.Message().toStdString();
    }
    // Nothing stored: the failure passes on as it is.
    static_cast<TDdsNote*>(selector->Objects(0))->SetRank(99);
    // A was stored by the first call. The new rank gives it a change again, so it is the first to
    // be stored and fails before any other.
    static_cast<TDdsNote*>(selector->Objects(0))->FailStore = true;
    try {
        selector->StoreAllObjects();
        FAIL() << "failure not raised";
    } catch (const EPersaError& e) {
        // Compares the whole message, which shows that no list of stored objects was added.
        EXPECT_EQ(e.Message(), QStringLiteral("refused A"));
    }
    // Both failure flags have cleared themselves, so the remaining changes go through.
    EXPECT_NO_THROW(selector->StoreAllObjects());
}

// Applying changes walks through the records, so it has to restore the current record and the
// controls even when a store throws.
TEST_F(DictDataSetStreamTest, ApplyAllChangesReturnsAndReenablesOnFailure)
{
    for (const char* id : {"A", "B", "C"})
        NewNote(QString::fromLatin1(id), QStringLiteral("note %1").arg(id))->Store();
    auto selector = OpenSelector();
    // With this option, changes made directly on the objects are counted as pending, without an
    // edit through the dataset.
    selector->SetOptions({TPersaExposerOption::eoSyncEdit});
    for (int i = 0; i < 3; ++i)
        static_cast<TDdsNote*>(selector->Objects(i))->SetRank(20 + i);
    EXPECT_EQ(selector->ChangeCount(), 3);
    EXPECT_TRUE(selector->UpdatesPending());
    selector->Next();
    ASSERT_EQ(selector->RecNo(), 2);
    // Objects() counts from 0 and RecNo() from 1: the failing object is record 3 while the cursor
    // is on record 2. The cursor check below therefore shows a real return and not a walk that
    // stopped there.
    static_cast<TDdsNote*>(selector->Objects(2))->FailStore = true;
    EXPECT_THROW(selector->ApplyAllChanges(), EPersaError);
    EXPECT_EQ(selector->RecNo(), 2);
    EXPECT_FALSE(selector->ControlsDisabled());

    selector->ApplyAllChanges();
    // The second call finishes the work and leaves no pending change, again with the cursor on
    // record 2.
    EXPECT_EQ(selector->ChangeCount(), 0);
    EXPECT_EQ(selector->RecNo(), 2);
}

TEST_F(DictDataSetStreamTest, HooksAreCalledAtTheirPoints)
{
    NewNote(QStringLiteral("A"), QStringLiteral("note A"))->Store();
    QStringList calls;
    // Both hooks write to one list, so their order relative to each other can be checked.
    SelectorActivationProc = [&calls](bool starting) { calls << (starting ? "start" : "end"); };
    FieldSecurityProc = [&calls](const TClassInfo* aClass, TField* field) {
        // Logs a single field to keep the list short. The class may be null, which is logged as a
        // dash.
        if (field->FieldName() == QStringLiteral("Rank"))
            calls << QStringLiteral("security %1").arg(aClass ? aClass->Name() : QStringLiteral("-"));
    };
    auto selector = OpenSelector();
    // The start comes before field security and the end after it, so the hook brackets the whole
    // activation.
    EXPECT_EQ(calls.first(), QStringLiteral("start"));
    EXPECT_EQ(calls.last(), QStringLiteral("end"));
    EXPECT_TRUE(calls.contains(QStringLiteral("security TDdsNote")));

    // A failing activation still reports its end.
    calls.clear();
    selector->Close();
    // Cleared again so that nothing logged during Close() counts in the exact comparison below.
    calls.clear();
    // Fails before the fields are set up, so no security entry is expected between start and end.
    selector->BeforeOpen = [](TDataSet*) { throw EDatabaseError(QStringLiteral("not now")); };
    EXPECT_THROW(selector->Open(), EDatabaseError);
    EXPECT_EQ(calls, QStringList({"start", "end"}));
}

// The detail has a parameter named like a field of the master. When the master moves, the
// parameter takes the new value and the detail stays open.
TEST_F(DictDataSetStreamTest, MasterFieldsFillTheSelectorParameters)
{
    for (const char* id : {"A", "B"})
        NewNote(QString::fromLatin1(id), QStringLiteral("note %1").arg(id))->Store();
    auto master = OpenSelector();
    TDataSource source;
    source.SetDataSet(master.get());

    TPzPersaSelector detail;
    detail.SetGetDictionaryAttributes(false);
    detail.SetConnector(&FConnector);
    detail.SetObjectClassName(QStringLiteral("TDdsNote"));
    // The :Id parameter is filled from the master's Id field because the names match.
    detail.SetAutoCommand(QStringLiteral("Id = :Id"), QString(), QString());
    detail.SetDataSource(&source);
    EXPECT_EQ(detail.DataSource(), &source);
    detail.Open();
    // The master goes from A to B, and the detail's parameter follows without a call on the
    // detail.
    master->Next();
    EXPECT_EQ(detail.Params()->FindParam(QStringLiteral("Id"))->Value().ToString(), QStringLiteral("B"));
    EXPECT_TRUE(detail.Active());

    // A failure while the master moves reopens the selector before it passes on.
    int failures = 1;
    // The counter goes from 1 to 0 on the first close, which throws; later closes pass. The detail
    // can therefore be closed normally at the end.
    detail.BeforeClose = [&failures](TDataSet*) {
        if (failures-- > 0)
            throw EDatabaseError(QStringLiteral("close refused"));
    };
    // The detail's error comes out of the master's move, so whoever moves the master has to expect
    // it.
    EXPECT_THROW(master->Prior(), EDatabaseError);
    EXPECT_TRUE(detail.Active());
    // Unlinks the detail while the source and the master still exist.
    detail.SetDataSource(nullptr);
}

TEST_F(DictDataSetStreamTest, DictionaryAttributesComeFromTheDefaultDictionaryAndTheClass)
{
    NewNote(QStringLiteral("A"), QStringLiteral("low"))->Store();
    TDdsResolver resolver;
    TPzDictionary dictionary;
    dictionary.SetDictionaryResolver(&resolver);
    // The selector below is never given a dictionary. It finds this one because it is the default.
    dictionary.SetIsDefault(true);
    ASSERT_EQ(TPzDictionary::GetDefaultDictionary(), &dictionary);

    TPzPersaSelector selector;
    selector.SetConnector(&FConnector);
    selector.SetObjectClassName(QStringLiteral("TDdsNote"));
    selector.SetAutoCommand(QString(), QStringLiteral("Id"), QString());
    selector.Open();
    EXPECT_TRUE(selector.DictionaryAttrUpdated());
    EXPECT_TRUE(resolver.Asked.contains(QStringLiteral("TDdsNote.Description")));
    TField* description = selector.FieldByName(QStringLiteral("Description"));
    // The model's label wins over the dictionary's.
    EXPECT_EQ(description->DisplayLabel(), QStringLiteral("Descrizione"));
    // Rank has no label in the class metadata, so the dictionary's label is used.
    EXPECT_EQ(selector.FieldByName(QStringLiteral("Rank"))->DisplayLabel(), QStringLiteral("Rank (dictionary)"));
    // The list comes from the note's GetAllowedValues(), which applies here because the dictionary
    // made the field a combo box.
    EXPECT_EQ(GetFieldAllowedValues(description)->CommaText(), QStringLiteral("low,high"));
    EXPECT_EQ(GetFieldDialogFilter(selector.FieldByName(QStringLiteral("Id"))),
              QStringLiteral("Notes|*.note|Tutti i file|*.*"));

    // Applied once: asking again changes nothing.
    resolver.Asked.clear();
    selector.LoadDictionaryAttributes();
    EXPECT_TRUE(resolver.Asked.isEmpty());
    // The default dictionary is global, so it is withdrawn before the local dictionary goes away,
    // and the resolver is detached after it.
    dictionary.SetIsDefault(false);
    dictionary.SetDictionaryResolver(nullptr);
}

} // namespace
