/*
 * Drives the small modal dialogs and checks the texts they are built from. Because a modal call
 * blocks, each test first queues a step with WhenShown and then opens the dialog; the step runs
 * inside the dialog's event loop, inspects it and closes it by key or button. Control then returns
 * to the test, which checks the answer and what the step recorded. The about box is also built
 * without being shown, to test its splash picture, and the system, memory and error texts come
 * from plain functions.
 */
#include "FPzSelectOptions.h"
#include "FPzXAboutVCL.h"
#include "FPzXSelectFont.h"
#include "PzError.h"
#include "PzXTypes.h"

#include "Forms.h"
#include "FormatSettings.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Works the next modal form of class T once it waits for input.
template <class T>
void WhenShown(std::function<void(T*)> step)
{
    // The zero timer fires only when an event loop runs, so this must be called before the dialog
    // opens. The step is moved into the timer's callback because this function has returned by
    // then. Whatever the step captures by reference has to live until the dialog closes.
    QTimer::singleShot(0, [step = std::move(step)] {
        auto* form = dynamic_cast<T*>(Screen->ActiveForm());
        if (!form) {
            ADD_FAILURE() << "the dialog is not open";
            // Closes whatever else is open, since otherwise the blocked caller would never return.
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        QApplication::setActiveWindow(form->Widget());
        QCoreApplication::processEvents();
        step(form);
    });
}

QString Options(int count, const QString& text)
{
    QString result;
    // Numbering from 10 keeps two digits for up to 90 options, so lists of 20 and 21 have equally
    // long entries and their widths can be compared.
    for (int i = 0; i < count; ++i)
        result += text + QString::number(10 + i) + QStringLiteral("\r\n");
    return result;
}

TEST(SelectOptionTest, OneColumnPerStartedTwentyOptionsAndTheWidthFollows)
{
    struct TSeen
    {
        int Columns = 0;
        int Width = 0;
        bool HelpShown = true;
    };
    auto run = [](const QString& options, const QString& title, int selected, int helpContext, int key,
                  TSeen& seen) {
        // Capturing seen by reference works because SelectOption blocks until the key closes the
        // dialog, so the reference is still valid when the step runs.
        WhenShown<TfmSelectOption>([&seen, key](TfmSelectOption* dialog) {
            seen.Columns = dialog->rgOptions->Columns();
            seen.Width = dialog->ClientWidth();
            seen.HelpShown = dialog->paHelp->Visible();
            QTest::keyClick(dialog->Widget(), Qt::Key(key));
        });
        return SelectOption(options, nullptr, false, title, helpContext, selected);
    };
    const QString text = QStringLiteral("An option that needs some room number ");
    TSeen twenty, twentyOne, titled, helped;
    EXPECT_EQ(run(Options(20, text), QStringLiteral("Pick"), 2, 0, Qt::Key_Return, twenty), 2);
    EXPECT_EQ(run(Options(21, text), QStringLiteral("Pick"), 20, 0, Qt::Key_Return, twentyOne), 20);
    // Twenty options fill one column and the twenty-first starts a second, which doubles the
    // client width. The answer is a zero-based index, so 20 is the last of 21 options.
    EXPECT_EQ(twenty.Columns, 1);
    EXPECT_EQ(twentyOne.Columns, 2);
    EXPECT_EQ(twentyOne.Width, 2 * twenty.Width);
    EXPECT_FALSE(twenty.HelpShown);

    // A title longer than every option sets the width; Esc gives -1.
    const QString title = text + text + text;
    EXPECT_EQ(run(Options(3, text), title, 1, 10, Qt::Key_Escape, titled), -1);
    TFont font;
    font.SetFromQFont(QApplication::font());
    int charWidth = 0, rowHeight = 0;
    GetFontEditMetrics(&font, true, charWidth, rowHeight);
    // Each character of the title counts for the average width plus 4. The title has 3 * 38 = 114
    // characters, so a width of 6 would give 10 * 114 = 1140.
    EXPECT_EQ(titled.Width, (charWidth + 4) * int(title.size()));
    EXPECT_TRUE(titled.HelpShown);
    // Nothing chosen at first: Select answers -1.
    EXPECT_EQ(run(Options(3, text), QStringLiteral("Pick"), -1, 0, Qt::Key_Return, helped), -1);
}

TEST(SelectFontTest, TheHeightKeepsItsSignAndTheBarItsRange)
{
    const QString family = Screen->Fonts()->Strings(0);
    struct TCase
    {
        int Height;
        int Moved;
        int Answer;
        int BarAtOpen;
    };
    // The fields are the height passed in, the new bar position (0 leaves the bar alone), the
    // height expected back and the position at opening. The bar shows the height without its sign,
    // and the sign returns with the answer: -11 moved to 14 gives -14. Zero opens at the lower
    // end, 8, and answers negative; 40 is cut to 26 even when the bar is not touched.
    const TCase cases[] = {{-11, 14, -14, 11}, {11, 14, 14, 11}, {0, 9, -9, 8}, {40, 0, 26, 26}};
    for (const TCase& c : cases) {
        int bar = 0;
        WhenShown<TfmSelectFont>([&](TfmSelectFont* dialog) {
            bar = dialog->tbHeight->Position();
            if (c.Moved)
                dialog->tbHeight->SetPosition(c.Moved);
            EXPECT_EQ(dialog->lbHeightValue->Caption(), QString::number(dialog->tbHeight->Position()));
            EXPECT_EQ(dialog->lbFonts->ItemIndex(), 0);
            EXPECT_TRUE(dialog->lbFonts->Focused());
            dialog->bbOK->Click();
        });
        QString name = family;
        int height = c.Height;
        // Name and height go in as the current choice and come back as the new one, so both are
        // set afresh for each case.
        EXPECT_TRUE(ShowSelectFontDialog(QStringLiteral("Font"), name, height));
        EXPECT_EQ(bar, c.BarAtOpen) << c.Height;
        EXPECT_EQ(height, c.Answer) << c.Height;
        EXPECT_EQ(name, family);
    }
    // An absent name selects nothing and stays; Cancel changes nothing.
    WhenShown<TfmSelectFont>([](TfmSelectFont* dialog) {
        EXPECT_EQ(dialog->lbFonts->SelCount(), 0);
        dialog->bbOK->Click();
    });
    QString name = QStringLiteral("No such font family");
    int height = -12;
    EXPECT_TRUE(ShowSelectFontDialog(QStringLiteral("Font"), name, height));
    EXPECT_EQ(name, QStringLiteral("No such font family"));
    WhenShown<TfmSelectFont>([](TfmSelectFont* dialog) {
        dialog->lbFonts->SetItemIndex(0);
        dialog->tbHeight->SetPosition(20);
        QTest::keyClick(dialog->Widget(), Qt::Key_Escape);
    });
    // The step has changed both the font and the height before Escape, so the unchanged values
    // show that nothing is written back on cancel.
    EXPECT_FALSE(ShowSelectFontDialog(QStringLiteral("Font"), name, height));
    EXPECT_EQ(name, QStringLiteral("No such font family"));
    EXPECT_EQ(height, -12);
}

TEST(AboutBoxTest, VersionTitleSplashAndSystemTexts)
{
    // The title belongs to the global application object, so it is put back once the dialog has
    // closed.
    const QString savedTitle = Application->Title();
    Application->SetTitle(QStringLiteral("Tavorin 8.7"));
    WhenShown<TfmPzAbout>([](TfmPzAbout* about) {
        EXPECT_EQ(about->lbVersion->Caption(), QStringLiteral("Version 8.7 (Build 1.42)"));
        EXPECT_EQ(about->lbAppName->Caption(), QStringLiteral("Tavorin 8.7"));
        EXPECT_TRUE(about->lbAppName->Font()->Style().Contains(TFontStyle::fsBold));
        EXPECT_EQ(about->HelpContext(), 33);
        EXPECT_TRUE(about->lbMemory->Caption().endsWith(QStringLiteral(" KB")));
        QTest::keyClick(about->Widget(), Qt::Key_Escape);
    });
    ShowAbout(TfmPzAbout::ClassInfo(), 8, 7, 1, 42, 33);
    Application->SetTitle(savedTitle);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TfmPzAbout about(nullptr);
    about.LoadSplashPicture(dir.path());
    EXPECT_TRUE(about.imPicture->Image().isNull());
    QImage png(10, 10, QImage::Format_RGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(dir.filePath(QStringLiteral("Splash.png"))));
    // The same form loads from the folder three times: an empty folder leaves no picture, then the
    // PNG is found, and finally the JPEG wins although the PNG is still there. The different sizes
    // tell which file was loaded.
    about.LoadSplashPicture(dir.path());
    EXPECT_EQ(about.imPicture->Image().size(), QSize(10, 10));
    QImage jpg(20, 16, QImage::Format_RGB32);
    jpg.fill(Qt::blue);
    ASSERT_TRUE(jpg.save(dir.filePath(QStringLiteral("Splash.jpg"))));
    about.LoadSplashPicture(dir.path());
    EXPECT_EQ(about.imPicture->Image().size(), QSize(20, 16));

    // On Windows the build number is added, followed by the service pack if there is one; without
    // it the colon goes too. With the last argument false the build is left out altogether.
    EXPECT_EQ(OperatingSystemText(QStringLiteral("Windows NT"), 6, 1, 7601, QStringLiteral("Service Pack 1"), true),
              QStringLiteral("Windows NT 6.1 (Build 7601: Service Pack 1)"));
    EXPECT_EQ(OperatingSystemText(QStringLiteral("Windows NT"), 10, 0, 19045, QString(), true),
              QStringLiteral("Windows NT 10.0 (Build 19045)"));
    EXPECT_EQ(OperatingSystemText(QStringLiteral("Linux"), 6, 1, 0, QString(), false), QStringLiteral("Linux 6.1"));
    const QString sep = FormatSettings.ThousandSeparator;
    // The 1023 extra bytes are less than a full KB and are dropped, so the result stays at
    // 1234567.
    EXPECT_EQ(MemoryText(qint64(1234567) * 1024 + 1023),
              QStringLiteral("1") + sep + QStringLiteral("234") + sep + QStringLiteral("567 KB"));
}

TEST(ErrorCategoryTest, TheFirstMatchingRuleNamesTheError)
{
    // Names are compared with case, so "Epersaerror" gets only the general text, as does a class
    // that no rule covers.
    const std::pair<const char*, const char*> cases[] = {
        {"EPersaError", "Errore nei dati"},
        {"EDatabaseError", "Errore nei dati"},
        {"EFilerError", "Errore nell'input/output dei files"},
        {"EOpenOfficeError", "Errore nell'interfacciamento con OpenOffice"},
        {"ELibreOfficeError", "Errore nell'interfacciamento con LibreOffice"},
        {"EConvertError", "Errore"},
        {"Epersaerror", "Errore"},
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ(ErrorCategoryText(QString::fromLatin1(name), false), QString::fromUtf8(text)) << name;
    // With true, an access violation is named as an unexpected program error. A name that has its
    // own category, such as EPersaError below, keeps it either way.
    EXPECT_EQ(ErrorCategoryText(QStringLiteral("EAccessViolation"), true),
              QStringLiteral("Errore non previsto nel programma"));
    EXPECT_EQ(ErrorCategoryText(QStringLiteral("EPersaError"), true), QStringLiteral("Errore nei dati"));
    EXPECT_EQ(ExceptionCategoryText(EConvertError(QStringLiteral("x"))), QStringLiteral("Errore"));
}

} // namespace
