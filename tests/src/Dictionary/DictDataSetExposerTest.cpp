/*
 * Runs exposers and selectors against dictionary objects kept in a test store and checks what a
 * data set user sees. An exposer presents one object as a record whose fields include dotted ones
 * reached through a reference, while a selector builds a command from class, condition and order
 * and runs it on the store. The fixture supplies the scripts and the open exposers, so a test
 * edits a field, cancels or posts, and then looks at the object behind it. Options such as the
 * dictionary attributes are set before the subject and before opening, because the field list
 * depends on them.
 */
#include "PzPersaPresentation.h"

#include "DataSource.h"
#include "DictModelTestSupport.h"
#include "PzDictionary.h"
#include "PzFields.h"
#include "PzPersaClasses.h"
#include "PzPersaPersistence.h"
#include "Reflection.h"
#include "StringList.h"

#include <gtest/gtest.h>

namespace {

// Counts the layout-change notices that reach attached controls.
class LayoutCounter : public TDataLink
{
public:
    // The test compares these counts before and after a call, so notices sent while the link was
    // being attached do not disturb it.
    int Layouts = 0;
    int Changes = 0;

protected:
    void LayoutChanged() override { ++Layouts; }
    void DataSetChanged() override { ++Changes; }
};

class DictDataSetExposerTest : public DictStoreTest
{
protected:
    // The class prefix is a global, so it is cleared here too: a test that stops at a failed
    // assertion would otherwise pass its prefix on to the next one.
    void TearDown() override
    {
        POClassPrefix.clear();
        DictStoreTest::TearDown();
    }

    // The script exists in memory and is not stored here, so it still counts as new. An empty
    // typeId leaves the reference null; otherwise the type is fetched from the store by its Id.
    TPersaObjectPtr<TDictScript> makeScript(const QString& name, const QString& typeId)
    {
        TPersaObjectPtr<TDictScript> script(TPersaObject::Create<TDictScript>(connector.get()));
        script->SetScLgName(name);
        script->SetDescription(name + QStringLiteral(" script"));
        if (!typeId.isEmpty()) {
            TPersaObjectPtr<TDictScriptType> type(TDictScriptType::Retrieve(typeId, false, false, connector.get()));
            script->SetScriptType(type.get());
        }
        return script;
    }

    // An exposer over one script, open, without dictionary attributes.
    std::unique_ptr<TPzPersaExposer> openOn(TObject* subject)
    {
        // The attributes are switched off first because opening with them on raises when there is
        // no default dictionary, as NoDefaultDictionaryKeepsTheDataSetClosed shows. The exposer
        // gets a plain pointer, so callers declare the script before the exposer and it is
        // destroyed after it.
        auto exposer = std::make_unique<TPzPersaExposer>();
        exposer->SetGetDictionaryAttributes(false);
        exposer->SetSubject(subject);
        exposer->Open();
        return exposer;
    }

