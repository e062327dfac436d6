/*
 * Exercises a dictionary component that gets the display properties of dataset fields from a
 * pluggable resolver. A stub resolver answers for a single attribute, counts connects and
 * disconnects and keeps the last path, so the tests can see what the dictionary passed on and
 * when. The dictionary under test is driven through connection state, folder changes, the shared
 * default instance and the loss of its resolver. Tests that compare message text set the language
 * first, because the texts depend on it. The last test looks at the published properties through
 * run-time type information.
 */
#include "PzDictionary.h"
#include "PzMultiLanguage.h"

#include "ClientDataSet.h"
#include "Exceptions.h"
#include "PzDBClient.h"
#include "PzFields.h"
#include "Reflection.h"
#include "StringList.h"

#include <gtest/gtest.h>

namespace {

// A dictionary of one class, "TCustomer", knowing the attribute "Name".
class TTestResolver : public TPzDictionaryResolver
{
public:
    // Inside the constructor body the virtual call reaches this class's own override, and the
    // member initializers have already run, so Initialized ends up true and is not reset to false
    // afterwards.
    TTestResolver() { InitializeResolver(); }
    ~TTestResolver() override { FinalizeResolver(); }

    // Disconnects shows whether a change of path really closed the connection.
    int Connects = 0, Disconnects = 0;
    bool Initialized = false;
    QString LastPath;

    bool Connect(const QString& pathName, bool) override { ++Connects; LastPath = pathName; return true; }
    bool Disconnect() override { ++Disconnects; return true; }
    void InitializeResolver() override { Initialized = true; }
    void FinalizeResolver() override {}
    // On a miss p is left untouched, so whatever the caller put into it survives. On a hit just
    // five properties are written and the rest keep their incoming values.
    bool GetAttributeProperties(TAttributeAndFieldProperties& p, const QString& className, const QString& name,
                                TNameType, TNameType, bool, bool) override
    {
        if (className != QLatin1String("TCustomer") || name != QLatin1String("Name"))
            return false;
        p.DisplayLabel = QStringLiteral("Customer name");
        p.EditCaption = QStringLiteral("Name:");
        p.ExtFieldType = TExtFieldType::xftComboBox;
        p.DisplayWidth = 33;
        p.Editable = false;
        return true;
    }
    // Returns false without writing to the layout argument, so any clearing seen by the caller was
    // done by the dictionary.
    bool GetStandardLayout(const QString&, const QString&, QString&) override { return false; }
    void SaveStandardLayout(const QString&, const QString&, const QString&, const QString&) override {}
    int GetHelpContext(const QString&, const QString&) override { return 7; }
    bool AdjustClassName(QString&) override { return true; }
    void CheckPath() override {}
    TObject* GetConnectionObject() override { return nullptr; }
    void ComputeDictClasses(const TDictionaryClassEvent&) override {}
    void GetDictClasses(TStringList*) override {}
};

} // namespace

TEST(PzDictionary, DefaultPathAndConnection)
{
    // The messages in the language of their original texts.
    SetCurrentLanguage(TAppLanguage::mlItalian);
    // Held by pointer so that a dictionary can be destroyed in the middle of the test.
    auto first = std::make_unique<TPzDictionary>();
    first->SetName(QStringLiteral("dict"));
    // Creating a dictionary does not make it the default.
    EXPECT_EQ(TPzDictionary::GetDefaultDictionary(), nullptr);
    // With no resolver and no open connection Disconnect() is a quiet no-op, while Connect()
    // raises.
    EXPECT_NO_THROW(first->Disconnect());
    try {
        first->Connect(false);
        FAIL() << "no error";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("La proprietà \"DictionaryResolver\" del componente \"dict\" non è stata assegnata"));
    }
    EXPECT_EQ(TPzDictionary::GetCodiceLayoutElencoStd(QStringLiteral("TOrder")), QStringLiteral("TOrder_E"));
    EXPECT_EQ(TPzDictionary::GetCodiceLayoutMappaStd(QStringLiteral("TOrder")), QStringLiteral("TOrder_M"));

    auto second = std::make_unique<TPzDictionary>();
    // One default exists at a time: the second call takes the role away from first. Clearing the
    // flag on first, which no longer holds the role, must then leave second in place.
    first->SetIsDefault(true);
    second->SetIsDefault(true);
    EXPECT_FALSE(first->isDefault());
    EXPECT_EQ(TPzDictionary::GetDefaultDictionary(), second.get());
    first->SetIsDefault(false);
    EXPECT_TRUE(second->isDefault());
    // Destroying the default dictionary resets the shared pointer, which would otherwise dangle.
    second.reset();
    EXPECT_EQ(TPzDictionary::GetDefaultDictionary(), nullptr);

    TTestResolver resolver;
    EXPECT_TRUE(resolver.Initialized);
    first->SetDictionaryResolver(&resolver);
    // The file name is cut off and the folder kept with its trailing slash; that folder is what
    // the resolver receives on connecting.
    first->SetPathName(QStringLiteral("/data/dict/classes.xml"));
    EXPECT_EQ(first->PathName(), QStringLiteral("/data/dict/"));
    first->SetActive(true);
    EXPECT_TRUE(first->Active());
    EXPECT_EQ(resolver.LastPath, QStringLiteral("/data/dict/"));
    // Another file in the same folder reduces to the same "/data/dict/", so the connection stays
    // open. "/elsewhere/x" gives a different folder and closes it once.
    first->SetPathName(QStringLiteral("/data/dict/other.xml"));
    EXPECT_TRUE(first->Active());
    EXPECT_EQ(resolver.Disconnects, 0);
    first->SetPathName(QStringLiteral("/elsewhere/x"));
    EXPECT_FALSE(first->Active());
    EXPECT_EQ(resolver.Disconnects, 1);
    QString layout = QStringLiteral("stale");
    EXPECT_FALSE(first->GetStandardLayout(QStringLiteral("TOrder"), QStringLiteral("TOrder_E"), layout));
    EXPECT_EQ(layout, QString());
    EXPECT_EQ(first->GetHelpContext(QStringLiteral("TOrder"), QString()), 7);
    // The resolver was declared after first and is destroyed before it, so it is detached here.
    first->SetDictionaryResolver(nullptr);
}

