/*
 * Tests a client dataset that pairs database rows with persistent objects. Each test gets a new
 * temporary directory holding a Firebird database with an ITEMS table and an XML object store; for
 * the item classes, addRow writes the same id to both. Rows pass from a query through a provider
 * to the client, which takes the object's class and id from the row. The tests cover that choice
 * of class, object changes reaching the record, deletion, local ordering and two parsing helpers.
 * Class metadata is set up once, before any object is made.
 */
#include "PzPersaPresentation.h"

#include "FDConnection.h"
#include "FDDataSet.h"
#include "IndexDefs.h"
#include "PersaMetadata.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaStreamable.h"
#include "PersaXML.h"
#include "Provider.h"
#include "PzPersaAttributes.h"
#include "PzPersaPersistence.h"
#include "PzPersaXML.h"
#include "Reflection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A referenced object with one text N.
class TCdsRef : public TPzPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TCdsRef(TPersaConnector* connector = nullptr) : TPzPersaObject(connector) {}
    TPzPersaString* _N = nullptr;

protected:
    // Creates the attribute and publishes it through _N, the member that ClassInfo registers as a
    // field, before passing on to the base class. FN keeps ownership, so _N must not be deleted.
    void BeforeCreateAttributes() override
    {
        FN = std::make_unique<TPzPersaString>(this);
        _N = FN.get();
        TPzPersaObject::BeforeCreateAttributes();
    }

private:
    std::unique_ptr<TPzPersaString> FN;
};

// The rows' class: a Name and a reference R.
class TCdsItem : public TPzPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TCdsItem(TPersaConnector* connector = nullptr) : TPzPersaObject(connector) {}
    TPzPersaString* _Name = nullptr;
    TPzPersaReference* _R = nullptr;

protected:
    void BeforeCreateAttributes() override
    {
        FName = std::make_unique<TPzPersaString>(this);
        FR = std::make_unique<TPzPersaReference>(this);
        _Name = FName.get();
        _R = FR.get();
        TPzPersaObject::BeforeCreateAttributes();
    }

private:
    std::unique_ptr<TPzPersaString> FName;
    std::unique_ptr<TPzPersaReference> FR;
};

// Adds no attribute of its own; it exists so that a row can name a descendant of the dataset's
// class.
class TCdsSpecialItem : public TCdsItem
{
    TAVORIN_CLASS_INFO

public:
    explicit TCdsSpecialItem(TPersaConnector* connector = nullptr) : TCdsItem(connector) {}
};

// The local static is built on the first call, and later calls return the same object. The name
// given here is the one the CLASS column holds and PersaFindClass looks up.
const TClassInfo& TCdsRef::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCdsRef>("TCdsRef")
                                     .Parent<TPzPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_N", &TCdsRef::_N));
    return info;
}

const TClassInfo& TCdsItem::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCdsItem>("TCdsItem")
                                     .Parent<TPzPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Name", &TCdsItem::_Name)
                                     .Field("_R", &TCdsItem::_R));
    return info;
}

const TClassInfo& TCdsSpecialItem::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TCdsSpecialItem>("TCdsSpecialItem").Parent<TCdsItem>().Factory<TPersaConnector*>());
    return info;
}

// Leaves an attribute that is already there untouched, so repeated calls add no duplicate. The
// storage name is the name in upper case, for instance "Name" becomes "NAME". The object class
// name matters for references only and is otherwise empty.
void addAttribute(TPersaClassMetadata* metadata, const char* name, TPersaAttributeType type,
                  const QString& objectClassName = QString())
{
    if (metadata->AttributeMetadatas()->Find(name))
        return;
    TPersaAttributeMetadata* attribute = metadata->AttributeMetadatas()->Add();
    attribute->SetName(name);
    attribute->SetAttributeType(type);
    attribute->SetObjectClassName(objectClassName);
    attribute->SetStorageName(QString::fromLatin1(name).toUpper());
}

// Marks the class as stored and returns its metadata, so that the caller can go on to add
// attributes.
TPersaClassMetadata* storedClass(const TClassInfo& aClass, const char* parent, const char* storage)
{
    TPersaClassMetadata* metadata = TPersaObject::Metadata(aClass);
    metadata->SetParentName(QString::fromLatin1(parent));
    metadata->SetPersistence(TPersaPersistence::peStored);
    metadata->SetStorageName(QString::fromLatin1(storage));
    return metadata;
}

