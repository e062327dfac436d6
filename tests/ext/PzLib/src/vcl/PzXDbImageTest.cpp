/*
 * Runs a data-bound image control against one record whose string field holds a picture file name.
 * A temporary directory supplies the folders, and a dialog hook answers file dialogs from a queue,
 * so nothing waits for a user. Tests set the field or queue a file, then compare the field text,
 * the loaded picture's size and the files on disk. Loading a file leaves the dataset in edit
 * state, so such steps end with Post or Cancel.
 */
#include "PzXDbImage.h"

#include "PzLibMessages.h"

#include "ClientDataSet.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "Fields.h"
#include "FileUtils.h"
#include "Forms.h"
#include "Keys.h"
#include "Reflection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ImageLinkFixture : public ::testing::Test
{
protected:
    // A failed ASSERT here skips the test body, so tests may use Link without checking it for
    // null.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        for (const char* sub : {"img", "other", "pics", "cwd"})
            ASSERT_TRUE(QDir(Dir.path()).mkpath(QString::fromLatin1(sub)));
        Data.FieldDefs().Add(QStringLiteral("PICTURE"), TFieldType::ftString, 200, false);
        Data.CreateDataSet();
        // The one posted row gives SetField a record to edit; its empty name means every test
        // starts without a picture.
        Data.Append();
        Data.FieldByName(QStringLiteral("PICTURE"))->SetAsString(QString());
        Data.Post();
        Source.SetDataSet(&Data);
        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 400, 300);
        // Created by class name, so the class must be registered; the cast turns a wrong type into
        // null for the check below.
        Link = dynamic_cast<TPzXDbImageLink*>(
            FindClass(QStringLiteral("TPzXDbImageLink"))->CreateWith<TComponent*>(Form.get()));
        ASSERT_NE(Link, nullptr);
        Link->SetParent(Form.get());
        Link->SetBounds(20, 20, 130, 90);
        Link->SetDataSource(&Source);
        Link->SetDataField(QStringLiteral("PICTURE"));
        // Only open dialogs are counted and answered. Each takes the next name from Files; an
        // empty queue returns false, which acts as a cancelled dialog.
        TCommonDialog::SetTestHook([this](TCommonDialog& dialog) {
            auto* file = dynamic_cast<TOpenDialog*>(&dialog);
            if (!file)
                return false;
            ++Asked;
            AskedIn = file->InitialDir;
            const QString name = Files.isEmpty() ? QString() : Files.takeFirst();
            file->FileName = name;
            return !name.isEmpty();
        });
        TDialogTestHook::Reset();
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it must be gone before the fixture is destroyed.
        TCommonDialog::SetTestHook(nullptr);
        TDialogTestHook::Reset();
    }
    QString P(const QString& rel) const { return Dir.filePath(rel); }
    // A picture file of the given size.
    void Picture(const QString& rel, int w, int h, Qt::GlobalColor colour = Qt::blue)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(image.save(P(rel), "PNG")) << rel.toStdString();
    }
    TField* F() { return Data.FieldByName(QStringLiteral("PICTURE")); }
    void SetField(const QString& value)
    {
        // Goes through Edit and Post, so the dataset is back in browse state when the control is
        // examined.
        Data.Edit();
        F()->SetAsString(value);
        Data.Post();
    }

    // Members are destroyed in reverse order: the form goes first, while the data source, dataset
    // and directory still exist.
    QTemporaryDir Dir;
    TClientDataSet Data;
    TDataSource Source;
    std::unique_ptr<TForm> Form;
    TPzXDbImageLink* Link = nullptr;
    QStringList Files;
    int Asked = 0;
    QString AskedIn;
};

TEST_F(ImageLinkFixture, ABareNameLiesInTheImagesFolderOnly)
{
    // Both folders hold an a.png, and the sizes tell them apart: 6 x 4 means the images folder was
    // used, 9 x 9 the current directory.
    Picture(QStringLiteral("img/a.png"), 6, 4);
    Picture(QStringLiteral("cwd/a.png"), 9, 9);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(P(QStringLiteral("cwd"))));
    Link->SetImagesPath(P(QStringLiteral("img")));
    // The path is given without a trailing slash and reads back with one.
    EXPECT_EQ(Link->ImagesPath(), P(QStringLiteral("img/")));
    SetField(QStringLiteral("a.png"));
    EXPECT_EQ(Link->ImageFileName(), P(QStringLiteral("img/a.png")));
    EXPECT_EQ(Link->Image()->Image().size(), QSize(6, 4));
    EXPECT_TRUE(Link->Caption().isEmpty());
    EXPECT_EQ(Link->Hint(), QStringLiteral("PICTURE\r\n") + P(QStringLiteral("img/a.png")));
    // The current directory belongs to the whole process, so it is put back before the temporary
    // one disappears.
    QDir::setCurrent(previous);

    // A missing file is no error: the caption names it.
    SetField(QStringLiteral("gone.png"));
    EXPECT_TRUE(Link->isEmpty());
    EXPECT_EQ(Link->Caption(), QStringLiteral("?\"gone.png\"?"));
    // Without a name the empty caption shows.
    SetField(QString());
    EXPECT_EQ(Link->Caption(), QStringLiteral("PICTURE"));
    Link->SetEmptyCaptionStyle(TDbImageLinkEmptyCaptionStyle::csSize);
    // The bounds are 130 x 90, and the caption reports 8 less each way: 130 - 8 = 122 and 90 - 8 =
    // 82.
    EXPECT_EQ(Link->Caption(), QStringLiteral("122x82"));
    Link->SetEmptyCaptionStyle(TDbImageLinkEmptyCaptionStyle::csNone);
    EXPECT_EQ(Link->Caption(), QString());
}

