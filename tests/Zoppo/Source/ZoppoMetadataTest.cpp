/*
 * Runs a metadata catalog against a real temporary folder of YAML files and checks the loaded
 * objects, the observer texts, the error messages and the bytes left on disk. The fixture owns the
 * folder, the catalog and a recorder, but leaves Open to the tests, because the files have to be
 * in place before the catalog reads them. SampleCatalog tells the catalog its default class and
 * the registry to consult for other classes. The two tests at the end need no folder: they check
 * the registry's lookup order and the URIs built from names.
 */
#include "ZoppoMetadata.h"

#include "FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TZSample : public TZMetadata
{
    TAVORIN_CLASS_INFO
};
class TZSpecialSample : public TZSample
{
    TAVORIN_CLASS_INFO
};
class TZSampleItem : public TZMetadataItem
{
    TAVORIN_CLASS_INFO
};

// The second argument repeats the C++ base class, so it has to be changed together with the class
// declaration.
TAVORIN_DEFINE_CLASS_INFO(TZSample, TZMetadata)
TAVORIN_DEFINE_CLASS_INFO(TZSpecialSample, TZSample)
TAVORIN_DEFINE_CLASS_INFO(TZSampleItem, TZMetadataItem)

TZMetadataRegistry& sampleRegistry()
{
    // Both statics are initialised on the first call, so the classes are registered once however
    // often the catalog asks for its registry. The registry then lives on for the later tests in
    // the process.
    static TZMetadataRegistry registry;
    static const bool filled = [] {
        registry.RegisterClass(QStringLiteral("Special"), &TZSpecialSample::ClassInfo());
        // An id with the "Sys$" prefix can also be asked for without it: looking for "Builtin"
        // reaches this entry.
        registry.RegisterClass(QStringLiteral("Sys$Builtin"), &TZSpecialSample::ClassInfo());
        return true;
    }();
    (void)filled;
    return registry;
}

class SampleCatalog : public TZMetadataCatalog
{
protected:
    // This class is the fallback. A file without a Type loads as TZSample, while "Type: special"
    // goes through the registry and gives TZSpecialSample.
    TZMetadataClass GetObjectClassType() const override { return &TZSample::ClassInfo(); }
    TZMetadataRegistry* GetMetadataRegistry() const override { return &sampleRegistry(); }
};

class Recorder : public TQelNoRefCountObject, public IQelObserver
{
public:
    // Texts are kept in order of arrival, so a test can compare the whole sequence or just the
    // last one.
    QStringList Texts;
    void UpdateObserver(IQelSubject*, const QString& AContext) override { Texts << AContext; }
};

class ZoppoMetadataCatalogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without a
        // usable folder.
        ASSERT_TRUE(dir.isValid());
        catalog.SetPath(dir.path());
        // Attached before any test calls Open, so the texts sent while loading are recorded too.
        // Tests that care about later events clear Texts first.
        catalog.AttachObserver(&recorder);
    }
    // The recorder is destroyed before the catalog, so it has to be detached here; otherwise the
    // catalog would still hold an observer that no longer exists.
    void TearDown() override { catalog.DetachObserver(&recorder); }

    QString file(const QString& name) const { return dir.filePath(name); }
    // WriteOnly truncates, so a second write to the same name replaces the content. Without the
    // Text flag the bytes go out unchanged, which the byte comparisons rely on. The ASSERT leaves
    // just this helper, not the calling test.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing file reads as an empty array, just like an empty file, so tests that mean
    // existence ask QFileInfo::exists instead.
    QByteArray read(const QString& name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Returns a bare pointer. It is passed straight to the catalog when the call should succeed,
    // and kept in a unique_ptr when the call should throw, since a refused object stays with the
    // caller.
    TZSample* newSample(const QString& name)
    {
        auto* sample = new TZSample;
        sample->SetPersistentName(name);
        return sample;
    }

    // Declared first and so destroyed last: the folder is still there while the catalog is torn
    // down.
    QTemporaryDir dir;
    SampleCatalog catalog;
    Recorder recorder;
};

// Hand-written texts the writer would lay out differently (no byte-order
// mark, LF line ends, extra blanks), so a rewrite shows in the bytes.
const QByteArray customerText = "# customers\nPhysicalName:    CUSTOMERS\nFields:\n  Name: String(50)\n";
const QByteArray orderText = "PhysicalName: ORDERS\n";

} // namespace