class DictDataSetClientTest : public ::testing::Test
{
protected:
    // Runs once for the suite, because the metadata belongs to the classes and not to a single
    // fixture.
    static void SetUpTestSuite()
    {
        PersaPersistenceStartup();
        PersaRegisterClasses({&TCdsRef::ClassInfo(), &TCdsItem::ClassInfo(), &TCdsSpecialItem::ClassInfo()});
        addAttribute(storedClass(TCdsRef::ClassInfo(), "TPzPersaObject", "Refs"), "N", TPersaAttributeType::atString);
        TPersaClassMetadata* item = storedClass(TCdsItem::ClassInfo(), "TPzPersaObject", "Items");
        addAttribute(item, "Name", TPersaAttributeType::atString);
        addAttribute(item, "R", TPersaAttributeType::atReference, QStringLiteral("TCdsRef"));
        // Shares the storage name with its parent, so the files of both classes lie in the same
        // Items folder.
        storedClass(TCdsSpecialItem::ClassInfo(), "TCdsItem", "Items");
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

        FDatabase = std::make_unique<TFDConnection>();
        FDatabase->Params().Add(QStringLiteral("DriverID=FB"));
        FDatabase->Params().Add(QStringLiteral("Database=") + FTemp.filePath(QStringLiteral("db/rows.fdb")));
        FDatabase->Params().Add(QStringLiteral("User_Name=SYSDBA"));
        // The directory is new for each test, so there is no database file yet and opening has to
        // create it.
        FDatabase->Params().Add(QStringLiteral("CreateDatabase=Yes"));
        FDatabase->Open();
        FDatabase->ExecSQL(QStringLiteral(
            "CREATE TABLE ITEMS (ID VARCHAR(32) NOT NULL, CLASS VARCHAR(64), NAME VARCHAR(40), RID VARCHAR(32), "
            "RN VARCHAR(40))"));

        // Gives the store a reference target, R1, which ObjectChangesReachTheRecord retrieves and
        // assigns.
        TPersaObjectPtr<TCdsRef> ref(TPersaObject::Create<TCdsRef>(&FConnector));
        ref->SetId(QStringLiteral("R1"));
        ref->SetDescription(QStringLiteral("first ref"));
        ref->_N->SetValue(QStringLiteral("nval"));
        ref->Store();
        addRow("A1", "TCdsItem", "alpha");
        addRow("B2", "TCdsSpecialItem", "beta");
        // This row names a class that does not descend from TCdsItem, and addRow stores no object
        // for it.
        addRow("C3", "TCdsRef", "gamma");
    }
    // The order matters: the client goes before FOwner, which was given to it as owner and would
    // otherwise delete it first, leaving FClient to delete it again. The query held by FOwner goes
    // before the connection it uses.
    void TearDown() override
    {
        FClient.reset();
        FOwner.reset();
        FDatabase.reset();
        FConnector.ObjectStores()->Clear();
        PersaFreeObjectNotifiers();
    }

    // Writes a table row and, for the two item classes, an object with the same id. For example,
    // "B2" with TCdsSpecialItem stores an object described as "item B2" and inserts its row, while
    // a TCdsRef row gets no object. RID and RN are left null.
    void addRow(const char* id, const char* className, const char* name)
    {
        const QString klass = QString::fromLatin1(className);
        if (klass.startsWith(QStringLiteral("TCdsItem")) || klass == QStringLiteral("TCdsSpecialItem")) {
            TPersaObjectPtr<TPersaObject> object(
                TPersaObject::Create(*PersaFindClass(klass), &FConnector));
            // The condition above admits only TCdsItem and its descendant, which makes this cast
            // valid.
            auto* item = static_cast<TCdsItem*>(object.get());
            item->SetId(QString::fromLatin1(id));
            item->SetDescription(QStringLiteral("item ") + QString::fromLatin1(id));
            item->_Name->SetValue(QString::fromLatin1(name));
            item->Store();
        }
        FDatabase->ExecSQL(QStringLiteral("INSERT INTO ITEMS (ID, CLASS, NAME) VALUES ('%1', '%2', '%3')")
                               .arg(QString::fromLatin1(id), klass, QString::fromLatin1(name)));
    }