    static QString scriptTypeId(TDictScript* script)
    {
        return script->ScriptType() ? script->ScriptType()->Id() : QStringLiteral("<none>");
    }
};

TEST_F(DictDataSetExposerTest, AutomaticCommandsAreBuiltFromClassConditionAndOrder)
{
    TPzPersaSelector selector;
    selector.SetGetDictionaryAttributes(false);
    selector.SetConnector(connector.get());
    // Without class the command keeps its text.
    selector.SetCommand(QStringLiteral("SELECT * FROM TDictScript"));
    selector.SetOrderByClause(QStringLiteral("Id_Help"));
    // The order clause is remembered and can be read back, but it does not enter the text while no
    // class name is set. The line end comes from the text being kept as a list of lines.
    EXPECT_EQ(selector.Command()->Text(), QStringLiteral("SELECT * FROM TDictScript\r\n"));
    EXPECT_EQ(selector.OrderByClause(), QStringLiteral("Id_Help"));

    // The load mode decides the word ANY: lmKeysFirst gives "FROM ANY TDictView", lmFullBurst
    // gives "FROM TDictView". An empty condition or order leaves its whole line out.
    struct Case
    {
        const char* label;
        TPersaLoadMode mode;
        const char* where;
        const char* order;
        const char* expected;
    };
    const Case cases[] = {
        {"order only", TPersaLoadMode::lmKeysFirst, "", "Id_Help",
         "SELECT * FROM ANY TDictView\r\n ORDER BY Id_Help\r\n"},
        {"full burst", TPersaLoadMode::lmFullBurst, "", "Id_Help", "SELECT * FROM TDictView\r\n ORDER BY Id_Help\r\n"},
        {"condition", TPersaLoadMode::lmKeysFirst, "ViLgName LIKE 'A%'", "",
         "SELECT * FROM ANY TDictView\r\n WHERE ViLgName LIKE 'A%'\r\n"},
        {"both", TPersaLoadMode::lmKeysFirst, "Id_Help > 3", "ViLgName DESC",
         "SELECT * FROM ANY TDictView\r\n WHERE Id_Help > 3\r\n ORDER BY ViLgName DESC\r\n"},
    };
    selector.SetObjectClassName(QStringLiteral("TDictView"));
    // One selector serves all rows, so each call must replace both clauses. The "condition" row
    // shows it: it follows rows ordered by Id_Help and expects no ORDER BY line.
    for (const Case& c : cases) {
        selector.SetRequestedLoadMode(c.mode);
        selector.SetAutoCommand(c.where, c.order, QString());
        EXPECT_EQ(selector.Command()->Text(), QString::fromUtf8(c.expected)) << c.label;
    }

    // A line break in the description becomes " - ", which keeps it on one line. The next call
    // passes an empty description, and that keeps the earlier one instead of clearing it.
    selector.SetAutoCommand(QString(), QStringLiteral("ViLgName DESC"), QStringLiteral("a\r\nb"));
    EXPECT_EQ(selector.ContentDescription(), QStringLiteral("a - b"));
    selector.SetAutoCommand(QString(), QStringLiteral("ViLgName DESC"), QString());
    EXPECT_EQ(selector.ContentDescription(), QStringLiteral("a - b"));
    // The clause is split into property and direction: "ViLgName DESC" answers descending and
    // "ViLgName".
    EXPECT_TRUE(selector.IsOrderDescending());
    EXPECT_EQ(selector.OrderPropName(), QStringLiteral("ViLgName"));
    // Without a class the clause cannot be tied to a property, so the direction and property
    // queries give false and empty, and no command text is built.
    TPzPersaSelector classless;
    classless.SetOrderByClause(QStringLiteral("ViLgName"));
    EXPECT_FALSE(classless.IsOrderDescending());
    EXPECT_TRUE(classless.OrderPropName().isEmpty());
    EXPECT_TRUE(classless.Command()->Text().isEmpty());

    // The command runs on the store and reopens after a rebuild.
    selector.SetObjectClassName(QStringLiteral("TDictScriptType"));
    selector.SetRequestedLoadMode(TPersaLoadMode::lmKeysFirst);
    selector.SetAutoCommand(QString(), QStringLiteral("Id"), QString());
    selector.Open();
    // The store is seeded with four script types: ACD, ACT, BCD and BCT.
    EXPECT_EQ(selector.RecordCount(), 4);
    // Changing the order of an open selector rebuilds the command and opens it again. Descending
    // by Id puts BCT first, and the reordering must not count as a pending change.
    selector.SetOrderByClause(QStringLiteral("Id DESC"));
    EXPECT_TRUE(selector.Active());
    EXPECT_EQ(selector.FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("BCT"));
    EXPECT_EQ(selector.ChangeCount(), 0);
    EXPECT_FALSE(selector.UpdatesPending());

    // A clause the command refuses leaves the selector open on the old one.
    EXPECT_ANY_THROW(selector.SetOrderByClause(QStringLiteral("NoSuchProperty")));
    EXPECT_TRUE(selector.Active());
    EXPECT_EQ(selector.OrderByClause(), QStringLiteral("Id DESC"));
    EXPECT_EQ(selector.RecordCount(), 4);
}

TEST_F(DictDataSetExposerTest, InclusionPolicyKeepsReferenceKeysByDefault)
{
    auto script = makeScript(QStringLiteral("SCR1"), QStringLiteral("BCT"));
    // Collects the names of fields reached through a reference, in field order. An exposer without
    // such fields gives an empty string, which is what stop level 0 expects.
    auto dotted = [](TPzPersaExposer& exposer) {
        QStringList names;
        for (TField* field : exposer.Fields())
            if (field->FieldName().contains(u'.'))
                names << field->FieldName();
        return names.join(u',');
    };
    struct Case
    {
        const char* label;
        // Runs before the subject is set and the exposer opened, so its options are in force when
        // the fields are made.
        std::function<void(TPzPersaExposer&)> setUp;
        const char* expected;
    };
    const Case cases[] = {
        {"defaults", [](TPzPersaExposer&) {}, "ScriptType.Id,ScriptType.Description"},
        {"all detail fields", [](TPzPersaExposer& e) { e.IncludeFieldOptions()->SetAllDetailFields(true); },
         "ScriptType.Id,ScriptType.UpdateTimeStamp,ScriptType.Description"},
        {"stop level 0", [](TPzPersaExposer& e) { e.IncludeFieldOptions()->SetReferenceStopLevel(0); }, ""},
        {"stop level 2", [](TPzPersaExposer& e) { e.IncludeFieldOptions()->SetReferenceStopLevel(2); },
         "ScriptType.Id,ScriptType.Description"},
        {"handler decides",
         [](TPzPersaExposer& e) {
             // The handler has the last word on each name: "Id" stays because it lacks the prefix,
             // "ScriptType.Id" stays by name, and "ScriptType.Description" goes although the
             // default options include it.
             e.OnIncludeField = [](TObject*, const QString& name, bool& include) {
                 include = !name.startsWith(QStringLiteral("ScriptType.")) || name == QStringLiteral("ScriptType.Id");
             };
         },
         "ScriptType.Id"},
    };
    for (const Case& c : cases) {
        TPzPersaExposer exposer;
        exposer.SetGetDictionaryAttributes(false);
        c.setUp(exposer);
        exposer.SetSubject(script.get());
        exposer.Open();
        EXPECT_EQ(dotted(exposer), QString::fromUtf8(c.expected)) << c.label;
        EXPECT_EQ(exposer.FindField(QStringLiteral("Self")), nullptr) << c.label;
        // With stop level 0 this field does not exist, so its checks run where it is found. Its
        // KeyFields holds the name of the referenced class, not a list of fields.
        if (TField* id = exposer.FindField(QStringLiteral("ScriptType.Id"))) {
            EXPECT_EQ(id->KeyFields(), QStringLiteral("TDictScriptType")) << c.label;
            EXPECT_TRUE(id->Visible()) << c.label;
        }
        // The time stamp turns up when all detail fields are asked for, and even then it is
        // created hidden.
        if (TField* stamp = exposer.FindField(QStringLiteral("ScriptType.UpdateTimeStamp"))) {
            EXPECT_FALSE(stamp->Visible()) << c.label;
        }
        EXPECT_EQ(exposer.FieldByName(QStringLiteral("Id"))->Size(), 32) << c.label;
        EXPECT_EQ(exposer.FieldByName(QStringLiteral("Id"))->ClassName(), QStringLiteral("TPzStringField"));
    }
}

// A product child class of a dictionary class, named with the prefix "XY".
class TXYDictScriptType : public TDictScriptType
{
    TAVORIN_CLASS_INFO

public:
    explicit TXYDictScriptType(TPersaConnector* connector = nullptr) : TDictScriptType(connector) {}
};

// The static is built on the first call and keeps its address until the program ends, which
// matters because registration is given a pointer to it. The factory's argument type matches the
// constructor above.
const TClassInfo& TXYDictScriptType::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TXYDictScriptType>("TXYDictScriptType")
                                     .Parent<TDictScriptType>()
                                     .Factory<TPersaConnector*>());
    return info;
}