TEST(PzDictionary, FieldPropertiesFromTheResolver)
{
    // The messages in the language of their original texts.
    SetCurrentLanguage(TAppLanguage::mlItalian);
    // Declared before dict, so it is still alive when dict is destroyed.
    TTestResolver resolver;
    TPzDictionary dict;
    dict.SetDictionaryResolver(&resolver);
    TClientDataSet ds;
    auto* name = new TPzStringField;
    name->SetFieldName(QStringLiteral("Name"));
    name->SetDataSet(&ds);
    auto* other = new TPzIntegerField;
    other->SetFieldName(QStringLiteral("Other"));
    other->SetDataSet(&ds);
    other->SetDisplayLabel(QStringLiteral("Kept"));

    // The snapshot takes the label set on the field and supplies "###0" as the display format,
    // although the test set none.
    const TAttributeAndFieldProperties before = TPzDictionary::InitAttributeAndFieldProperties(other);
    EXPECT_EQ(before.DisplayLabel, QStringLiteral("Kept"));
    EXPECT_EQ(before.DisplayFormat, QStringLiteral("###0"));
    EXPECT_TRUE(before.Editable);
    EXPECT_TRUE(before.Visible);

    // The result counts the fields the resolver knew: "Name" matches, "Other" does not, hence 1.
    // The unmatched field keeps its own label.
    EXPECT_EQ(dict.GetFieldsProperties(&ds, QStringLiteral("TCustomer"), TNameType::ntClassName,
                                       TNameType::ntClassName),
              1);
    EXPECT_EQ(name->DisplayLabel(), QStringLiteral("Customer name"));
    EXPECT_EQ(name->EditCaption(), QStringLiteral("Name:"));
    EXPECT_EQ(name->ExtFieldType(), TExtFieldType::xftComboBox);
    EXPECT_EQ(name->DisplayWidth(), 33);
    EXPECT_FALSE(name->Editable());
    EXPECT_EQ(other->DisplayLabel(), QStringLiteral("Kept"));

    // Asking for one attribute by name raises on a miss, unlike the pass over a whole dataset,
    // which skips it.
    EXPECT_EQ(dict.GetAttributeProperties(QStringLiteral("TCustomer"), QStringLiteral("Name")).DisplayWidth, 33);
    try {
        dict.GetAttributeProperties(QStringLiteral("TCustomer"), QStringLiteral("Age"));
        FAIL() << "no error";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Attributo \"Age\" di \"TCustomer\" non trovato!"));
    }
}

TEST(PzDictionary, AFreedResolverIsForgotten)
{
    TPzDictionary dict;
    {
        TTestResolver resolver;
        dict.SetDictionaryResolver(&resolver);
        dict.Connect(false);
    }
    // Leaving the inner scope destroyed the resolver while connected. The dictionary drops its
    // pointer but stays active, so Disconnect() now has a connection to close and no resolver to
    // do it with, and raises.
    EXPECT_EQ(dict.DictionaryResolver(), nullptr);
    EXPECT_TRUE(dict.Active());
    EXPECT_THROW(dict.Disconnect(), EComponentError);
}

namespace {

// Lists the properties a class adds to its parent, in the order GetPropList() gives them. The test
// is by name, so a property the parent also publishes is left out.
QStringList ownPublished(const TClassInfo& classInfo, const TClassInfo& parent)
{
    QStringList names;
    for (const TPropInfo* prop : GetPropList(classInfo))
        if (!GetPropInfo(parent, prop->Name()))
            names << prop->Name();
    return names;
}

TEST(PzDictionaryPublished, PropertiesInDeclaredOrderActiveNotStored)
{
    EXPECT_EQ(ownPublished(TPzDictionary::ClassInfo(), TComponent::ClassInfo()),
              QStringList({"PathName", "Version", "Active", "isDefault", "DictionaryResolver"}));
    TPzDictionary dictionary;
    TTestResolver resolver;
    // Sets the resolver by property name, the way a streaming system would, and must have the same
    // effect as the setter.
    SetObjectProp(dictionary, "DictionaryResolver", &resolver);
    EXPECT_EQ(dictionary.DictionaryResolver(), &resolver);
    EXPECT_FALSE(IsStoredProp(dictionary, *GetPropInfo(&dictionary, "Active")));

    TPzClientDataSet data;
    const TPropInfo* active = GetPropInfo(&data, "Active");
    // Stops here on null, since the pointer is dereferenced next.
    ASSERT_NE(active, nullptr);
    EXPECT_FALSE(IsStoredProp(data, *active));
    EXPECT_EQ(GetOrdProp(data, "Active"), 0);
}

} // namespace
