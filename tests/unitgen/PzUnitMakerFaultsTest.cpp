#include "UnitgenTestSupport.h"

#include "Exceptions.h"
#include "FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace unitgen_test;
using T = TPOAttributeType;

namespace {

// One small module, generated and compiled: the text must hold each of
// `present` and none of `absent`.
struct TCompiledCase
{
    const char* name;
    std::function<void(TPzUnitMaker&)> fill;
    QStringList present;
    QStringList absent;
    const char* unitFile = "Sample.pas";
};

TPzPOClass* PlainClass(TPzUnitMaker& m, const QString& name = QStringLiteral("TThing"))
{
    return AddClass(m, name, QStringLiteral("TPzPersaObject"), QStringLiteral("THING"));
}

} // namespace

TEST(PzUnitMakerFaults, GeneratedTextIsValidPascal)
{
    ScopedUiLanguage english(TAppLanguage::mlEnglish);
    const QList<TCompiledCase> cases = {
        {"metadata values keep their quotes readable",
         [](TPzUnitMaker& m) {
             TPzPOAttribute* a = AddAttribute(*PlainClass(m), QStringLiteral("Title"), T::atString, QStringLiteral("TIT'LE"));
             a->SetAttributeEditMask(QStringLiteral(">L'<"));
             a->SetAttributeValidChars(QStringLiteral("a'b"));
             a->SetAttributeDefValue(QStringLiteral("say \"hi\" {now"));
             a->SetAttributeForeignKeys(QStringLiteral("F'K"));
         },
         {"Title: String stored 'TIT''LE' mask '>L''<' valid 'a''b' default \"say \"\"hi\"\" {now\" foreignkeyfields 'F''K';"},
         {}},
        {"limits are written with a decimal point",
         [](TPzUnitMaker& m) {
             TPzPOAttribute* a = AddAttribute(*PlainClass(m), QStringLiteral("Price"), T::atFloat);
             a->SetAttributeMinValue(0.5);
             a->SetAttributeMaxValue(1234.567);
         },
         {"  _Price.MinValue := 0.5;", "  _Price.MaxValue := 1234.57;"},
         {"0,5"}},
        {"constants of a single class are valid identifiers with escaped values",
         [](TPzUnitMaker& m) {
             TPzPOClass* c = AddClass(m, QStringLiteral("TAbcdeStatus"), QStringLiteral("TPzPersaObject"));
             c->SetConstValues(QStringLiteral("it's|Don't+go, now!|x\n9|9 lives\nA|#a@b=[c]\nB|_x"));
         },
         {"  Status_Don_tgo_now = 'it''s';", "  Status_9_lives = '9';", "  Status_abc = 'A';", "  Status__x = 'B';"},
         {}},
        {"a constant whose name would start with a digit",
         [](TPzUnitMaker& m) { AddClass(m, QStringLiteral("TAbcde2Go"), QStringLiteral("TPzPersaObject"))->SetConstValues(QStringLiteral("1|x")); },
         {"  _2Go_x = '1';"},
         {}},
        {"a generator without child prefix returns its captions as texts",
         [](TPzUnitMaker& m) {
             TPzPOClass* c = PlainClass(m);
             c->SetPOClassDesc(QStringLiteral("Thing's"));
             TPzPOAttribute* a = AddAttribute(*c, QStringLiteral("Code"), T::atString);
             a->SetAttributeDesc(QStringLiteral("Code\r\nof thing"));
             a->SetAttributeEditCaption(QStringLiteral("Code"));
         },
         {"  Result := 'Thing''s';", "    Result := 'Code'#13#10'of thing';", "    Result := 'Code';"},
         {"THING_CLASS_DESCRIPTION", "THING_CODE"}},
        {"units the caller names are not named again",
         [](TPzUnitMaker& m) {
             m.InterfaceUses()->SetText(QStringLiteral("classes, SysUtils {$IFDEF X}, XUnit{$ENDIF}\nPzPersaAttributes"));
             m.ImplementationUses()->SetText(QStringLiteral("typinfo"));
             AddAttribute(*PlainClass(m), QStringLiteral("Code"), T::atString);
         },
         {"uses\r\n  classes, SysUtils {$IFDEF X}, XUnit{$ENDIF}\r\n  , PzPersaAttributes\r\n  , PersaPersistence\r\n"
          "  , PersaTypes\r\n  , PersaClasses\r\n  , PzClasses\r\n  , PzPersaPersistence\r\n  ;",
          "uses\r\n  typinfo\r\n  , PzMultiLanguage\r\n  ;"},
         {}},
        {"a class derived from the framework's base declares the library's methods as its own",
         [](TPzUnitMaker& m) {
             TPzPOClass* c = AddClass(m, QStringLiteral("TNode"), QStringLiteral("TPersaObject"), QStringLiteral("NODE"));
             c->SetisSystemClass(true);
             c->SetHasMultiLangAttr(true);
             TPzPOAttribute* kids = AddAttribute(*c, QStringLiteral("Kids"), T::atReferences);
             kids->SetReferenceClass(QStringLiteral("TNode"));
             kids->SetAttributeContainer(QStringLiteral("NODE"));
             kids->SetAttributeMasterAttr(QStringLiteral("Parent"));
             TPzPOAttribute* parent = AddAttribute(*c, QStringLiteral("Parent"), T::atReference, QStringLiteral("PARENT"));
             parent->SetReferenceClass(QStringLiteral("TNode"));
             parent->SetReferenceContainer(QStringLiteral("Kids"));
             AddAttribute(*c, QStringLiteral("ID"), T::atString, QStringLiteral("ID"))->SetAttributeDisplaySize(10);
         },
         {"      out References: TPersaReferences; out MasterAttribName: string);\r\n",
          "      out MasterReference : TPersaReference; out MasterContainerName : string);\r\n",
          "    class function DetailReferencesCount: integer;\r\n", "    class function isDictionarySystemClass : boolean;\r\n",
          "    class function GetIDSize : integer;\r\n", "    class function HasMultiLanguageAttributes : boolean;\r\n",
          "begin\r\n  Result := '';\r\n;\r\nend;", "  DisposeReferences(_Kids);"},
         {"GetDisplayLabel(PropertyName);", "DetailReferencesCount: integer; override;"}},
        {"a parts container with master attribute is no details references container",
         [](TPzUnitMaker& m) {
             TPzPOClass* c = PlainClass(m);
             TPzPOAttribute* parts = AddAttribute(*c, QStringLiteral("Lines"), T::atParts);
             parts->SetReferenceClass(QStringLiteral("TLine"));
             parts->SetAttributeContainer(QStringLiteral("LINE"));
             parts->SetAttributeMasterAttr(QStringLiteral("Owner"));
             parts->SetAttributeDisplaySize(12);
             TPzPOClass* line = AddClass(m, QStringLiteral("TLine"), QStringLiteral("TPzPersaObject"));
             AddAttribute(*line, QStringLiteral("Owner"), T::atPart)->SetReferenceClass(QStringLiteral("TThing"));
         },
         {"  _Lines.Clear;", "if (Container = _Lines) and (Lines[Index] <> nil) and (Lines[Index].Owner=nil) then"},
         {"DisposeReferences(_Lines)", "References := _Lines", "DetailReferencesCount", "_Lines.DisplaySize"}},
        {"an inherited Id keeps its own settings",
         [](TPzUnitMaker& m) {
             TPzPOAttribute* id = AddAttribute(*PlainClass(m), QStringLiteral("Id"), T::atString, QStringLiteral("ID"));
             id->SetAttributeInherited(true);
             id->SetAttributeCharCase(TPzCharCase::ccUpperCase);
             id->SetAttributeMinValue(1);
             id->SetAttributeTranslate(TAttributeTranslate::atMasterField);
         },
         {"procedure TThing.AfterCreateAttributes;\r\nbegin\r\n  inherited;\r\nend;"},
         {"_Id."}},
        {"inherited multi-language attributes other than Description are left to their parent",
         [](TPzUnitMaker& m) {
             TPzPOClass* base = PlainClass(m, QStringLiteral("TBase"));
             AddAttribute(*base, QStringLiteral("Title"), T::atString)->SetAttributeTranslate(TAttributeTranslate::atMasterField);
             TPzPOClass* c = AddClass(m, QStringLiteral("TDerived"), QStringLiteral("TBase"));
             TPzPOAttribute* title = AddAttribute(*c, QStringLiteral("Title"), T::atString);
             title->SetAttributeInherited(true);
             title->SetAttributeTranslate(TAttributeTranslate::atMasterField);
             TPzPOAttribute* d = AddAttribute(*c, QStringLiteral("Description"), T::atString);
             d->SetAttributeInherited(true);
             d->SetAttributeTranslate(TAttributeTranslate::atMasterField);
         },
         {"function TDerived.GetDescription: string;", "procedure TDerived.SetDescription(const Value: string);",
          "  _Title.IsMultiLanguage := True;"},
         {"TDerived.GetTitle", "TDerived.SetTitle"}},
        {"a class comes after its base, whatever the order of the descriptors",
         [](TPzUnitMaker& m) {
             AddClass(m, QStringLiteral("TC"), QStringLiteral("TB"));
             AddClass(m, QStringLiteral("TB"), QStringLiteral("TA"));
             AddClass(m, QStringLiteral("TA"), QStringLiteral("TPzPersaObject"));
         },
         {"  TA = class(TPzPersaObject)\r\n  {POMETADATA }\r\n  end;\r\n  TB = class(TA)\r\n  {POMETADATA }\r\n  end;\r\n  TC = class(TB)"},
         {}},
    };
    ScopedLocale comma(QStringLiteral("it_IT"));
    ASSERT_EQ(FormatSettings.DecimalSeparator, u',');
    for (const TCompiledCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        auto maker = NewMaker(dir.path(), QStringLiteral("Sample"));
        c.fill(*maker);
        maker->CreateUnit(true, false);
        const QString text = ReadText(dir.path() + u'/' + QLatin1String(c.unitFile));
        for (const QString& p : c.present)
            EXPECT_TRUE(text.contains(p)) << "missing: " << p.toStdString() << "\n" << text.toStdString();
        for (const QString& a : c.absent)
            EXPECT_FALSE(text.contains(a)) << "unexpected: " << a.toStdString();
        const QString failures = CompileFolder(dir.path());
        EXPECT_TRUE(failures.isEmpty()) << failures.toStdString();
    }
}

