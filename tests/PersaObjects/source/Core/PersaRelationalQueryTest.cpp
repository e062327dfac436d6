// Refreshing the objects of a relational query.
#include "PersaAttribute.h"
#include "PersaBrokers.h"
#include "PersaMetadata.h"
#include "PersaObject.h"
#include "PersaObjectReference.h"
#include "PersaTestBroker.h"

#include "Reflection.h"

#include <gtest/gtest.h>

namespace {

class TRqStored : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TRqStored(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    // The test uses this pointer straight after TPersaObject::Create without setting it, so it has
    // to be filled by then.
    TPersaString* _Name = nullptr;
};

} // namespace

const TClassInfo& TRqStored::ClassInfo()
{
    // The static is built on the first call and shared by all later ones, so registration,
    // metadata lookup and creation refer to the same class description.
    static const TClassInfo info(TClassInfoBuilder<TRqStored>("TRqStored")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Name", &TRqStored::_Name));
    return info;
}

namespace {

// The query logs its open and close steps and takes its fetched objects from a list the test
// fills, so RefreshObjects runs without a real result set.
class TRqQuery : public TPersaCustomRelationalQuery
{
public:
    using TPersaCustomRelationalQuery::TPersaCustomRelationalQuery;
    QStringList Log;
    QList<TPersaObject*> Fetched;

protected:
    void InternalOpen() override { Log << QStringLiteral("open"); }
    void InternalClose() override { Log << QStringLiteral("close"); }
    void GetFetchedObjects(TPersaObjectReferenceList& list) override
    {
        for (TPersaObject* object : Fetched)
            list.Add(object);
    }
};

TEST(TPersaCustomRelationalQuery, RefreshesOnlyTheObjectsStillInMemory)
{
    RegisterClass(TRqStored::ClassInfo());
    PersaCreateObjectNotifiers();
    TPersaClassMetadata* metadata = TPersaObject::Metadata(TRqStored::ClassInfo());
    metadata->SetPersistence(TPersaPersistence::peStored);
    // The attribute is added only when the metadata lacks it, so setting up again on the same
    // metadata creates no duplicate. This has to come before the first object is created.
    if (!metadata->AttributeMetadatas()->Find(QStringLiteral("Name"))) {
        TPersaAttributeMetadata* name = metadata->AttributeMetadatas()->Add();
        name->SetName(QStringLiteral("Name"));
        name->SetAttributeType(TPersaAttributeType::atString);
    }
    TTestConnector connector;
    // The downcast holds because Create is given the class info of TRqStored itself.
    TPersaObjectPtr<TRqStored> stored(static_cast<TRqStored*>(TPersaObject::Create(TRqStored::ClassInfo(), &connector)));
    stored->_Name->SetValue(QStringLiteral("kept"));
    stored->Store();
    TPersaObjectPtr<TRqStored> loose(static_cast<TRqStored*>(TPersaObject::Create(TRqStored::ClassInfo(), &connector)));
    // This object gets an id but is never stored, which sets it apart from the first one.
    loose->SetId(QStringLiteral("not-stored"));
    // The new value stays unsaved, so memory says "changed in memory" while the store has "kept";
    // only a real reload can bring "kept" back.
    stored->_Name->SetValue(QStringLiteral("changed in memory"));
    // Clearing here drops the entries left by Store, so the log compared below holds only what the
    // refresh caused.
    connector.TestBroker().Log.clear();

    TRqQuery query(&connector);
    query.Fetched = {stored.get(), loose.get()};
    query.RefreshObjects();
    // A refresh reopens the query, closing it first.
    EXPECT_EQ(query.Log, QStringList({"close", "open"}));
    // Both objects were fetched, but one retrieve is expected: the object that was never stored is
    // not asked for.
    EXPECT_EQ(connector.TestBroker().Log, QStringList({QStringLiteral("retrieve %1").arg(stored->Id())}));
    EXPECT_EQ(stored->_Name->GetValue(), QStringLiteral("kept"));
}

} // namespace