TEST_F(DictDataSetExposerTest, ReferenceClassIsTheAttributesOwnOrItsProductChild)
{
    auto script = makeScript(QStringLiteral("SCR1"), QString());
    struct Case
    {
        const char* prefix;
        bool childRegistered;
        const char* expected;
    };
    // Taking the data set's first three characters would give "TDiDictScriptType".
    const Case cases[] = {
        {"", false, "TDictScriptType"},
        {"Di", false, "TDictScriptType"},
        {"XY", false, "TDictScriptType"},
        {"XY", true, "TXYDictScriptType"},
    };
    // The row order matters: the third row needs "XY" without a registered child, and nothing in
    // the loop takes a registration back. With the prefix, TDictScriptType is looked for as
    // TXYDictScriptType; if no such class is registered, the attribute's own class is used.
    for (const Case& c : cases) {
        if (c.childRegistered)
            PersaRegisterClasses({&TXYDictScriptType::ClassInfo()});
        POClassPrefix = QString::fromUtf8(c.prefix);
        auto exposer = openOn(script.get());
        EXPECT_EQ(exposer->FieldByName(QStringLiteral("ScriptType.Id"))->KeyFields(), QString::fromUtf8(c.expected))
            << c.prefix;
    }
    POClassPrefix.clear();
}

