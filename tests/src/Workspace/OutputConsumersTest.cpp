// The model files synchronised from the sample, read back by the web
// framework they are written for: its configuration loads them and a data
// view over each one opens with its fields.

#include "WorkspaceTestSupport.h"

#include "Exceptions.h"
#include "FormatSettings.h"
#include "PzPersaPersistence.h"
#include "ZoppoConfig.h"
#include "ZoppoMetadataDataView.h"
#include "ZoppoMetadataModels.h"
#include "ZoppoMetadataViews.h"

namespace {

class OutputConsumers : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        SetCurrentLanguage(TAppLanguage::mlItalian);
        savedClassPrefix = POClassPrefix;
        POClassPrefix = QStringLiteral("CV");
        openSample();
    }
    void TearDown() override
    {
        POClassPrefix = savedClassPrefix;
        TZConfig::DestroyInstance();
        TZConfig::SetAppHomePath(QString());
        WorkspaceTest::TearDown();
    }
    QString savedClassPrefix;
    ScopedFormatSettings formatGuard{FormatSettings};
};

TEST_F(OutputConsumers, EveryModelOfTheSampleOpensThroughTheFrameworkAndADataView)
{
    const QString home = temp.path() + QStringLiteral("/Web/");
    TZConfig::SetAppHomePath(home);
    QDir().mkpath(TZConfig::GetMetadataPath() + QStringLiteral("Models/"));
    ASSERT_TRUE(dm->GeneraModelsZoppo([](const QString&, int) { return true; }, home));
    const QString log = dm->LogMessages()->Text();

    // One model written by hand from the field actions' rules and the
    // sample's TCOUNTRY record: the model's names and labels from the table
    // (Nazione / Country), the class column the synchroniser adds, then each
    // field with its type, size and marks, PhysicalName where it differs
    // from the name, DisplayLabel from the edit caption, the grid title and
    // hint only where they differ from it, the second language's labels
    // where they are not empty, no DisplayWidth where it equals the size.
    const QByteArray country =
        "\xEF\xBB\xBFModelName: Country\r\nPhysicalName: COUNTRY\r\nPluralDisplayLabel: Nazione\r\n"
        "PluralModelName: Nazione\r\nDisplayLabel: Nazione\r\nPluralDisplayLabel2: Country\r\n"
        "PluralModelName2: Country\r\nDisplayLabel2: Country\r\nFields:\r\n"
        "  Class: String(32) not null primary key\r\n    PhysicalName: CLASS\r\n    DisplayLabel: Nome Classe\r\n"
        "    DisplayLabel_Grid: Classe\r\n    Hint: Nome della Classe\r\n    IsVisible: False\r\n"
        "    DisplayLabel2: Class Name\r\n    DisplayLabel_Grid2: Class\r\n    DefaultValue: TCVCountry\r\n"
        "  Id: String(32) not null primary key\r\n    PhysicalName: ID\r\n    DisplayLabel: Codice\r\n"
        "  Description: String(200) not null\r\n    PhysicalName: DX\r\n    DisplayLabel: Description\r\n"
        "  Code: String(2) not null\r\n    PhysicalName: CODE\r\n    DisplayLabel: Codice ISO\r\n"
        "    DisplayLabel2: ISO code\r\n"
        "  CountryName: String(60)\r\n    PhysicalName: COUNTRYNAME\r\n    DisplayLabel: Nome\r\n"
        "    DisplayLabel2: Name\r\n";
    EXPECT_EQ(FileBytes(home + QStringLiteral("Metadata/Models/Country.yaml")).toStdString(), country.toStdString());

    // One data view per model, as an application would declare it.
    const QString models = home + QStringLiteral("Metadata/Models/");
    QStringList names = QDir(models).entryList({QStringLiteral("*.yaml")}, QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 9) << names.join(u',').toStdString();
    QDir().mkpath(home + QStringLiteral("Metadata/Views/"));
    for (QString& name : names) {
        name.chop(5);
        QFile view(home + QStringLiteral("Metadata/Views/") + name + QStringLiteral(".yaml"));
        ASSERT_TRUE(view.open(QIODevice::WriteOnly));
        view.write((QStringLiteral("Type: Data\nMainTable:\n  Model: ") + name + u'\n').toUtf8());
    }

    // The framework reads them as a fresh process would.
    TZConfig::DestroyInstance();
    TZConfig::SetAppHomePath(home);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        try {
            TZModel* model = TZConfig::Instance()->Models()->ModelByName(name);
            ASSERT_NE(model, nullptr);
            auto* view = dynamic_cast<TZDataView*>(TZConfig::Instance()->Views()->ViewByName(name));
            ASSERT_NE(view, nullptr);
            TZViewTable* table = view->MainTable();
            ASSERT_NE(table, nullptr);
            EXPECT_GT(table->FieldCount(), 0);
            for (int i = 0; i < table->FieldCount(); ++i) {
                TZViewField* field = table->Fields(i);
                EXPECT_NE(field->DataType(), nullptr) << field->Name().toStdString();
                EXPECT_FALSE(field->QualifiedDBNameOrExpression().isEmpty()) << field->Name().toStdString();
                // A reference names a model the framework has.
                if (field->ModelField() && field->ModelField()->DataType()->InheritsFrom(TZReferenceDataType::ClassInfo())) {
                    const QString referenced = ParseFieldSpec(field->ModelField()).ReferencedModelName;
                    EXPECT_FALSE(referenced.isEmpty()) << field->Name().toStdString();
                    EXPECT_NE(TZConfig::Instance()->Models()->ModelByName(referenced), nullptr)
                        << field->Name().toStdString() << " -> " << referenced.toStdString();
                }
            }
        } catch (const Exception& e) {
            ADD_FAILURE() << e.Message().toStdString();
        }
    }
    // The one column no model can hold is named in the log, before the
    // files written.
    EXPECT_EQ(ReportedLogLines(dm->LogMessages()),
              QStringList{QStringLiteral("Field Agent of table CUSTOMER skipped: TAppUser is kept in memory and has no model.")})
        << log.toStdString();
}

} // namespace