TEST(PzUnitMakerFaults, RefusedDescriptorsWriteNothing)
{
    struct TRefusal
    {
        const char* name;
        std::function<void(TPzUnitMaker&)> fill;
        QString message;
    };
    auto master = [](TPzUnitMaker& m) { m.SetChildPrefix(QStringLiteral("Xy")); };
    auto described = [](TPzPOClass& c, const QString& name) {
        AddAttribute(c, name, T::atString)->SetAttributeDesc(name);
    };
    const QList<TRefusal> cases = {
        {"reserved class name", [](TPzUnitMaker& m) { AddClass(m, QStringLiteral("Label"), QStringLiteral("TPzPersaObject")); },
         "Class \"Label\": \"Label\" is a reserved word"},
        {"reserved attribute name",
         [](TPzUnitMaker& m) { AddAttribute(*PlainClass(m), QStringLiteral("Type"), T::atString); },
         "Class \"TThing\", attribute \"Type\": \"Type\" is a reserved word"},
        {"attribute name with a blank",
         [](TPzUnitMaker& m) { AddAttribute(*PlainClass(m), QStringLiteral("Due date"), T::atDateTime); },
         "Class \"TThing\", attribute \"Due date\": \"Due date\" is not an identifier"},
        {"attribute without type", [](TPzUnitMaker& m) { AddAttribute(*PlainClass(m), QStringLiteral("X"), T::atUnknown); },
         "Class \"TThing\", attribute \"X\": the attribute has no type"},
        {"reference without class", [](TPzUnitMaker& m) { AddAttribute(*PlainClass(m), QStringLiteral("Owner"), T::atReference); },
         "Class \"TThing\", attribute \"Owner\": the attribute names no referenced class"},
        {"translations of a number",
         [](TPzUnitMaker& m) {
             AddAttribute(*PlainClass(m), QStringLiteral("Qty"), T::atInteger)->SetAttributeTranslate(TAttributeTranslate::atMasterField);
         },
         "Class \"TThing\", attribute \"Qty\": only a string or memo attribute can have translations"},
        {"translation without master",
         [](TPzUnitMaker& m) {
             AddAttribute(*PlainClass(m), QStringLiteral("ENG_Title"), T::atString)
                 ->SetAttributeTranslate(TAttributeTranslate::atTranslateField);
         },
         "Class \"TThing\", attribute \"ENG_Title\": the class has no attribute Title to translate"},
        {"attribute named twice",
         [](TPzUnitMaker& m) {
             TPzPOClass* c = PlainClass(m);
             AddAttribute(*c, QStringLiteral("Code"), T::atString);
             AddAttribute(*c, QStringLiteral("CODE"), T::atInteger);
         },
         "Class \"TThing\", attribute \"CODE\": the attribute is described twice"},
        {"brace in a storage name",
         [](TPzUnitMaker& m) { AddAttribute(*PlainClass(m), QStringLiteral("Code"), T::atString, QStringLiteral("CO}DE")); },
         "Class \"TThing\", attribute \"Code\": the storage name \"CO}DE\" holds a \"}\", which would end the metadata comment"},
        {"brace in a mask",
         [](TPzUnitMaker& m) {
             AddAttribute(*PlainClass(m), QStringLiteral("Code"), T::atString)->SetAttributeEditMask(QStringLiteral("}"));
         },
         "the edit mask \"}\" holds a \"}\""},
        {"brace in valid characters",
         [](TPzUnitMaker& m) {
             AddAttribute(*PlainClass(m), QStringLiteral("Code"), T::atString)->SetAttributeValidChars(QStringLiteral("{}"));
         },
         "the valid characters \"{}\" holds a \"}\""},
        {"brace in a default",
         [](TPzUnitMaker& m) {
             AddAttribute(*PlainClass(m), QStringLiteral("Code"), T::atString)->SetAttributeDefValue(QStringLiteral("a}"));
         },
         "the default value \"a}\" holds a \"}\""},
        {"brace in foreign keys",
         [](TPzUnitMaker& m) {
             AddAttribute(*PlainClass(m), QStringLiteral("Code"), T::atString)->SetAttributeForeignKeys(QStringLiteral("A};B"));
         },
         "the foreign keys \"A};B\" holds a \"}\""},
        {"brace in a class storage name",
         [](TPzUnitMaker& m) { AddClass(m, QStringLiteral("TThing"), QStringLiteral("TPzPersaObject"), QStringLiteral("T}")); },
         "Class \"TThing\": the storage name \"T}\" holds a \"}\""},
        {"caption identifiers across classes",
         [=](TPzUnitMaker& m) {
             master(m);
             described(*PlainClass(m, QStringLiteral("TA_B")), QStringLiteral("C"));
             described(*PlainClass(m, QStringLiteral("TA")), QStringLiteral("B_C"));
         },
         "Class \"TA\", attribute \"B_C\": the caption identifier A_B_C is also that of attribute C of class TA_B"},
        {"caption identifiers within a class",
         [=](TPzUnitMaker& m) {
             master(m);
             TPzPOClass* c = PlainClass(m);
             described(*c, QStringLiteral("Code"));
             described(*c, QStringLiteral("Code_Edit"));
         },
         "Class \"TThing\", attribute \"Code_Edit\": the caption identifier THING_CODE_EDIT is also that of attribute Code of class TThing"},
        {"character outside code page 1252",
         [](TPzUnitMaker& m) { PlainClass(m)->SetPOClassDesc(QString::fromUtf8("\u65e5\u672c")); },
         "Class \"TThing\": \"\u65e5\u672c\" holds a character outside code page 1252"},
        {"circular bases",
         [](TPzUnitMaker& m) {
             AddClass(m, QStringLiteral("TA"), QStringLiteral("TB"));
             AddClass(m, QStringLiteral("TB"), QStringLiteral("TA"));
         },
         "Class \"TA\": its base classes in this unit derive from it"},
        {"base class is a child class of the run",
         [=](TPzUnitMaker& m) {
             master(m);
             PlainClass(m, QStringLiteral("TCustomer"))->SetChildUnitPrefix(QStringLiteral("U"));
             AddClass(m, QStringLiteral("TVip"), QStringLiteral("TXyCustomer"));
         },
         "Class \"TVip\": its base class TXyCustomer is a child class of this unit, which uses this unit"},
        {"child unit name",
         [=](TPzUnitMaker& m) {
             master(m);
             PlainClass(m)->SetChildUnitName(QStringLiteral("../Thing"));
             m.Classes()->Items(0)->SetChildUnitPrefix(QStringLiteral("U"));
         },
         "Class \"TThing\": child unit: \"../Thing\" is not an identifier"},
        {"constant named twice",
         [](TPzUnitMaker& m) { PlainClass(m, QStringLiteral("TAbcdeStatus"))->SetConstValues(QStringLiteral("A|New\nB|new")); },
         "Class \"TAbcdeStatus\": the constant Status_new is named twice in its fixed values"},
        {"constant named twice in a child unit",
         [=](TPzUnitMaker& m) {
             master(m);
             TPzPOClass* c = PlainClass(m, QStringLiteral("TStatus"));
             c->SetChildUnitPrefix(QStringLiteral("U"));
             c->SetConstValues(QStringLiteral("A|x y\nB|x-y"));
         },
         "Class \"TXyStatus\": the constant tus_x_y is named twice in its fixed values"},
        {"class described twice",
         [](TPzUnitMaker& m) {
             PlainClass(m);
             PlainClass(m, QStringLiteral("TTHING"));
         },
         "Class \"TTHING\": the class is described twice"},
    };
    for (const TRefusal& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        auto maker = NewMaker(dir.path(), QStringLiteral("Sample"));
        c.fill(*maker);
        try {
            maker->CreateUnit(true, false);
            ADD_FAILURE() << "no error";
        } catch (const EComponentError& e) {
            EXPECT_TRUE(e.Message().contains(c.message)) << e.Message().toStdString();
        }
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST(PzUnitMakerFaults, UnitNameMustBeAnIdentifier)
{
    for (const QString& name : {QStringLiteral("../Escape"), QStringLiteral("My Unit"), QStringLiteral("Sales-1"),
                                QStringLiteral("Unit"), QStringLiteral("2Sales")}) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        auto maker = NewMaker(dir.path() + QStringLiteral("/sub"), name);
        QDir().mkpath(dir.path() + QStringLiteral("/sub"));
        EXPECT_THROW(maker->CreateUnit(true, false), EComponentError);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(QDir(dir.path() + QStringLiteral("/sub")).entryList(QDir::Files).isEmpty());
    }
}

TEST(PzUnitMakerFaults, DottedUnitNamesAreAccepted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto maker = NewMaker(dir.path(), QStringLiteral("Shop.Sales"));
    AddAttribute(*PlainClass(*maker), QStringLiteral("Code"), T::atString);
    maker->CreateUnit(true, false);
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/Shop.Sales.pas")));
    const QString failures = CompileFolder(dir.path());
    EXPECT_TRUE(failures.isEmpty()) << failures.toStdString();
}

TEST(PzUnitMakerFaults, ResourcesUnitBesideTheModelUnit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& folder : {dir.path(), dir.path() + u'/'}) {
        auto maker = NewMaker(folder, QStringLiteral("Sales"));
        maker->SetPathName(folder);
        maker->SetChildPrefix(QStringLiteral("Xy"));
        EXPECT_EQ(maker->GetConstsFileName(), dir.path() + QStringLiteral("/SalesConsts.pas"));
        EXPECT_EQ(maker->GetUnitFileName(), dir.path() + QStringLiteral("/Sales.pas"));
    }
}

TEST(PzUnitMakerFaults, SecondRunWritesTheSameText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto maker = NewMaker(dir.path(), QStringLiteral("Sales"));
    FillSalesModule(*maker);
    maker->SetNeonSupport(true);
    maker->CreateUnit(true, false);
    const QByteArray first = ReadBytes(dir.path() + QStringLiteral("/Sales.pas"));
    const QByteArray firstChild = ReadBytes(dir.path() + QStringLiteral("/UCustomer.pas"));
    maker->CreateUnit(true, false);
    EXPECT_EQ(ReadBytes(dir.path() + QStringLiteral("/Sales.pas")), first);
    EXPECT_EQ(maker->InterfaceUses()->Text(), QStringLiteral("SysUtils\r\n"));
    EXPECT_EQ(maker->ImplementationUses()->Count(), 0);
    EXPECT_EQ(ReadBytes(dir.path() + QStringLiteral("/UCustomer.pas")), firstChild);
}