TEST_F(ZoppoMetadataCatalogTest, OpenListsSortedYamlFilesOnlyAndLoadsThem)
{
    // Order is written before Customer, so the expected sequence below comes from sorting and not
    // from the order of creation.
    write(QStringLiteral("Order.yaml"), orderText);
    write(QStringLiteral("Customer.yaml"), customerText);
    write(QStringLiteral("Customer.yaml.Xk3bQz"), "leftover of an interrupted save: [");
    write(QStringLiteral(".Hidden.yaml"), "A: 1\n");
    write(QStringLiteral("Notes.txt"), "A: 1\n");
    write(QStringLiteral("Upper.YAML"), "A: 1\n");
    // A folder whose name fits the pattern must not be taken for an object file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Folder.yaml")));

    catalog.Open();
    ASSERT_TRUE(catalog.IsOpen());
    ASSERT_EQ(catalog.ObjectCount(), 2);
    // Loading reports the bare object name. Objects added later through AddObject are reported
    // with their full file name instead.
    EXPECT_EQ(recorder.Texts, (QStringList{QStringLiteral("ObjectAdded\tCustomer"), QStringLiteral("ObjectAdded\tOrder")}));
    EXPECT_EQ(catalog.ObjectName(0), QStringLiteral("Customer"));
    EXPECT_EQ(catalog.ObjectName(1), QStringLiteral("Order"));
    TZMetadata* customer = catalog.GetObject(0);
    EXPECT_EQ(customer->GetString(QStringLiteral("PhysicalName")), QStringLiteral("CUSTOMERS"));
    EXPECT_EQ(customer->Catalog(), &catalog);
    EXPECT_EQ(customer->PersistentFileName(), file(QStringLiteral("Customer.yaml")));
    EXPECT_NE(dynamic_cast<TZSample*>(customer), nullptr);
}

TEST_F(ZoppoMetadataCatalogTest, FindIgnoresCaseButDynamicObjectsNeedTheExactName)
{
    write(QStringLiteral("Customer.yaml"), customerText);
    catalog.Open();
    EXPECT_EQ(catalog.FindObject(QStringLiteral("customer")), catalog.GetObject(0));
    // The names are tried in turn: "Nothing" has no match, then "CUSTOMER" finds Customer
    // regardless of case.
    EXPECT_EQ(catalog.FindObject(QStringList{QStringLiteral("Nothing"), QStringLiteral("CUSTOMER")}),
              catalog.GetObject(0));
    EXPECT_EQ(catalog.FindObject(QStringLiteral("Nothing")), nullptr);
    try {
        catalog.ObjectByName(QStringList{QStringLiteral("A"), QStringLiteral("B")});
        FAIL();
    } catch (const EZError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Object A|B not found."));
    }

    TZSample* dynamic = newSample(QStringLiteral("Memory"));
    // A dynamic object lives under the given key beside the sorted index, which is why "memory"
    // misses it although "customer" finds Customer.
    catalog.AddDynamicObject(dynamic, QStringLiteral("Memory"));
    EXPECT_EQ(catalog.FindObject(QStringLiteral("Memory")), dynamic);
    EXPECT_EQ(catalog.FindObject(QStringLiteral("memory")), nullptr);
    // The second use of the key throws, and the unique_ptr then frees the refused sample.
    std::unique_ptr<TZSample> refused(newSample(QStringLiteral("x")));
    EXPECT_THROW(catalog.AddDynamicObject(refused.get(), QStringLiteral("Memory")), EListError);

    // A registered name makes a dynamic object of its class on first use.
    TZMetadata* builtin = catalog.FindObject(QStringLiteral("Builtin"));
    ASSERT_NE(dynamic_cast<TZSpecialSample*>(builtin), nullptr);
    // The second lookup returns the same object, so the first one created it and kept it.
    EXPECT_EQ(catalog.FindObject(QStringLiteral("Builtin")), builtin);
    // Still 1: Customer is counted, while the dynamic objects Memory and Builtin are not.
    EXPECT_EQ(catalog.ObjectCount(), 1);
}

