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
    // The one column no model can hold is named in the log.
    EXPECT_EQ(log.trimmed(),
              QStringLiteral("Field Agent of table CUSTOMER skipped: TAppUser is kept in memory and has no model."));
}

} // namespace
