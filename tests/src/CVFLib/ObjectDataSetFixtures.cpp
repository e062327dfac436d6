/*
 * Describes the test classes to the reflection and persistence layers and builds the data that the
 * object data-set tests run on. Each ClassInfo function ties string names to members, and the
 * tests later reach fields through those strings. SetUpTestSuite starts the framework and then
 * registers the classes with their storage model. TObjdsStore adds an XML connector over a
 * temporary folder, while PlainList and PlainExposer build in-memory data on first use. TearDown
 * releases that data before the notifiers.
 */
#include "ObjectDataSetFixtures.h"

#include "FileUtils.h"
#include "PersaAttribute.h"
#include "PersaMetadata.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PzPersaXML.h"
#include "Reflection.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

// The static is built on the first call and returned by reference after that, so the address of
// the result identifies the class and can be compared.
const TClassInfo& TObjdsPlainItem::ClassInfo()
{
    using C = TObjdsPlainItem;
    // Born, Seen and Stamp all return TDateTime, so the explicit type argument is what tells a
    // date, a time and a full time stamp apart. Label is given a getter alone because it is
    // computed from the ID: 3 gives "#3".
    static const TClassInfo info(TClassInfoBuilder<C>("TObjdsPlainItem")
                                     .Parent<TPersistent>()
                                     .Factory()
                                     .Property("ID", &C::ID, &C::SetID)
                                     .Property("NAME", &C::NAME, &C::SetNAME)
                                     .Property("Active", &C::Active, &C::SetActive)
                                     .Property("Price", &C::Price, &C::SetPrice)
                                     .Property<TDateType>("Born", &C::Born, &C::SetBorn)
                                     .Property<TTimeType>("Seen", &C::Seen, &C::SetSeen)
                                     .Property<TDateTimeType>("Stamp", &C::Stamp, &C::SetStamp)
                                     .Property("Ratio", &C::Ratio, &C::SetRatio)
                                     .Property("Kind", &C::Kind, &C::SetKind)
                                     .Property("Kinds", &C::Kinds, &C::SetKinds)
                                     .Property("Parent", &C::Parent, &C::SetParent)
                                     .Property("Label", &C::Label)
                                     .Property("Big", &C::Big, &C::SetBig));
    return info;
}

const TClassInfo& TObjdsOrder::ClassInfo()
{
    using C = TObjdsOrder;
    // The four pointers start as null and this class never assigns them, yet its getters and
    // setters dereference them at once. The Field entries publish them with their underscore, the
    // Property entries publish the plain values.
    static const TClassInfo info(TClassInfoBuilder<C>("TObjdsOrder")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Name", &C::_Name)
                                     .Field("_Notes", &C::_Notes)
                                     .Field("_Picture", &C::_Picture)
                                     .Field("_Amount", &C::_Amount)
                                     .Property("Name", &C::Name, &C::SetName)
                                     .Property("Notes", &C::Notes, &C::SetNotes)
                                     .Property("Picture", &C::Picture, &C::SetPicture)
                                     .Property("Amount", &C::Amount, &C::SetAmount));
    return info;
}

const TClassInfo& TObjdsShelf::ClassInfo()
{
    using C = TObjdsShelf;
    // Only Title has a value property. The two containers are published as fields, and their
    // attributes without the underscore are added in RegisterObjdsClasses.
    static const TClassInfo info(TClassInfoBuilder<C>("TObjdsShelf")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Title", &C::_Title)
                                     .Field("_Orders", &C::_Orders)
                                     .Field("_Links", &C::_Links)
                                     .Property("Title", &C::Title, &C::SetTitle));
    return info;
}

const TClassInfo& TObjdsTag::ClassInfo()
{
    using C = TObjdsTag;
    // The factory takes the collection, matching the constructor, so a collection that knows only
    // this class info can create its own items.
    static const TClassInfo info(TClassInfoBuilder<C>("TObjdsTag")
                                     .Parent<TCollectionItem>()
                                     .Factory<TCollection*>()
                                     .Property("Text", &C::Text, &C::SetText));
    return info;
}

const TClassInfo& TObjdsOrderHolder::ClassInfo()
{
    using C = TObjdsOrderHolder;
    // The typed Order property is the step from a plain object to a persistent one in a path such
    // as "Order.Amount".
    static const TClassInfo info(TClassInfoBuilder<C>("TObjdsOrderHolder")
                                     .Parent<TPersistent>()
                                     .Factory()
                                     .Property("Order", &C::Order, &C::SetOrder));
    return info;
}

namespace {

// Finds or adds: an attribute that already has this name is returned as it is, and the type, size
// and class name passed in are then ignored. Registering twice therefore adds no duplicates.
TPersaAttributeMetadata* addAttribute(TPersaClassMetadata* metadata, const char* name, TPersaAttributeType type,
                                      int size = 0, const QString& objectClassName = QString())
{
    if (TPersaAttributeMetadata* found = metadata->AttributeMetadatas()->Find(name))
        return found;
    TPersaAttributeMetadata* attribute = metadata->AttributeMetadatas()->Add();
    attribute->SetName(name);
    attribute->SetAttributeType(type);
    attribute->SetSize(size);
    attribute->SetObjectClassName(objectClassName);
    return attribute;
}

} // namespace