TEST_F(ZoppoMetadataCatalogTest, AddingADuplicateNameKeepsTheIndex)
{
    write(QStringLiteral("Customer.yaml"), customerText);
    catalog.Open();
    // The name differs from the loaded Customer just in case, which is enough to make it a
    // duplicate.
    std::unique_ptr<TZSample> second(newSample(QStringLiteral("CUSTOMER")));
    try {
        catalog.AddObject(second.get());
        FAIL();
    } catch (const EZError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Duplicate object CUSTOMER."));
    }
    EXPECT_EQ(catalog.ObjectCount(), 1);
    EXPECT_EQ(catalog.GetObject(0)->GetString(QStringLiteral("PhysicalName")), QStringLiteral("CUSTOMERS"));

    // The new object goes to its sorted place, so Customer moves from position 0 to 1. Positions
    // held across an AddObject are therefore not stable.
    catalog.AddObject(newSample(QStringLiteral("Article")));
    EXPECT_EQ(catalog.ObjectName(0), QStringLiteral("Article"));
    EXPECT_EQ(recorder.Texts.last(), QStringLiteral("ObjectAdded\t") + file(QStringLiteral("Article.yaml")));
}

TEST_F(ZoppoMetadataCatalogTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    catalog.Open();
    // Covers the empty name, the dot folders, both kinds of slash and control characters. QChar(0)
    // puts a NUL in the middle of a five-character name, where code working on C strings would see
    // just "nul".
    const QStringList bad = {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../Outside"),
                             QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("/etc/x"),
                             QStringLiteral("nul") + QChar(0) + QStringLiteral("x"), QStringLiteral("tab\tname"),
                             QStringLiteral("line\nbreak")};
    for (const QString& name : bad) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(catalog.GetFullFileName(name), EZError);
        // The empty name is tested against the path check alone, not against AddObject.
        if (name.isEmpty())
            continue;
        std::unique_ptr<TZSample> sample(newSample(name));
        EXPECT_THROW(catalog.AddObject(sample.get()), EZError);
    }
    EXPECT_EQ(catalog.ObjectCount(), 0);
    // Saving after the refusals shows that no refused object stayed behind to be written. Hidden
    // entries are listed too, so a leftover temporary file would count.
    catalog.SaveAll();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // "../Outside" would have landed beside the temporary folder, so its parent is checked as
    // well.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(dir.path()).dir().filePath(QStringLiteral("Outside.yaml"))));
    // Spaces and letters outside ASCII are accepted; the refusal is about leaving the folder, not
    // about unusual names.
    EXPECT_EQ(catalog.GetFullFileName(QStringLiteral("Ünïcode name")),
              dir.path() + QStringLiteral("/Ünïcode name.yaml"));
}

TEST_F(ZoppoMetadataCatalogTest, TwoFilesDifferingOnlyInCaseAreRefused)
{
    write(QStringLiteral("Customer.yaml"), customerText);
    // Needs a file system that tells case apart. On one that doesn't, this write would replace the
    // first file and Open would find no duplicate.
    write(QStringLiteral("customer.yaml"), orderText);
    try {
        catalog.Open();
        FAIL();
    } catch (const EZError& e) {
        // The message names the later of the two in sort order: upper case sorts first, so
        // Customer is taken in and customer is refused.
        EXPECT_EQ(e.Message(), QStringLiteral("Duplicate object customer."));
    }
    EXPECT_FALSE(catalog.IsOpen());
    EXPECT_EQ(read(QStringLiteral("Customer.yaml")), customerText);
    EXPECT_EQ(read(QStringLiteral("customer.yaml")), orderText);
}

TEST_F(ZoppoMetadataCatalogTest, AFileThatDoesNotParseNamesFileAndLineAndLeavesTheCatalogClosed)
{
    write(QStringLiteral("Customer.yaml"), customerText);
    write(QStringLiteral("Broken.yaml"), "Name: x\n\tBad: y\n");
    try {
        catalog.Open();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(file(QStringLiteral("Broken.yaml")))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("line 2"))) << e.Message().toStdString();
    }
    // One bad file is enough to keep the whole catalog closed, even though Customer.yaml is well
    // formed.
    EXPECT_FALSE(catalog.IsOpen());
    EXPECT_EQ(read(QStringLiteral("Customer.yaml")), customerText);
}