TEST_F(ImageLinkFixture, APictureFromElsewhereIsCopiedIntoTheFolder)
{
    Picture(QStringLiteral("other/b.png"), 5, 5);
    Link->SetImagesPath(P(QStringLiteral("img")));
    Files << P(QStringLiteral("other/b.png"));
    Link->LoadImageFromFile();
    EXPECT_EQ(AskedIn, P(QStringLiteral("img/")));
    // Only the bare name is stored, since the copy now lies in the images folder.
    EXPECT_EQ(F()->AsString(), QStringLiteral("b.png"));
    EXPECT_TRUE(FileExists(P(QStringLiteral("img/b.png"))));
    EXPECT_EQ(Link->Image()->Image().size(), QSize(5, 5));
    Data.Post();

    // Without an images folder the field's folder receives the copy; with an
    // empty field the chosen path is stored.
    Link->SetImagesPath(QString());
    Picture(QStringLiteral("pics/a.png"), 3, 3);
    SetField(P(QStringLiteral("pics/a.png")));
    Files << P(QStringLiteral("other/b.png"));
    Link->LoadImageFromFile();
    // The field held pics/a.png, so b.png is copied beside it and stored with its full path.
    EXPECT_EQ(F()->AsString(), P(QStringLiteral("pics/b.png")));
    EXPECT_TRUE(FileExists(P(QStringLiteral("pics/b.png"))));
    Data.Post();
    SetField(QString());
    Files << P(QStringLiteral("other/b.png"));
    Link->LoadImageFromFile();
    // With neither an images folder nor a previous path there is no target, so nothing is copied
    // and the field points at the original.
    EXPECT_EQ(F()->AsString(), P(QStringLiteral("other/b.png")));
    Data.Post();
}

TEST_F(ImageLinkFixture, ReplacingAnotherPictureOfTheSameNameAsksFirst)
{
    Picture(QStringLiteral("img/b.png"), 7, 7, Qt::red);
    Picture(QStringLiteral("other/b.png"), 5, 5, Qt::green);
    // The bytes are kept so that a refused replacement can be shown to leave the file untouched.
    const QByteArray before = LoadBytesFromFile(P(QStringLiteral("img/b.png")));
    Link->SetImagesPath(P(QStringLiteral("img")));
    TDialogTestHook::QueueAnswers({mrNo});
    Files << P(QStringLiteral("other/b.png"));
    Link->LoadImageFromFile();
    EXPECT_EQ(TDialogTestHook::Recorded().size(), 1);
    EXPECT_EQ(LoadBytesFromFile(P(QStringLiteral("img/b.png"))), before);
    // Answering No stops the whole operation: the field stays empty although a b.png exists in the
    // folder.
    EXPECT_EQ(F()->AsString(), QString());
    TDialogTestHook::QueueAnswers({mrYes});
    Files << P(QStringLiteral("other/b.png"));
    Link->LoadImageFromFile();
    // After Yes the target equals the source byte for byte, so the file is copied and not encoded
    // again.
    EXPECT_EQ(LoadBytesFromFile(P(QStringLiteral("img/b.png"))), LoadBytesFromFile(P(QStringLiteral("other/b.png"))));
    EXPECT_EQ(F()->AsString(), QStringLiteral("b.png"));
    Data.Cancel();
}

TEST_F(ImageLinkFixture, RefusalsLeaveFieldAndPictureAlone)
{
    Picture(QStringLiteral("img/a.png"), 6, 4);
    Link->SetImagesPath(P(QStringLiteral("img")));
    SetField(QStringLiteral("a.png"));
    // A file outside the images folder is refused.
    try {
        // No x.png was ever created; the expected message concerns the folder, so the path alone
        // decides the refusal.
        Link->SetImageField(P(QStringLiteral("other/x.png")));
        FAIL() << "stored a file from another folder";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), PzLibMessages::ERR_NO_CHANGE_DIR());
        EXPECT_EQ(e.HelpContext(), 2000);
    }
    EXPECT_EQ(F()->AsString(), QStringLiteral("a.png"));

    // No edit state: refused before the dialog; Delete changes nothing.
    Source.SetAutoEdit(false);
    try {
        Link->LoadImageFromFile();
        FAIL() << "picked without edit state";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), PzLibMessages::ERR_NO_EDITING_DATASET());
    }
    // The hook was never reached, so the refusal comes before any dialog opens.
    EXPECT_EQ(Asked, 0);
    TWord key = VK_DELETE;
    Link->KeyDown(key, TShiftState{});
    EXPECT_EQ(F()->AsString(), QStringLiteral("a.png"));
    EXPECT_EQ(Data.State(), TDataSetState::dsBrowse);
    Source.SetAutoEdit(true);
    // Set afresh, so the second key press does not depend on what the first did to the variable.
    key = VK_DELETE;
    Link->KeyDown(key, TShiftState{});
    EXPECT_EQ(F()->AsString(), QString());
    EXPECT_TRUE(Link->isEmpty());
    Data.Cancel();
    // Cancel restores a.png in the field, and the control reloads the 6 x 4 picture without a
    // further call.
    EXPECT_EQ(Link->Image()->Image().size(), QSize(6, 4));
}

} // namespace
