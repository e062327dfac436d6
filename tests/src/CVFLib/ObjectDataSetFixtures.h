#pragma once

// Classes the object data-set tests show: plain reflected objects with one
// property of each kind, and persistent orders on a shelf, stored as XML
// files in a folder the test makes.

#include "PersaBlob.h"
#include "PersaContainer.h"
#include "PersaObject.h"
#include "PersaPresentation.h"
#include "PersaXML.h"
#include "Collection.h"
#include "Persistent.h"

#include <QString>
#include <QTemporaryDir>

enum class TObjdsKind { okSmall, okMedium, okLarge };
TAVORIN_ENUM_NAMES(TObjdsKind, "okSmall", "okMedium", "okLarge");
using TObjdsKinds = TSet<TObjdsKind>;

class TObjdsPlainItem : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    TObjdsPlainItem() = default;
    TObjdsPlainItem(int id, const QString& name) : FID(id), FName(name) {}

    int ID() const { return FID; }
    void SetID(int v) { FID = v; }
    QString NAME() const { return FName; }
    void SetNAME(const QString& v) { FName = v; }
    bool Active() const { return FActive; }
    void SetActive(bool v) { FActive = v; }
    Currency Price() const { return FPrice; }
    void SetPrice(Currency v) { FPrice = v; }
    TDateTime Born() const { return FBorn; }
    void SetBorn(TDateTime v) { FBorn = v; }
    TDateTime Seen() const { return FSeen; }
    void SetSeen(TDateTime v) { FSeen = v; }
    TDateTime Stamp() const { return FStamp; }
    void SetStamp(TDateTime v) { FStamp = v; }
    double Ratio() const { return FRatio; }
    void SetRatio(double v) { FRatio = v; }
    TObjdsKind Kind() const { return FKind; }
    void SetKind(TObjdsKind v) { FKind = v; }
    TObjdsKinds Kinds() const { return FKinds; }
    void SetKinds(TObjdsKinds v) { FKinds = v; }
    TObjdsPlainItem* Parent() const { return FParent; }
    void SetParent(TObjdsPlainItem* v) { FParent = v; }
    QString Label() const { return QStringLiteral("#%1").arg(FID); }
    int64_t Big() const { return FBig; }
    void SetBig(int64_t v) { FBig = v; }

    int FID = 0;
    QString FName;
    bool FActive = false;
    Currency FPrice;
    TDateTime FBorn = 0;
    TDateTime FSeen = 0;
    TDateTime FStamp = 0;
    double FRatio = 0;
    TObjdsKind FKind = TObjdsKind::okSmall;
    TObjdsKinds FKinds;
    TObjdsPlainItem* FParent = nullptr;
    int64_t FBig = 0;
};

// A stored order: Id, Name (20 characters, indexed), Notes (memo),
// Picture (blob), Amount.
class TObjdsOrder : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TObjdsOrder(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}

    TPersaString* _Name = nullptr;
    TPersaMemo* _Notes = nullptr;
    TPersaBlob* _Picture = nullptr;
    TPersaFloat* _Amount = nullptr;

    QString Name() const { return _Name->GetValue(); }
    void SetName(const QString& v) { _Name->SetValue(v); }
    QString Notes() const { return _Notes->GetValue(); }
    void SetNotes(const QString& v) { _Notes->SetValue(v); }
    QString Picture() const { return _Picture->GetValue(); }
    void SetPicture(const QString& v) { _Picture->SetValue(v); }
    double Amount() const { return _Amount->GetValue(); }
    void SetAmount(double v) { _Amount->SetValue(v); }
};

// A stored shelf with its orders.
class TObjdsShelf : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TObjdsShelf(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}

    TPersaString* _Title = nullptr;
    TPersaParts* _Orders = nullptr;
    TPersaReferences* _Links = nullptr;

    QString Title() const { return _Title->GetValue(); }
    void SetTitle(const QString& v) { _Title->SetValue(v); }
};

// A collection item with one published text.
class TObjdsTag : public TCollectionItem
{
    TAVORIN_CLASS_INFO

public:
    explicit TObjdsTag(TCollection* collection = nullptr) : TCollectionItem(collection) {}
    QString Text() const { return FText; }
    void SetText(const QString& v) { FText = v; }
    QString FText;
};

// A plain object that holds an order.
class TObjdsOrderHolder : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    TObjdsOrder* Order() const { return FOrder; }
    void SetOrder(TObjdsOrder* v) { FOrder = v; }
    TObjdsOrder* FOrder = nullptr;
};

// Registers the classes and their model entries (once per process).
void RegisterObjdsClasses();

// An XML-file store in a temporary folder.
class TObjdsStore
{
public:
    TObjdsStore();
    ~TObjdsStore();
    QString Root() const { return FRoot; }
    TPersaXMLConnector& Connector() { return FConnector; }
    // File names under the root, relative, sorted.
    QStringList Files() const;
    QByteArray Bytes(const QString& relativeName) const;
    QString OrderFile(const QString& id) const;
    // A new stored order.
    TPersaObjectPtr<TObjdsOrder> NewOrder(const QString& id, const QString& name);

private:
    QTemporaryDir FTemp;
    QString FRoot;
    TPersaXMLConnector FConnector;
};

#include "DataSetTables.h"
#include "List.h"

#include <gtest/gtest.h>
#include <memory>

// Starts the persistence framework for a suite, the notifiers for a test.
class ObjectDataSetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Three plain items Rossi (1), Bianchi (2) and Verdi (3) in an owning list.
    TObjectList* PlainList();
    // An exposer over PlainList in amContent, open on its first record.
    TPersaExposer* PlainExposer();

    TEventLog FLog;
    std::unique_ptr<TObjectList> FList;
    std::unique_ptr<TPersaExposer> FExposer;
};