TEST_F(ZoppoMetadataCatalogTest, SaveAllWritesOnlyWhatChanged)
{
    write(QStringLiteral("Customer.yaml"), customerText);
    write(QStringLiteral("Order.yaml"), orderText);
    catalog.Open();
    // Nothing has changed since loading, so both files must keep their hand-written layout. A
    // rewrite would add a byte-order mark and CRLF line ends.
    catalog.SaveAll();
    EXPECT_EQ(read(QStringLiteral("Customer.yaml")), customerText);
    EXPECT_EQ(read(QStringLiteral("Order.yaml")), orderText);

    // Position 1 is Order. Setting one value marks that object for writing and leaves Customer
    // alone.
    catalog.GetObject(1)->SetString(QStringLiteral("DisplayLabel"), QStringLiteral("Orders"));
    catalog.AddObject(newSample(QStringLiteral("Article")));
    catalog.SaveAll();
    EXPECT_EQ(read(QStringLiteral("Customer.yaml")), customerText);
    // A changed object is written out whole in the writer's layout: the three bytes of the UTF-8
    // byte-order mark, then both values with CRLF, including the PhysicalName line that was not
    // touched.
    EXPECT_EQ(read(QStringLiteral("Order.yaml")),
              QByteArray("\xEF\xBB\xBFPhysicalName: ORDERS\r\nDisplayLabel: Orders\r\n"));
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("Article.yaml"))));

    // Saved once, an object is written again only when it changes again; a
    // file removed behind the catalog's back is written again.
    write(QStringLiteral("Order.yaml"), orderText);
    catalog.SaveAll();
    EXPECT_EQ(read(QStringLiteral("Order.yaml")), orderText);
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("Customer.yaml"))));
    catalog.SaveAll();
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("Customer.yaml"))));
}

TEST_F(ZoppoMetadataCatalogTest, AFailedSaveLeavesTheOldFileWhole)
{
    write(QStringLiteral("Customer.yaml"), customerText);
    catalog.Open();
    TZMetadata* customer = catalog.GetObject(0);
    customer->SetString(QStringLiteral("PhysicalName"), QStringLiteral("CLIENTS"));
    // The tab in the child's name makes the save throw. The valid change to PhysicalName alone
    // would have been written, so the test covers an object that has to be saved but can't be.
    customer->AddChild(QStringLiteral("Bad\tName"), Variant(QStringLiteral("x")));
    EXPECT_THROW(catalog.SaveAll(), EQelError);
    EXPECT_EQ(read(QStringLiteral("Customer.yaml")), customerText);
    // Customer.yaml must be the sole file, hidden ones included, so a failed save may not leave a
    // temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Customer.yaml")});
}

TEST_F(ZoppoMetadataCatalogTest, DisposedObjectsLoseTheirFileOnSaveOnly)
{
    write(QStringLiteral("Customer.yaml"), customerText);
    write(QStringLiteral("Order.yaml"), orderText);
    catalog.Open();
    recorder.Texts.clear();
    // The object leaves the index at once and observers hear of it, but its file stays until the
    // next SaveAll.
    catalog.MarkObjectAsDisposed(catalog.GetObject(0));
    EXPECT_EQ(recorder.Texts, QStringList{QStringLiteral("ObjectDisposed\t") + file(QStringLiteral("Customer.yaml"))});
    EXPECT_EQ(catalog.ObjectCount(), 1);
    catalog.SaveAll();
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("Customer.yaml"))));

    // Customer is gone, so position 0 is now Order. Closing without SaveAll drops the pending
    // deletion and the file survives.
    catalog.MarkObjectAsDisposed(catalog.GetObject(0));
    catalog.Close();
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("Order.yaml"))));
}

TEST_F(ZoppoMetadataCatalogTest, RemoveDeleteAndRefresh)
{
    write(QStringLiteral("Customer.yaml"), customerText);
    write(QStringLiteral("Order.yaml"), orderText);
    catalog.Open();
    recorder.Texts.clear();

    // RemoveObject takes the object out of the catalog without destroying it, so the caller has to
    // own it from here on.
    std::unique_ptr<TZMetadata> removed(catalog.GetObject(0));
    catalog.RemoveObject(removed.get());
    EXPECT_EQ(catalog.ObjectCount(), 1);
    EXPECT_EQ(recorder.Texts.last(), QStringLiteral("ObjectRemoved\t") + file(QStringLiteral("Customer.yaml")));

    // DeleteObject empties the index but leaves Order.yaml on disk, and so Refresh can bring the
    // object back below.
    catalog.DeleteObject(0);
    EXPECT_EQ(catalog.ObjectCount(), 0);
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("Order.yaml"))));

    // Refresh picks up new files, reloads known ones and drops those whose
    // file has gone.
    catalog.AddObject(newSample(QStringLiteral("Gone")));
    write(QStringLiteral("Article.yaml"), "PhysicalName: ARTICLES\n");
    recorder.Texts.clear();
    catalog.Refresh();
    // Article is new, while Customer and Order return from the files that removing and deleting
    // them left alone.
    EXPECT_EQ(catalog.ObjectCount(), 3);
    EXPECT_EQ(catalog.ObjectName(0), QStringLiteral("Article"));
    EXPECT_EQ(catalog.ObjectName(1), QStringLiteral("Customer"));
    EXPECT_EQ(catalog.ObjectName(2), QStringLiteral("Order"));
    EXPECT_TRUE(recorder.Texts.contains(QStringLiteral("ObjectRemoved\t") + file(QStringLiteral("Gone.yaml"))));

    write(QStringLiteral("Article.yaml"), "PhysicalName: GOODS\n");
    catalog.Refresh();
    // Fetches the object again after Refresh instead of reusing an earlier pointer, and gets the
    // new content.
    EXPECT_EQ(catalog.GetObject(0)->GetString(QStringLiteral("PhysicalName")), QStringLiteral("GOODS"));
}