    // The rows through a provider over a query, ordered by Id.
    TPzPersaClientDataSet& OpenClient()
    {
        FOwner = std::make_unique<TComponent>();
        auto* query = new TFDQuery(FOwner.get());
        query->SetConnection(FDatabase.get());
        query->SQL().SetText(
            QStringLiteral("SELECT ID, CLASS, NAME, RID AS \"R.Id\", RN AS \"R.N\" FROM ITEMS ORDER BY ID"));
        auto* provider = new TDataSetProvider(FOwner.get());
        provider->SetName(QStringLiteral("Prov"));
        provider->SetDataSet(query);
        FClient = std::make_unique<TPzPersaClientDataSet>(FOwner.get());
        FClient->SetGetDictionaryAttributes(false);
        FClient->SetConnector(&FConnector);
        FClient->SetObjectClassName(QStringLiteral("TCdsItem"));
        // The provider is found by name, so this must match the name set above; both components
        // share the same owner.
        FClient->SetProviderName(QStringLiteral("Prov"));
        FClient->Open();
        return *FClient;
    }

    // Declared first and so destroyed last: the directory is removed only after the members that
    // keep files in it are gone.
    QTemporaryDir FTemp;
    TPersaXMLConnector FConnector;
    std::unique_ptr<TFDConnection> FDatabase;
    std::unique_ptr<TComponent> FOwner;
    std::unique_ptr<TPzPersaClientDataSet> FClient;
};

TEST_F(DictDataSetClientTest, ClassColumnPicksADescendantAndRefusesAForeignClass)
{
    TPzPersaClientDataSet& client = OpenClient();
    ASSERT_EQ(client.RecordCount(), 3);
    EXPECT_EQ(client.CurrentObject(), nullptr);
    // Switching this on loads the object for the row already current, without a move.
    client.SetAutoLoadCurrentObject(true);
    ASSERT_NE(client.CurrentObject(), nullptr);
    EXPECT_EQ(client.CurrentObject()->ClassName(), QStringLiteral("TCdsItem"));
    client.Next();
    ASSERT_NE(client.CurrentObject(), nullptr);
    EXPECT_EQ(client.CurrentObject()->ClassName(), QStringLiteral("TCdsSpecialItem"));
    EXPECT_EQ(client.CurrentObject()->Id(), QStringLiteral("B2"));
    try {
        client.Next();
        // FAIL returns from the test instead of throwing, so the handler below sees only errors
        // raised by the dataset.
        FAIL() << "foreign class accepted";
    } catch (const EPersaError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("TCdsRef"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("3"))) << e.Message().toStdString();
    }
    // The refused row leaves no current object, rather than keeping the one from B2.
    EXPECT_EQ(client.CurrentObject(), nullptr);
}

TEST_F(DictDataSetClientTest, ObjectChangesReachTheRecord)
{
    TPzPersaClientDataSet& client = OpenClient();
    client.SetAutoLoadCurrentObject(true);
    auto* item = static_cast<TCdsItem*>(client.CurrentObject());
    ASSERT_NE(item, nullptr);
    item->_Name->SetValue(QStringLiteral("changed"));
    // The value shows in the record at once, with no post in between.
    EXPECT_EQ(client.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("changed"));
    TPersaObjectPtr<TPzPersaObject> ref(
        TPzPersaObject::Retrieve(TCdsRef::ClassInfo(), QStringLiteral("R1"), false, false, &FConnector));
    // One assignment fills two fields: the id of the reference and, through "R.N", the text held
    // by the referenced object.
    item->_R->SetValue(ref.get());
    EXPECT_EQ(client.FieldByName(QStringLiteral("R.Id"))->AsString(), QStringLiteral("R1"));
    EXPECT_EQ(client.FieldByName(QStringLiteral("R.N"))->AsString(), QStringLiteral("nval"));
    client.Cancel();
    // Cancelling released the object; the next one is loaded afresh.
    EXPECT_EQ(client.CurrentObject(), nullptr);
    client.UpdateCurrentObject();

    client.SetAutoUpdateRecordContent(false);
    // The earlier pointer belonged to the object released by Cancel, so it has to be fetched
    // again.
    item = static_cast<TCdsItem*>(client.CurrentObject());
    ASSERT_NE(item, nullptr);
    item->_Name->SetValue(QStringLiteral("quiet"));
    // The value "alpha" proves two things: the cancelled "changed" is gone, and "quiet" stayed in
    // the object.
    EXPECT_EQ(client.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("alpha"));
}