TEST_F(DictDataSetExposerTest, ReferenceIsEditedThroughItsIdField)
{
    auto script = makeScript(QStringLiteral("SCR1"), QStringLiteral("ACD"));
    auto exposer = openOn(script.get());
    TField* typeId = exposer->FieldByName(QStringLiteral("ScriptType.Id"));
    EXPECT_EQ(typeId->AsString(), QStringLiteral("ACD"));

    exposer->Edit();
    // The text is raised to upper case and looked up at once, so the object refers to BCT before
    // any Post.
    typeId->SetAsString(QStringLiteral("bct"));
    EXPECT_EQ(typeId->AsString(), QStringLiteral("BCT"));
    EXPECT_EQ(scriptTypeId(script.get()), QStringLiteral("BCT"));

    // An unknown Id raises; the field keeps its text, the reference its value.
    EXPECT_THROW(typeId->SetAsString(QStringLiteral("zzz")), EPzLookupException);
    EXPECT_EQ(typeId->AsString(), QStringLiteral("ZZZ"));
    EXPECT_EQ(scriptTypeId(script.get()), QStringLiteral("BCT"));

    // Cancel brings back the reference held when Edit began, and the field shows ACD again even
    // though its last text was the refused ZZZ.
    exposer->Cancel();
    EXPECT_EQ(scriptTypeId(script.get()), QStringLiteral("ACD"));
    EXPECT_EQ(exposer->FieldByName(QStringLiteral("ScriptType.Id"))->AsString(), QStringLiteral("ACD"));

    // An empty Id clears the reference.
    exposer->Edit();
    typeId->SetAsString(QString());
    EXPECT_EQ(scriptTypeId(script.get()), QStringLiteral("<none>"));
    exposer->Cancel();
    EXPECT_EQ(scriptTypeId(script.get()), QStringLiteral("ACD"));
}

TEST_F(DictDataSetExposerTest, FieldAttributesFollowTheObject)
{
    auto script = makeScript(QStringLiteral("SCR1"), QStringLiteral("ACD"));
    auto exposer = openOn(script.get());
    TDataSource source;
    source.SetDataSet(exposer.get());
    LayoutCounter counter;
    counter.SetDataSource(&source);

    TField* id = exposer->FieldByName(QStringLiteral("Id"));
    // The first update may send a notice of its own, so the count is taken after it and later
    // checks are relative to that.
    exposer->ExposerFieldsUpdate();
    EXPECT_TRUE(IsFieldEditable(id));
    const int afterFirst = counter.Layouts;
    exposer->ExposerFieldsUpdate();
    EXPECT_EQ(counter.Layouts, afterFirst) << "nothing changed, nothing sent";

    // Storing makes the Id read-only, but the field learns of it at the next ExposerFieldsUpdate.
    // That call sends a single layout notice, and repeating it sends none.
    script->Store();
    const int changesBefore = counter.Changes;
    exposer->ExposerFieldsUpdate();
    EXPECT_FALSE(IsFieldEditable(id));
    EXPECT_EQ(counter.Layouts, afterFirst + 1);
    EXPECT_EQ(counter.Changes, changesBefore) << "no other event while synchronising";
    exposer->ExposerFieldsUpdate();
    EXPECT_EQ(counter.Layouts, afterFirst + 1);
    counter.SetDataSource(nullptr);
}