TEST_F(ZoppoMetadataCatalogTest, PositionsOutsideTheIndexAndMissingFiles)
{
    write(QStringLiteral("A.yaml"), orderText);
    write(QStringLiteral("B.yaml"), orderText);
    write(QStringLiteral("C.yaml"), orderText);
    catalog.Open();
    try {
        // Three files give positions 0 to 2. A position outside them throws and is named in the
        // message.
        catalog.GetObject(5);
        FAIL();
    } catch (const EZError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Object 5 not found."));
    }
    EXPECT_THROW(catalog.GetObject(-1), EZError);
    EXPECT_THROW(catalog.ObjectByName(QStringLiteral("D")), EZError);
}

TEST_F(ZoppoMetadataCatalogTest, TheTypeChoosesTheClass)
{
    write(QStringLiteral("Plain.yaml"), orderText);
    // The lower-case "special" matches the id registered as "Special", so the type is compared
    // without regard to case.
    write(QStringLiteral("Marked.yaml"), "Type: special\nPhysicalName: M\n");
    catalog.Open();
    EXPECT_EQ(catalog.FindObject(QStringLiteral("Plain"))->ClassName(), QStringLiteral("TZSample"));
    TZMetadata* marked = catalog.FindObject(QStringLiteral("Marked"));
    EXPECT_EQ(marked->ClassName(), QStringLiteral("TZSpecialSample"));
    EXPECT_EQ(marked->GetString(QStringLiteral("PhysicalName")), QStringLiteral("M"));
    EXPECT_EQ(marked->PersistentName(), QStringLiteral("Marked"));
    EXPECT_EQ(marked->Catalog(), &catalog);
}

TEST_F(ZoppoMetadataCatalogTest, ObjectsFromNodes)
{
    write(QStringLiteral("Customer.yaml"), customerText);
    catalog.Open();
    TQelTree tree;
    TQelNode* byName = tree.AddChild(QStringLiteral("Model"), Variant(QStringLiteral("Customer")));
    // A node with children but no value describes the object itself. The first lookup builds it
    // from the children, and later lookups for the same node return that same object.
    TQelNode* inline_ = tree.AddChild(QStringLiteral("Inline"));
    inline_->AddChild(QStringLiteral("PhysicalName"), Variant(QStringLiteral("T")));
    TQelNode* empty = tree.AddChild(QStringLiteral("Empty"));

    // The value "Customer" is taken as an object name, so the node leads to the indexed object and
    // nothing new is made.
    EXPECT_EQ(catalog.FindObjectByNode(byName), catalog.GetObject(0));
    TZMetadata* made = catalog.FindObjectByNode(inline_);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetString(QStringLiteral("PhysicalName")), QStringLiteral("T"));
    EXPECT_EQ(catalog.FindObjectByNode(inline_), made);
    EXPECT_EQ(catalog.FindObjectByNode(empty), nullptr);
    EXPECT_EQ(catalog.FindObjectByNode(nullptr), nullptr);
    try {
        catalog.ObjectByNode(nullptr);
        FAIL();
    } catch (const EZError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Object <nil> not found."));
    }
    TQelNode* missing = tree.AddChild(QStringLiteral("Model"), Variant(QStringLiteral("Nobody")));
    try {
        catalog.ObjectByNode(missing);
        FAIL();
    } catch (const EZError& e) {
        // The message shows the node as name and value, "Model:Nobody"; a null node appears as
        // "<nil>".
        EXPECT_EQ(e.Message(), QStringLiteral("Object Model:Nobody not found."));
    }
    // The object built for the node is handed back to the caller, who has to free it.
    // FindNonpersistentObject then finds nothing and, unlike FindObjectByNode, does not build a
    // new one.
    std::unique_ptr<TZMetadata> handedBack(catalog.DeleteNonpersistentObject(inline_));
    EXPECT_EQ(handedBack.get(), made);
    EXPECT_EQ(catalog.FindNonpersistentObject(inline_), nullptr);
}