TEST_F(DictDataSetClientTest, DeleteDisposesTheObject)
{
    TPzPersaClientDataSet& client = OpenClient();
    client.SetAutoLoadCurrentObject(true);
    ASSERT_EQ(client.CurrentObject()->Id(), QStringLiteral("A1"));
    client.Delete();
    EXPECT_EQ(client.RecordCount(), 2);
    // The path is built from the storage name, class name and id, so its absence shows that
    // deleting the row reached the XML store, while the file of B2 stays.
    EXPECT_FALSE(QFile::exists(FTemp.path() + QStringLiteral("/Dict/Items/TCdsItem.A1.1.xml")));
    EXPECT_TRUE(QFile::exists(FTemp.path() + QStringLiteral("/Dict/Items/TCdsSpecialItem.B2.1.xml")));
    // The next row becomes current after the delete, and its object is loaded with it.
    EXPECT_EQ(client.CurrentObject()->Id(), QStringLiteral("B2"));
}

TEST_F(DictDataSetClientTest, OrderClauseBuildsTheLocalIndex)
{
    // Automatic loading stays off here, so the TCdsRef row can become current without being
    // refused.
    TPzPersaClientDataSet& client = OpenClient();
    client.SetOrderByClause(QStringLiteral("NAME DESC"));
    TIndexDef* index = client.IndexDefs().FindIndex(QStringLiteral("ORDERBY_INDEX"));
    ASSERT_NE(index, nullptr);
    // A descending column is listed in both Fields and DescFields.
    EXPECT_EQ(index->Fields(), QStringLiteral("NAME"));
    EXPECT_EQ(index->DescFields(), QStringLiteral("NAME"));
    EXPECT_EQ(client.IndexName(), QStringLiteral("ORDERBY_INDEX"));
    // The current row was alpha, so reading gamma shows that the cursor went to the first row of
    // the new order: gamma, beta, alpha.
    EXPECT_EQ(client.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("gamma"));

    client.SetOrderByClause(QStringLiteral("NAME"));
    // The index is looked up again because the new clause redefines it under the same name; no
    // descending column may remain from the previous clause.
    EXPECT_TRUE(client.IndexDefs().FindIndex(QStringLiteral("ORDERBY_INDEX"))->DescFields().isEmpty());
    EXPECT_EQ(client.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("alpha"));

    try {
        client.SetOrderByClause(QStringLiteral("NOPE DESC"));
        FAIL() << "clause accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("NOPE DESC"))) << e.Message().toStdString();
    }
    // A clause naming an unknown column is refused as a whole, so the previous index and clause
    // stay in force.
    EXPECT_EQ(client.IndexName(), QStringLiteral("ORDERBY_INDEX"));
    EXPECT_EQ(client.OrderByClause(), QStringLiteral("NAME"));

    client.Close();
    client.Open();
    // The local index does not survive closing and opening the dataset again.
    EXPECT_TRUE(client.IndexName().isEmpty());
}

TEST_F(DictDataSetClientTest, OrderClauseAndColumnAliasReading)
{
    struct Case
    {
        const char* clause;
        const char* fields;
        bool descending;
    };
    // Surrounding blanks are dropped, and a lone DESC gives a descending order with no field.
    const Case clauses[] = {
        {"NAME", "NAME", false}, {"NAME DESC", "NAME", true}, {" NAME ", "NAME", false}, {"DESC", "", true}};
    for (const Case& c : clauses) {
        const TPzOrderClause parsed = ParseOrderClause(QString::fromLatin1(c.clause));
        EXPECT_EQ(parsed.Fields, QString::fromLatin1(c.fields)) << c.clause;
        EXPECT_EQ(parsed.Descending, c.descending) << c.clause;
    }
    const QString statement = QStringLiteral("SELECT T.NAME as \"Nome\", T.CODE FROM T");
    // The alias comes back as written but without its quotes, and the column is matched regardless
    // of case. A column without an alias, an unknown column and an alias whose quote is never
    // closed all give an empty result.
    EXPECT_EQ(FindColumnAlias(statement, QStringLiteral("T.NAME")), QStringLiteral("Nome"));
    EXPECT_EQ(FindColumnAlias(statement, QStringLiteral("t.name")), QStringLiteral("Nome"));
    EXPECT_TRUE(FindColumnAlias(statement, QStringLiteral("T.CODE")).isEmpty());
    EXPECT_TRUE(FindColumnAlias(statement, QStringLiteral("MISSING")).isEmpty());
    EXPECT_TRUE(FindColumnAlias(QStringLiteral("SELECT A AS \"open"), QStringLiteral("A")).isEmpty());
}

} // namespace