TEST_F(DictDataSetExposerTest, ValidationFailureKeepsTheRecordInEdit)
{
    auto script = makeScript(QStringLiteral("SCR1"), QStringLiteral("ACD"));
    auto exposer = openOn(script.get());
    exposer->Edit();
    // An empty description fails validation inside Post. The exception leaves the record in
    // dsEdit, so the value can be corrected and posted again, and that second Post also stores the
    // script.
    exposer->FieldByName(QStringLiteral("Description"))->SetAsString(QString());
    EXPECT_THROW(exposer->Post(), EPersaError);
    EXPECT_EQ(exposer->State(), TDataSetState::dsEdit);
    exposer->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Again"));
    exposer->Post();
    EXPECT_EQ(exposer->State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(script->IsPersistent());
}

TEST_F(DictDataSetExposerTest, NoDefaultDictionaryKeepsTheDataSetClosed)
{
    ASSERT_EQ(TPzDictionary::GetDefaultDictionary(), nullptr);
    auto script = makeScript(QStringLiteral("SCR1"), QString());
    TPzPersaExposer exposer;
    EXPECT_TRUE(exposer.GetDictionaryAttributes());
    // Both calls sit in the lambda because the test does not say which of them raises, just that
    // the data set ends up closed.
    EXPECT_THROW(
        {
            exposer.SetSubject(script.get());
            exposer.Open();
        },
        EComponentError);
    EXPECT_FALSE(exposer.Active());
    EXPECT_FALSE(exposer.DictionaryAttrUpdated());
}

TEST_F(DictDataSetExposerTest, UnidirectionalSelectorReadsForwardOnly)
{
    TPzPersaSelector selector;
    selector.SetGetDictionaryAttributes(false);
    selector.SetConnector(connector.get());
    selector.SetObjectClassName(QStringLiteral("TDictScriptType"));
    selector.SetAutoCommand(QString(), QStringLiteral("Id"), QString());
    selector.SetUniDirectional(true);
    selector.Open();
    QStringList seen;
    while (!selector.Eof()) {
        seen << selector.FieldByName(QStringLiteral("Id"))->AsString();
        selector.Next();
    }
    EXPECT_EQ(seen, QStringList({"ACD", "ACT", "BCD", "BCT"}));
    EXPECT_LT(selector.Query()->ObjectCount(), 4) << "passed objects are released";
    // A try block is used because the message text is checked as well as the exception type.
    try {
        selector.Prior();
        FAIL() << "backward read accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("unidirezionale"))) << e.Message().toStdString();
    }
}

TEST_F(DictDataSetExposerTest, ModelLabelsFollowDottedPaths)
{
    auto script = makeScript(QStringLiteral("SCR1"), QStringLiteral("ACD"));
    auto exposer = openOn(script.get());
    // The labels come from the class model, since dictionary attributes are off. A dotted name
    // takes the label of the last property on its path, here Description of the script type.
    exposer->UpdateFieldsDescriptions();
    EXPECT_EQ(exposer->FieldByName(QStringLiteral("Id"))->DisplayLabel(), QStringLiteral("Codice"));
    EXPECT_EQ(exposer->FieldByName(QStringLiteral("ScriptType.Description"))->DisplayLabel(),
              QStringLiteral("Descrizione"));

    // A name passes when its prefix is in this list and the rest is Description, in either case.
    // DEU fails on the prefix, ENG_Notes on the rest.
    EnabledLanguages = QStringLiteral("ITA;ENG");
    EXPECT_TRUE(IsLocalizedDescriptionName(QStringLiteral("ENG_Description")));
    EXPECT_TRUE(IsLocalizedDescriptionName(QStringLiteral("eng_DESCRIPTION")));
    EXPECT_FALSE(IsLocalizedDescriptionName(QStringLiteral("DEU_Description")));
    EXPECT_FALSE(IsLocalizedDescriptionName(QStringLiteral("ENG_Notes")));
}

} // namespace