TEST(ZoppoMetadata, RegistryLooksUpBothIdsThenTheirSystemForms)
{
    TZMetadataRegistry registry;
    registry.RegisterClass(QStringLiteral("One"), &TZSample::ClassInfo());
    registry.RegisterClass(QStringLiteral("Sys$Two"), &TZSpecialSample::ClassInfo());
    registry.RegisterClass(QStringLiteral("Sys$"), &TZMetadata::ClassInfo());
    struct Case
    {
        const char* id1;
        const char* id2;
        const TClassInfo* expected;
    };
    // Both plain ids are tried before either "Sys$" form. With "Two" and "One", the plain "Two" is
    // unknown and "One" matches, so TZSample wins although "Sys$Two" exists. With "Two" and "x"
    // neither plain id matches, and "Sys$Two" gives TZSpecialSample. With "x" and "y" all four
    // forms fail and the result is null.
    const Case cases[] = {
        {"one", "", &TZSample::ClassInfo()},        {"", "ONE", &TZSample::ClassInfo()},
        {"Two", "One", &TZSample::ClassInfo()},     {"Two", "x", &TZSpecialSample::ClassInfo()},
        {"x", "two", &TZSpecialSample::ClassInfo()}, {"", "", &TZMetadata::ClassInfo()},
        {"x", "y", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id1) + "/" + c.id2);
        EXPECT_EQ(registry.FindClass(QString::fromLatin1(c.id1), QString::fromLatin1(c.id2)), c.expected);
    }
    registry.UnregisterClass(QStringLiteral("Sys$"));
    try {
        registry.GetClass(QStringLiteral(""), QStringLiteral("Missing"));
        FAIL();
    } catch (const EQelError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Class Missing not found."));
    }
}

TEST(ZoppoMetadata, ResourceAndAccessURIs)
{
    TZSample sample;
    sample.SetPersistentName(QStringLiteral("Customer"));
    // The first part is the class name without its "TZ" prefix, the second the persistent name.
    EXPECT_EQ(sample.GetResourceURI(), QStringLiteral("metadata://Sample/Customer"));
    EXPECT_EQ(sample.GetACURI(), QStringLiteral("metadata://Sample/Customer"));
    // ResourceName replaces the persistent name in both URIs; ACName, set further down, then
    // overrides it for the access URI alone.
    sample.SetString(QStringLiteral("ResourceName"), QStringLiteral("Clients"));
    EXPECT_EQ(sample.GetResourceURI(), QStringLiteral("metadata://Sample/Clients"));
    EXPECT_EQ(sample.GetACURI(), QStringLiteral("metadata://Sample/Clients"));
    sample.SetString(QStringLiteral("ACName"), QStringLiteral("Guarded"));
    EXPECT_EQ(sample.GetACURI(), QStringLiteral("metadata://Sample/Guarded"));
    EXPECT_EQ(sample.GetResourceURI(), QStringLiteral("metadata://Sample/Clients"));

    auto* item = new TZSampleItem;
    item->SetName(QStringLiteral("Part"));
    sample.AddChild(item);
    // An item adds its class name to the URI of the metadata that holds it. Its own name, "Part",
    // does not appear.
    EXPECT_EQ(item->GetResourceURI(), QStringLiteral("metadata://Sample/Clients/SampleItem"));
    EXPECT_EQ(item->GetACURI(), item->GetResourceURI());
    auto* nested = new TZSampleItem;
    item->AddChild(nested);
    // An item inside another item does not continue the path: its URI starts afresh with its own
    // class name.
    EXPECT_EQ(nested->GetResourceURI(), QStringLiteral("metadata://SampleItem"));

    TZSample nameless;
    EXPECT_EQ(nameless.GetResourceURI(), QString());
}
