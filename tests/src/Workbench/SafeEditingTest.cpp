// Editing in the main window as a user does it: clicks on the grid cells,
// the side bar and the tabs, keys through the focused widget. Every test
// activates the window, since what the data-set actions act on follows the
// focus. The expected files are the sample's own files with the lines the
// edit changes replaced by hand.

#include "FGryphelNv.h"

#include "MainWindowTestSupport.h"

#include "PzDB.h"
#include "PzXDbGrid.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "Fields.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class SafeEditing : public MainWindowOnSampleTest
{
protected:
    void SetUp() override
    {
        MainWindowOnSampleTest::SetUp();
        if (HasFatalFailure())
            return;
        // A message box that no answer was queued for would wait for a
        // user: it fails the test and is closed.
        watchdog.setInterval(200);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "unexpected dialog: " << box->text().toStdString();
                box->reject();
            }
        });
        watchdog.start();
        form->Show();
        form->SetBounds(0, 0, 1280, 900);
        QApplication::setActiveWindow(form->Widget());
        form->Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
        settle();
    }
    void TearDown() override
    {
        watchdog.stop();
        MainWindowOnSampleTest::TearDown();
    }
    // The idle work of the window: events, then the action update.
    void settle()
    {
        QCoreApplication::processEvents();
        form->UpdateActions();
        QCoreApplication::processEvents();
    }
    void clickSideBar(TTavContext context)
    {
        QTest::mouseClick(form->SideBar->Buttons(int(context))->ButtonWidget(), Qt::LeftButton);
        settle();
    }
    void clickTab(TTabSheet* page)
    {
        QTabWidget* tabs = form->pcMain->TabWidget();
        const int index = tabs->indexOf(page->Widget());
        ASSERT_GE(index, 0);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        settle();
    }
    // A click on the cell of the current record (raw row `offset` rows
    // below it) in the column of `fieldName`.
    void clickRow(TPzXDbGrid* grid, int offset = 0, const char* fieldName = nullptr)
    {
        int col = grid->IndicatorOffset();
        if (fieldName)
            for (int i = 0; i < grid->Columns()->Count(); ++i)
                if (grid->Columns()->Items(i)->FieldName() == QLatin1String(fieldName))
                    col = grid->DataToRawColumn(i);
        const QRect cell = grid->CellRect(col, grid->Row() + offset);
        ASSERT_FALSE(cell.isEmpty()) << "row " << grid->Row() + offset << " not shown";
        QTest::mouseClick(grid->Widget(), Qt::LeftButton, {}, cell.center());
        settle();
    }
    // Shows the record of `dataSet` whose `fieldName` is `value` (the grid
    // scrolls to it), then clicks it.
    void clickRecord(TPzXDbGrid* grid, const char* fieldName, const QString& value)
    {
        ASSERT_TRUE(grid->DataSet()->Locate(QString::fromLatin1(fieldName), Variant(value),
                                            {TLocateOption::loCaseInsensitive}))
            << value.toStdString();
        settle();
        clickRow(grid);
    }
    void key(int keyCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(keyCode), modifiers);
        settle();
    }
    void typeInto(const char* editorName, const QString& text)
    {
        auto* editor = dynamic_cast<TWinControl*>(form->EditorByName(QString::fromLatin1(editorName)));
        ASSERT_NE(editor, nullptr) << editorName;
        QWidget* widget = editor->Widget();
        QTest::mouseClick(widget, Qt::LeftButton);
        QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(widget, text);
        settle();
    }
    void openFieldsOf(const QString& table)
    {
        clickSideBar(TTavContext::cxTabelle);
        clickRecord(form->dgTables, "TabLgName", table);
        clickTab(form->tsFields);
    }
    QString text(TDataSet* dataSet, const char* field) const
    {
        return dataSet->FieldByName(QString::fromLatin1(field))->AsString();
    }
    QString tableFile(const char* id, const char* folder = "") const
    {
        return root + QString::fromLatin1(folder) + QStringLiteral("XMLClasses/TDictTable.") + QString::fromLatin1(id)
               + QStringLiteral(".1.xml");
    }

    QTimer watchdog;
};

// A description edited in an English session: the file differs from the
// sample's only in that description and the two captions that followed it;
// the stored Italian type and kind descriptions stay.
TEST_F(SafeEditing, OneDescriptionEditChangesOnlyThatDescriptionAndItsCaptions)
{
    const QString file = tableFile("TCUSTOMER");
    const QByteArray original = FileBytes(QStringLiteral(TAVORIN_SAMPLES "/Orders/XMLClasses/TDictTable.TCUSTOMER.1.xml"));
    ASSERT_TRUE(original.contains("<DesType>Carattere</DesType>"));
    openFieldsOf(QStringLiteral("TCustomer"));
    clickRecord(form->dgFields, "FldLgName", QStringLiteral("Code"));
    key(Qt::Key_F5);
    ASSERT_EQ(dm->tbFields->State(), TDataSetState::dsEdit);
    EXPECT_EQ(dm->tbTables->State(), TDataSetState::dsBrowse);
    typeInto("edFldDescription2", QStringLiteral("Customer number"));
    key(Qt::Key_Return);
    EXPECT_EQ(dm->tbFields->State(), TDataSetState::dsBrowse);

    QByteArray expected = original;
    for (const char* tag : {"Description2", "FldEditCap2", "FldColTit2"}) {
        const QByteArray open = QByteArray("<") + tag + ">";
        const QByteArray close = QByteArray("</") + tag + ">";
        ASSERT_EQ(expected.count(open + "Customer code" + close), 1) << tag;
        expected.replace(open + "Customer code" + close, open + "Customer number" + close);
    }
    EXPECT_EQ(FileBytes(file).toStdString(), expected.toStdString());
}

} // namespace
