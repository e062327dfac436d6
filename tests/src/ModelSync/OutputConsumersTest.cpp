// The synchroniser's expected model files, read by the web framework they
// are written for: its configuration loads them and a data view over each
// one opens with its fields and the models its references name.

#include "ModelSyncTestSupport.h"

#include "Exceptions.h"
#include "ZoppoConfig.h"
#include "ZoppoMetadataDataView.h"
#include "ZoppoMetadataModels.h"
#include "ZoppoMetadataViews.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Needs no dictionary, as the model files are ready made. The home path is saved while the fixture
// is constructed, before the test changes it.
class OutputConsumers : public ::testing::Test
{
protected:
    void TearDown() override
    {
        TZConfig::DestroyInstance();
        TZConfig::SetAppHomePath(savedHome);
    }
    QTemporaryDir dir;
    QString savedHome = TZConfig::GetAppHomePath();
    ScopedFormatSettings formatGuard{FormatSettings};
};

TEST_F(OutputConsumers, TheExpectedModelsOpenThroughTheFrameworkAndADataView)
{
    for (const char* set : {"first", "changed"}) {
        SCOPED_TRACE(set);
        // Each set gets a project folder of its own, so no file of the first set is there when the
        // second is read.
        const QString home = dir.path() + u'/' + QLatin1String(set) + u'/';
        const QString source = QStringLiteral(TAVORIN_TEST_DATA "/modelsync/") + QLatin1String(set) + u'/';
        QDir().mkpath(home + QStringLiteral("Metadata/Models"));
        QDir().mkpath(home + QStringLiteral("Metadata/Views"));
        QStringList names = QDir(source).entryList({QStringLiteral("*.yaml")}, QDir::Files, QDir::Name);
        ASSERT_FALSE(names.isEmpty());
        for (QString& name : names) {
            ASSERT_TRUE(QFile::copy(source + name, home + QStringLiteral("Metadata/Models/") + name));
            // The copy needs the full file name. After it the five characters of .yaml go, so
            // Customer.yaml leaves Customer, the name the later loop asks for.
            name.chop(5);
            QFile view(home + QStringLiteral("Metadata/Views/") + name + QStringLiteral(".yaml"));
            ASSERT_TRUE(view.open(QIODevice::WriteOnly));
            // The view gets its model's name, so one name finds both.
            view.write((QStringLiteral("Type: Data\nMainTable:\n  Model: ") + name + u'\n').toUtf8());
        }
        // The next call of Instance builds a new configuration on the new home. Without this the
        // second set would be checked against the models of the first.
        TZConfig::DestroyInstance();
        TZConfig::SetAppHomePath(home);
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            // An Exception fails this model and the loop goes on with the next one, while a failed
            // ASSERT ends the whole test.
            try {
                ASSERT_NE(TZConfig::Instance()->Models()->ModelByName(name), nullptr);
                auto* view = dynamic_cast<TZDataView*>(TZConfig::Instance()->Views()->ViewByName(name));
                ASSERT_NE(view, nullptr);
                TZViewTable* table = view->MainTable();
                ASSERT_NE(table, nullptr);
                EXPECT_GT(table->FieldCount(), 0);
                for (int i = 0; i < table->FieldCount(); ++i) {
                    TZViewField* field = table->Fields(i);
                    EXPECT_NE(field->DataType(), nullptr) << field->Name().toStdString();
                    EXPECT_FALSE(field->QualifiedDBNameOrExpression().isEmpty()) << field->Name().toStdString();
                    TZModelField* modelField = field->ModelField();
                    // The data type alone does not say which model is meant. That name is parsed
                    // from the field's value, so Reference(Customer) requires a model named
                    // Customer in the same set.
                    if (modelField && modelField->DataType()->InheritsFrom(TZReferenceDataType::ClassInfo())) {
                        const QString referenced = ParseFieldSpec(modelField).ReferencedModelName;
                        EXPECT_NE(TZConfig::Instance()->Models()->ModelByName(referenced), nullptr)
                            << field->Name().toStdString() << " -> " << referenced.toStdString();
                    }
                }
            } catch (const Exception& e) {
                ADD_FAILURE() << e.Message().toStdString();
            }
        }
    }
}

} // namespace