void RegisterObjdsClasses()
{
    RegisterClass(TObjdsPlainItem::ClassInfo());
    RegisterClass(TObjdsTag::ClassInfo());
    RegisterClass(TObjdsOrderHolder::ClassInfo());
    PersaRegisterClasses({&TObjdsOrder::ClassInfo(), &TObjdsShelf::ClassInfo()});
    // The metadata is looked up by class info, after both persistent classes have been registered
    // above.
    TPersaClassMetadata* order = TPersaObject::Metadata(TObjdsOrder::ClassInfo());
    order->SetPersistence(TPersaPersistence::peStored);
    // OrderFile spells out this storage name as its folder, so the two must change together.
    order->SetStorageName(QStringLiteral("Orders"));
    TPersaAttributeMetadata* name = addAttribute(order, "Name", TPersaAttributeType::atString, 20);
    name->SetIsIndexed(true);
    name->SetDisplayLabel(QStringLiteral("Order name"));
    addAttribute(order, "Notes", TPersaAttributeType::atMemo);
    addAttribute(order, "Picture", TPersaAttributeType::atBlob);
    addAttribute(order, "Amount", TPersaAttributeType::atFloat);
    TPersaClassMetadata* shelf = TPersaObject::Metadata(TObjdsShelf::ClassInfo());
    shelf->SetPersistence(TPersaPersistence::peStored);
    shelf->SetStorageName(QStringLiteral("Shelves"));
    shelf->SetDefaultContainerName(QStringLiteral("Orders"));
    addAttribute(shelf, "Title", TPersaAttributeType::atString);
    // Containers have no size; the 0 is there only to reach the last argument, the class of the
    // elements.
    addAttribute(shelf, "Orders", TPersaAttributeType::atParts, 0, QStringLiteral("TObjdsOrder"));
    addAttribute(shelf, "Links", TPersaAttributeType::atReferences, 0, QStringLiteral("TObjdsOrder"));
}

// FTemp is declared before FRoot and FConnector, so the folder exists by the time this body runs,
// and it is removed only after the connector is destroyed.
TObjdsStore::TObjdsStore()
{
    FRoot = FTemp.path() + QStringLiteral("/Dict");
    // QTemporaryDir creates only its own folder, so the subfolder has to be made here.
    QDir().mkpath(FRoot);
    auto* accessor = new TXMLFilesAccessor(&FConnector);
    accessor->SetRootFolder(FRoot);
    FConnector.SetAccessor(accessor);
}

// The stores are emptied while the connector and its folder still exist, since members are
// destroyed after this body.
TObjdsStore::~TObjdsStore()
{
    FConnector.ObjectStores()->Clear();
}

QStringList TObjdsStore::Files() const
{
    QStringList files;
    QDirIterator it(FRoot, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // The extra 1 drops the slash: with the root "/tmp/x/Dict" of 11 characters,
    // "/tmp/x/Dict/Orders/a.xml" becomes "Orders/a.xml".
    while (it.hasNext())
        files << it.next().mid(FRoot.size() + 1);
    // QDirIterator promises no order, so sorting makes the result comparable.
    files.sort();
    return files;
}

// A file that can't be opened and an empty file both give an empty array.
QByteArray TObjdsStore::Bytes(const QString& relativeName) const
{
    QFile file(FRoot + u'/' + relativeName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString TObjdsStore::OrderFile(const QString& id) const
{
    // Only %1 is replaced; the ".1" after it is literal, so id "7" gives
    // "Orders/TObjdsOrder.7.1.xml".
    return QStringLiteral("Orders/TObjdsOrder.%1.1.xml").arg(id);
}

TPersaObjectPtr<TObjdsOrder> TObjdsStore::NewOrder(const QString& id, const QString& name)
{
    TPersaObjectPtr<TObjdsOrder> order(TPersaObject::Create<TObjdsOrder>(&FConnector));
    order->SetId(id);
    order->SetName(name);
    order->Store();
    return order;
}

void ObjectDataSetTest::SetUpTestSuite()
{
    PersaPersistenceStartup();
    RegisterObjdsClasses();
}

void ObjectDataSetTest::TearDownTestSuite()
{
    PersaPersistenceShutdown();
}

void ObjectDataSetTest::SetUp()
{
    PersaCreateObjectNotifiers();
}

// The exposer goes first because it works on the list. Both are reset by hand since members would
// otherwise outlive this call and be destroyed after the notifiers are freed.
void ObjectDataSetTest::TearDown()
{
    FExposer.reset();
    FList.reset();
    PersaFreeObjectNotifiers();
}

// Later calls in the same test return the same list with whatever changes were made to it. The
// list owns its items, so resetting it frees them.
TObjectList* ObjectDataSetTest::PlainList()
{
    if (!FList) {
        FList = std::make_unique<TObjectList>(true);
        FList->Add(new TObjdsPlainItem(1, QStringLiteral("Rossi")));
        FList->Add(new TObjdsPlainItem(2, QStringLiteral("Bianchi")));
        FList->Add(new TObjdsPlainItem(3, QStringLiteral("Verdi")));
    }
    return FList.get();
}

// The mode and the class are set before the subject, so the content is already known to be plain
// items when the list arrives.
TPersaExposer* ObjectDataSetTest::PlainExposer()
{
    if (!FExposer) {
        FExposer = std::make_unique<TPersaExposer>();
        FExposer->SetMode(TPersaAccessMode::amContent);
        FExposer->SetObjectClassName(QStringLiteral("TObjdsPlainItem"));
        FExposer->SetSubject(PlainList());
    }
    return FExposer.get();
}
