/*
 * Tests the panel that shows a blob or memo field through exchangeable viewers. A panel takes its
 * viewers from class lists shared by the whole process, offers them the field's content in list
 * order and makes the first one that accepts it current; the generic viewer comes last as the
 * fallback. The fixture binds a panel to a data set in memory, answers file dialogs from a queue
 * and records the panel's file events, so a test can follow bytes from a file into the field and
 * back. Since class lists, file types, language and environment outlive a test, the fixture sets
 * them up before its panel is made and resets them afterwards.
 */
#include "PzDbBlob.h"

#include "PzCommonMessages.h"
#include "PzFields.h"
#include "PzLibMessages.h"
#include "PzMultiLanguage.h"
#include "PzWin32.h"
#include "PzXButtons.h"
#include "PzXExtCtrls.h"

#include "ClientDataSet.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "Fields.h"
#include "FileUtils.h"
#include "Forms.h"
#include "ImgList.h"
#include "Keys.h"
#include "Reflection.h"
#include "StdCtrls.h"
#include "Streams.h"
#include "StringList.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Paints a plain red picture and returns it encoded in memory. A format without a writer is
// reported but does not stop the caller, which then gets whatever the buffer holds.
QByteArray Encoded(const char* format, QSize size = QSize(6, 4))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format;
    return buffer.data();
}

QByteArray Pdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The document is complete only once painter and writer are gone, so the block ends before
        // the buffer is read. The painter is declared last and therefore finishes first, while its
        // device still exists.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("blob"));
    }
    return buffer.data();
}

// Puts an 8-byte header before a bitmap: four fixed bytes, then the bitmap's length with the
// lowest byte first. A bitmap of 300 bytes (0x12C) gets the length bytes 2C 01 00 00.
QByteArray Headed(const QByteArray& bitmap)
{
    QByteArray bytes("\x01\x00\x00\x01", 4);
    const auto length = uint32_t(bitmap.size());
    for (int i = 0; i < 4; ++i)
        bytes.append(char((length >> (8 * i)) & 0xFF));
    return bytes + bitmap;
}

// Shows blobs that begin with "TXT:": a viewer registered by another unit.
class TTestPrefixViewer : public TPzDbBlobCustomViewer
{
    // Works together with the definition macro below the class: the class information is what gets
    // registered, and it lets a panel create the viewer from its name alone.
    TAVORIN_CLASS_INFO

public:
    explicit TTestPrefixViewer(TComponent* owner) : TPzDbBlobCustomViewer(owner) {}
    QString GetOpenDialogFilter() override { return QStringLiteral("Prefixed|*.pfx"); }
    // Text of the last accepted blob without its prefix; empty after a refusal or a clear.
    QString Shown;

protected:
    TControl* CreateViewer() override { return new TLabel(DbBlob()); }
    // The result tells the panel whether this viewer takes the content. "TXT:hello" sets Shown to
    // "hello" and is accepted; a PNG empties Shown and is refused, so that the next viewer is
    // asked.
    bool LoadViewer(TStream* Stream) override
    {
        const QByteArray bytes = Stream->ReadBytes(Stream->Size());
        Shown = bytes.startsWith("TXT:") ? QString::fromLatin1(bytes.mid(4)) : QString();
        return bytes.startsWith("TXT:");
    }
    // Forgets the text, which lets a test see that the panel clears a viewer it stops using.
    bool ClearViewer() override
    {
        Shown.clear();
        return false;
    }
};

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TTestPrefixViewer, TPzDbBlobCustomViewer)

struct TRecordedOperation
{
    // The name is copied when the event arrives, before the handler changes it, so it is what the
    // panel passed and not the handler's answer.
    TBlobFileOperation Operation;
    QString FileName;
};

// Gives each test an open data set with an integer, a blob and a memo field, and one panel bound
// to the blob. Dialogs, the temporary folder and the desktop's opener are redirected, so tests run
// without a user and leave their files in a folder of their own.
class BlobPanelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("tmp")));
        // A variable that is not set comes back as a null array, one set to nothing as an empty
        // array; TearDown needs the difference.
        SavedTmp = qgetenv("TMPDIR");
        // Files written for viewing now land in a folder that starts empty, so a test can count
        // them.
        qputenv("TMPDIR", QFile::encodeName(Dir.filePath(QStringLiteral("tmp"))));
        SavedLanguage = GetCurrentLanguage();
        // Several tests compare captions and messages with English texts.
        SetCurrentLanguage(TAppLanguage::mlEnglish);
        // Opening a blob on the desktop starts a program that ends at once instead of a real
        // application.
        SetDesktopOpenerProgram(QStringLiteral("/bin/true"));
        // Must come before NewPanel, since a panel can only make viewers from classes that are
        // already registered.
        StartPzDbBlob();
        // Each line has the form extension=filter, and the part before the first equals sign is
        // the key: ".pdf=PDF documents|*.pdf" is removed as ".pdf". The list is shared, so types
        // added elsewhere would change filters and buttons here.
        for (const QString& line : TPzDbBlobGenericViewer::FileTypes())
            TPzDbBlobGenericViewer::RemoveFileType(line.section(u'=', 0, 0));

        Data.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger, 0, false);
        Data.FieldDefs().Add(QStringLiteral("DATA"), TFieldType::ftBlob, 0, false);
        Data.FieldDefs().Add(QStringLiteral("NOTES"), TFieldType::ftMemo, 0, false);
        Data.CreateDataSet();
        Source.SetDataSet(&Data);
        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 400, 300);
        Blob = NewPanel();
        // Stands in for the user in file dialogs. The first name waiting in Files is chosen; with
        // none left the dialog counts as cancelled. Other dialogs get false and are not counted.
        TCommonDialog::SetTestHook([this](TCommonDialog& dialog) {
            auto* file = dynamic_cast<TOpenDialog*>(&dialog);
            if (!file)
                return false;
            ++Asked;
            AskedFilter = file->Filter;
            AskedExt = file->DefaultExt;
            const QString name = Files.isEmpty() ? QString() : Files.takeFirst();
            file->FileName = name;
            return !name.isEmpty();
        });
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it has to go before the fixture does.
        TCommonDialog::SetTestHook(nullptr);
        // Takes the panels away while the data set and the data source they listen to still exist.
        Form.reset();
        for (const QString& line : TPzDbBlobGenericViewer::FileTypes())
            TPzDbBlobGenericViewer::RemoveFileType(line.section(u'=', 0, 0));
        // Brings back the standard viewer classes after tests that removed some or added their
        // own.
        StartPzDbBlob();
        SetDesktopOpenerProgram(QString());
        SetCurrentLanguage(SavedLanguage);
        if (SavedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", SavedTmp);
    }

    // Makes one more panel on the same data source, created through the class registry by name, as
    // a form loader would. It gets the viewers registered up to now that suit the field, so tests
    // change the lists first. The form owns it.
    TPzDbBlob* NewPanel(const QString& field = QStringLiteral("DATA"))
    {
        auto* blob = dynamic_cast<TPzDbBlob*>(FindClass(QStringLiteral("TPzDbBlob"))->CreateWith<TComponent*>(Form.get()));
        EXPECT_NE(blob, nullptr);
        blob->SetBoundCaption(QStringLiteral("Content"));
        blob->SetParent(Form.get());
        blob->SetBounds(20, 40, 210, 130);
        blob->SetDataSource(&Source);
        blob->SetDataField(field);
        // Records each operation in order. Only before showing does it answer with a name, the one
        // in ShowName; that is empty unless a test sets it.
        blob->OnBlobFileOperation = [this](TPzDbBlob*, TBlobFileOperation operation, QString& fileName) {
            Operations.push_back({operation, fileName});
            if (operation == TBlobFileOperation::boBeforeShow)
                fileName = ShowName;
        };
        return blob;
    }
    // Appends and posts a record, which stays the current one. A null array leaves the field null,
    // whereas an array that is merely empty would be stored as a value.
    void AddRecord(int id, const QByteArray& bytes)
    {
        Data.Append();
        Data.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        if (!bytes.isNull())
            Data.FieldByName(QStringLiteral("DATA"))->SetAsBytes(bytes);
        Data.Post();
    }
    TField* F(const char* name = "DATA") { return Data.FieldByName(QString::fromLatin1(name)); }
    // Finds the first viewer of the given type in the fixture's own panel, not in panels a test
    // adds; null when there is none.
    template <class T>
    T* ViewerOf() const
    {
        for (int i = 0; i < Blob->ViewerCount(); ++i)
            if (auto* viewer = dynamic_cast<T*>(Blob->Viewers(i)))
                return viewer;
        return nullptr;
    }
    QString P(const QString& rel) const { return Dir.filePath(rel); }
    // Asks for system and hidden entries too, so that links and dot files left in the temporary
    // folder are also counted. Names come sorted.
    QStringList TempFiles() const
    {
        return QDir(P(QStringLiteral("tmp"))).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    }

    // Declared first and so destroyed last, after everything that may still use files in the
    // folder.
    QTemporaryDir Dir;
    QByteArray SavedTmp;
    TAppLanguage SavedLanguage = TAppLanguage::mlItalian;
    TClientDataSet Data;
    TDataSource Source;
    // Comes after the data set and its source, so that even without TearDown the panels would be
    // destroyed before them.
    std::unique_ptr<TForm> Form;
    TPzDbBlob* Blob = nullptr;
    // Names for the coming file dialogs, used from the front. A name that no dialog takes stays
    // for the next one.
    QStringList Files;
    // Counts file dialogs, cancelled ones included; the two strings below keep what the latest one
    // offered.
    int Asked = 0;
    QString AskedFilter;
    QString AskedExt;
    QString ShowName;
    std::vector<TRecordedOperation> Operations;
};

TEST(BlobViewerRegistry, ListsKeepEachClassOnceAndNewOnesFirst)
{
    StartPzDbBlob();
    EXPECT_EQ(TPzDbBlob::ViewerClassNames(),
              QStringList({QStringLiteral("TPzDbBlobImageViewer"), QStringLiteral("TPzDbBlobGenericViewer")}));
    EXPECT_EQ(TPzDbBlob::TextViewerClassNames(), QStringList({QStringLiteral("TPzDbBlobTextViewer")}));
    EXPECT_FALSE(TPzDbBlob::IsHTMLViewerRegistered());

    // Registering a class a second time neither repeats it nor moves it to the front, so the
    // generic viewer stays last. A new class goes to the front and is asked before the standard
    // ones.
    TPzDbBlob::RegisterViewerClass(TPzDbBlobGenericViewer::ClassInfo());
    TPzDbBlob::RegisterViewerClass(TTestPrefixViewer::ClassInfo());
    EXPECT_EQ(TPzDbBlob::ViewerClassNames(),
              QStringList({QStringLiteral("TTestPrefixViewer"), QStringLiteral("TPzDbBlobImageViewer"),
                           QStringLiteral("TPzDbBlobGenericViewer")}));
    // Registered by name, so that a panel finds its factory.
    EXPECT_EQ(FindClass(QStringLiteral("ttestprefixviewer")), &TTestPrefixViewer::ClassInfo());

    // HTML viewers have a list of their own, so the class being in the general list does not count
    // here.
    TPzDbBlob::RegisterHTMLViewerClass(TTestPrefixViewer::ClassInfo());
    EXPECT_TRUE(TPzDbBlob::IsHTMLViewerRegistered());
    TPzDbBlob::UnRegisterHTMLViewerClass(TTestPrefixViewer::ClassInfo());
    EXPECT_FALSE(TPzDbBlob::IsHTMLViewerRegistered());

    TPzDbBlob::UnRegisterTextViewerClass(TPzDbBlobTextViewer::ClassInfo());
    EXPECT_FALSE(TPzDbBlob::IsTextViewerRegistered());
    EXPECT_TRUE(TPzDbBlob::TextViewerClassNames().isEmpty());
    // Removing what is not there changes nothing.
    TPzDbBlob::UnRegisterTextViewerClass(TPzDbBlobTextViewer::ClassInfo());
    EXPECT_FALSE(TPzDbBlob::IsTextViewerRegistered());

    // Takes out only the unit's own classes and leaves the foreign one. Starting again then gives
    // the two standard classes alone.
    FinishPzDbBlob();
    EXPECT_EQ(TPzDbBlob::ViewerClassNames(), QStringList({QStringLiteral("TTestPrefixViewer")}));
    StartPzDbBlob();
    EXPECT_EQ(TPzDbBlob::ViewerClassNames().size(), 2);
}

TEST_F(BlobPanelFixture, PicturesShowInTheImageViewerAndNothingOfThePreviousOneStays)
{
    const QByteArray gif = LoadBytesFromFile(QStringLiteral(TAVORIN_TEST_DATA "/pzlib/vcl/blob/small.gif"));
    // The writer formats tell whether the TIFF plugin is there. Without it the case falls back to
    // a bare 12-byte header that is recognised but cannot be decoded.
    const bool tiffReader = QImageWriter::supportedImageFormats().contains("tiff");
    struct Case
    {
        const char* Name;
        QByteArray Bytes;
        // Compared only when the picture is shown, as is the size; a refused picture must leave
        // the image viewer with an unknown format, whatever stands here.
        TGraphicFileFormat Format;
        QSize Size;
        bool Shown;
    };
    const QList<Case> cases = {
        {"png", Encoded("png"), TGraphicFileFormat::gffPng, QSize(6, 4), true},
        {"jpeg", Encoded("jpeg"), TGraphicFileFormat::gffJpeg, QSize(6, 4), true},
        {"bmp", Encoded("bmp"), TGraphicFileFormat::gffBmp, QSize(6, 4), true},
        {"ico", Encoded("ico", QSize(16, 16)), TGraphicFileFormat::gffIco, QSize(16, 16), true},
        {"gif", gif, TGraphicFileFormat::gffGif, QSize(4, 3), true},
        {"headed bmp", Headed(Encoded("bmp", QSize(3, 5))), TGraphicFileFormat::gffBmp, QSize(3, 5), true},
        // Qt reads TIFF only through the image-formats plugins.
        {"tiff", tiffReader ? Encoded("tiff") : QByteArray("II*\0\x08\0\0\0\0\0\0\0", 12),
         TGraphicFileFormat::gffTiff, QSize(6, 4), tiffReader},
        // Recognised, but Qt has no reader: never shown.
        {"pcx", QByteArray("\x0A\x05\x01\x08\0\0\0\0\x05\0\x03\0", 12), TGraphicFileFormat::gffPcx, QSize(), false},
        {"damaged png", Encoded("png").left(40), TGraphicFileFormat::gffPng, QSize(), false},
        {"pdf", Pdf(), TGraphicFileFormat::gffUnknown, QSize(), false},
    };
    int id = 0;
    // Ten cases give twenty records: odd numbers hold the cases, even ones a 9 by 9 picture. The
    // loop further down moves on twice per case to match.
    for (const Case& c : cases) {
        AddRecord(++id, c.Bytes);
        // Every other record holds a picture, so that a failure would keep it.
        AddRecord(++id, Encoded("png", QSize(9, 9)));
    }
    // Appending left the last record current, so the walk has to start over at the first case.
    Data.First();
    auto* image = ViewerOf<TPzDbBlobImageViewer>();
    auto* generic = ViewerOf<TPzDbBlobGenericViewer>();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(Blob->ViewerList()->Strings(0), QStringLiteral("TPzDbBlobImageViewer"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Shown) {
            EXPECT_EQ(Blob->CurrentViewer(), image);
            EXPECT_EQ(image->FileFormatLoaded(), c.Format);
            EXPECT_EQ(image->Image()->Image().size(), c.Size);
            EXPECT_TRUE(image->Image()->Visible());
            EXPECT_FALSE(generic->Viewer()->Visible());
        } else {
            EXPECT_EQ(Blob->CurrentViewer(), generic);
            // The image viewer was asked first and refused, so nothing may remain from the 9 by 9
            // picture of the record before.
            EXPECT_EQ(image->FileFormatLoaded(), TGraphicFileFormat::gffUnknown);
            EXPECT_TRUE(image->Image()->Image().isNull());
            EXPECT_FALSE(image->Image()->Visible());
            EXPECT_TRUE(generic->Viewer()->Visible());
        }
        // While a viewer covers the panel its own caption stays blank, although NewPanel gave it a
        // bound caption.
        EXPECT_TRUE(Blob->Caption().isEmpty());
        Data.Next();
        // Also proves that the image viewer works again right after it refused a record.
        EXPECT_EQ(image->Image()->Image().size(), QSize(9, 9));
        Data.Next();
    }
}

TEST_F(BlobPanelFixture, ANullBlobShowsTheGenericViewerWithOnlyLoad)
{
    AddRecord(1, QByteArray());
    auto* generic = ViewerOf<TPzDbBlobGenericViewer>();
    ASSERT_NE(generic, nullptr);
    EXPECT_TRUE(Blob->IsEmpty());
    EXPECT_EQ(Blob->CurrentViewer(), generic);
    EXPECT_TRUE(generic->LoadButton()->Enabled());
    EXPECT_FALSE(generic->SaveButton()->Enabled());
    EXPECT_FALSE(generic->ViewButton()->Enabled());
    EXPECT_FALSE(generic->EmptyButton()->Enabled());
    EXPECT_EQ(generic->LoadButton()->Caption(), QStringLiteral("Load"));
    EXPECT_EQ(generic->EmptyButton()->Caption(), QStringLiteral("Delete"));

    // The four buttons share the panel in two rows and two columns.
    TPzXPanel* panel = generic->ButtonsPanel();
    // Halves are rounded down and the second row and column start one pixel further. A client
    // width of 201 gives w = 100: the left button covers 0 to 99, pixel 100 stays free and the
    // right one covers 101 to 200.
    const int w = panel->ClientWidth() / 2;
    const int h = panel->ClientHeight() / 2;
    EXPECT_GT(w, 0);
    EXPECT_EQ(generic->LoadButton()->BoundsRect(), QRect(0, 0, w, h));
    EXPECT_EQ(generic->SaveButton()->BoundsRect(), QRect(w + 1, 0, w, h));
    EXPECT_EQ(generic->ViewButton()->BoundsRect(), QRect(0, h + 1, w, h));
    EXPECT_EQ(generic->EmptyButton()->BoundsRect(), QRect(w + 1, h + 1, w, h));

    // Bytes nobody else shows: every button but load works on them.
    Data.Edit();
    // The viewers follow the field as soon as it changes, without waiting for the record to be
    // posted.
    F()->SetAsBytes(QByteArray("plain bytes"));
    EXPECT_EQ(Blob->CurrentViewer(), generic);
    EXPECT_TRUE(generic->LoadButton()->Enabled());
    EXPECT_TRUE(generic->SaveButton()->Enabled());
    Data.Cancel();

    // Nothing can change in a read-only data set.
    Data.SetReadOnly(true);
    // Refreshes by hand so that the buttons are worked out again under the new flag.
    Blob->RefreshViewers();
    EXPECT_FALSE(generic->LoadButton()->Enabled());
    Data.SetReadOnly(false);

    // The pop-up menu offers the same four operations.
    TBlobViewerPopUpMenu* menu = Blob->BlobViewerPopUpMenu();
    ASSERT_EQ(menu->Items()->Count(), 4);
    EXPECT_EQ(Blob->PopupMenu(), menu);
    EXPECT_EQ(menu->Items()->Items(0)->Caption(), PzCommonMessages::LOAD_FROM_FILE());
    EXPECT_EQ(menu->Items()->Items(3)->Caption(), PzCommonMessages::DELETE_CONTENT());
    SaveBytesToFile(P(QStringLiteral("menu.bin")), QByteArray("from the menu"));
    Files << P(QStringLiteral("menu.bin"));
    // The edit above was cancelled, so the data set is only browsing and the command has to start
    // the edit by itself.
    menu->LoadItem->Click();
    EXPECT_EQ(F()->AsBytes(), QByteArray("from the menu"));
    menu->DeleteItem->Click();
    EXPECT_TRUE(F()->IsNull());
}

TEST_F(BlobPanelFixture, WithoutViewerClassesTheCaptionTellsNullFromFilled)
{
    // Has to happen before the new panel is made; the fixture's panel already has its viewers.
    TPzDbBlob::UnregisterViewerClass(TPzDbBlobImageViewer::ClassInfo());
    TPzDbBlob::UnregisterViewerClass(TPzDbBlobGenericViewer::ClassInfo());
    EXPECT_FALSE(TPzDbBlob::IsViewerRegistered());
    AddRecord(1, QByteArray());
    AddRecord(2, QByteArray("x"));
    // Made after both records, so it first shows the second one, which is filled; only moving to
    // the first brings up the null field.
    TPzDbBlob* bare = NewPanel();
    EXPECT_EQ(bare->ViewerCount(), 0);
    EXPECT_EQ(bare->Caption(), QStringLiteral("NOT NULL"));
    Data.First();
    EXPECT_EQ(bare->Caption(), QStringLiteral("NULL"));
    EXPECT_EQ(bare->CurrentViewer(), nullptr);
}

TEST_F(BlobPanelFixture, AViewerOfAnotherUnitIsMadeByNameAndAskedFirst)
{
    TPzDbBlob::RegisterViewerClass(TTestPrefixViewer::ClassInfo());
    AddRecord(1, QByteArray("TXT:hello"));
    AddRecord(2, Encoded("png"));
    TPzDbBlob* blob = NewPanel();
    ASSERT_EQ(blob->ViewerCount(), 3);
    auto* prefix = dynamic_cast<TTestPrefixViewer*>(blob->Viewers(0));
    ASSERT_NE(prefix, nullptr);
    // The filters are joined in viewer order, so the foreign one leads and the generic viewer's
    // entry for all files ends the list.
    EXPECT_EQ(blob->OpenDialogFilters(), QStringLiteral("Prefixed|*.pfx|") + BuildPictureFilter(true) +
                                             QStringLiteral("|All files|*.*"));
    // The current record is the PNG: the prefix viewer refuses it and the image viewer, second in
    // the list, takes it.
    EXPECT_EQ(blob->CurrentViewer(), dynamic_cast<TPzDbBlobCustomViewer*>(blob->Viewers(1)));
    Data.First();
    EXPECT_EQ(blob->CurrentViewer(), prefix);
    EXPECT_EQ(prefix->Shown, QStringLiteral("hello"));
    EXPECT_TRUE(prefix->Viewer()->Visible());
    EXPECT_FALSE(blob->Viewers(1)->Viewer()->Visible());
    EXPECT_FALSE(blob->Viewers(2)->Viewer()->Visible());

    // Only the generic viewer may show, when asked so.
    blob->SetUseOnlyGenericViewer(true);
    // The record still holds the text the prefix viewer accepts, so the switch overrides the order
    // of asking. The viewer that loses its place is hidden and also cleared.
    EXPECT_EQ(blob->CurrentViewer(), blob->Viewers(2));
    EXPECT_FALSE(prefix->Viewer()->Visible());
    EXPECT_TRUE(prefix->Shown.isEmpty());
}

TEST_F(BlobPanelFixture, ALoadedFileIsSavedBackByteForByteAfterTheDataSetIsReopened)
{
    const QByteArray png = Encoded("png", QSize(7, 5));
    SaveBytesToFile(P(QStringLiteral("in.png")), png);
    AddRecord(1, QByteArray());
    Data.Edit();
    Files << P(QStringLiteral("in.png"));
    Blob->SetInitialDir(P(QStringLiteral("pictures")));
    Blob->LoadBlobFromFile();
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(AskedFilter, Blob->OpenDialogFilters());
    EXPECT_EQ(F()->AsBytes(), png);
    ASSERT_EQ(Operations.size(), 2u);
    EXPECT_EQ(Operations[0].Operation, TBlobFileOperation::boBeforeLoad);
    // This event comes before the dialog, when no file has been chosen; the event after loading
    // carries the chosen name.
    EXPECT_TRUE(Operations[0].FileName.isEmpty());
    EXPECT_EQ(Operations[1].Operation, TBlobFileOperation::boAfterLoad);
    EXPECT_EQ(Operations[1].FileName, P(QStringLiteral("in.png")));
    EXPECT_EQ(Blob->CurrentViewer(), ViewerOf<TPzDbBlobImageViewer>());
    Data.Post();

    // Sends the picture through the XML form of the data, so the comparison of the saved file
    // below also covers the way the bytes are encoded there.
    Data.SaveToFile(P(QStringLiteral("data.xml")));
    Data.Close();
    EXPECT_EQ(Blob->CurrentViewer(), nullptr);
    Data.LoadFromFile(P(QStringLiteral("data.xml")));
    EXPECT_EQ(Blob->CurrentViewer(), ViewerOf<TPzDbBlobImageViewer>());

    Operations.clear();
    Files << P(QStringLiteral("out.png"));
    Blob->SaveBlobToFile();
    // The save dialog offers just the type of the picture on show, found from its content, since
    // the reopened data knows nothing of the name in.png.
    EXPECT_EQ(AskedFilter, QStringLiteral("png file types|*.png"));
    EXPECT_EQ(AskedExt, QStringLiteral(".png"));
    EXPECT_EQ(LoadBytesFromFile(P(QStringLiteral("out.png"))), png);
    ASSERT_EQ(Operations.size(), 2u);
    EXPECT_EQ(Operations[1].Operation, TBlobFileOperation::boAfterSave);
    EXPECT_EQ(Operations[1].FileName, P(QStringLiteral("out.png")));

    // A file that cannot be read leaves the field as it was.
    Data.Edit();
    Files << P(QStringLiteral("missing.png"));
    // The file is opened before the field is touched, so the error leaves the old bytes in place.
    EXPECT_THROW(Blob->LoadBlobFromFile(), EFOpenError);
    EXPECT_EQ(F()->AsBytes(), png);
}

TEST_F(BlobPanelFixture, RefusedChangesRaiseBeforeAnyDialogOrEvent)
{
    AddRecord(1, QByteArray("kept"));
    struct Case
    {
        const char* Name;
        bool ReadOnlyPanel;
        // The call under test; it gets the panel and is expected to raise an error with the text
        // in Message.
        std::function<void(TPzDbBlob*)> Run;
        QString Message;
    };
    // Builds a key press for the table. KeyDown takes the code by reference, so each run hands it
    // a fresh local copy and the captured code stays unchanged.
    auto key = [](TWord code) {
        return [code](TPzDbBlob* blob) {
            TWord k = code;
            blob->KeyDown(k, TShiftState{});
        };
    };
    // Loading tells a read-only panel from read-only data by its message, whereas clearing gives
    // the same message for both.
    const QList<Case> cases = {
        {"load, read-only panel", true, [](TPzDbBlob* b) { b->LoadBlobFromFile(); }, PzLibMessages::ERR_READONLY_FIELD()},
        {"load, read-only data", false, [](TPzDbBlob* b) { b->LoadBlobFromFile(); },
         PzLibMessages::ERR_NO_EDITING_DATASET()},
        {"clear, read-only panel", true, [](TPzDbBlob* b) { b->ClearBlobContent(); },
         PzLibMessages::ERR_NO_EDITING_DATASET()},
        {"clear, read-only data", false, [](TPzDbBlob* b) { b->ClearBlobContent(); },
         PzLibMessages::ERR_NO_EDITING_DATASET()},
        {"Delete key", false, key(VK_DELETE), PzLibMessages::ERR_NO_EDITING_DATASET()},
        {"Insert key", false, key(VK_INSERT), PzLibMessages::ERR_NO_EDITING_DATASET()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Blob->SetReadOnly(c.ReadOnlyPanel);
        // Exactly one of the two is read-only in each case, so the error can be traced to that
        // one.
        Data.SetReadOnly(!c.ReadOnlyPanel);
        // Left waiting on purpose: if a dialog did appear, it would get a name and the change
        // would go ahead, which the checks below would notice.
        Files << P(QStringLiteral("never.bin"));
        Operations.clear();
        Asked = 0;
        try {
            c.Run(Blob);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_EQ(Asked, 0);
        EXPECT_TRUE(Operations.empty());
        EXPECT_EQ(F()->AsBytes(), QByteArray("kept"));
        // The name was not used, so it must not pile up for the next case.
        Files.clear();
    }
}

TEST_F(BlobPanelFixture, ClearingFiresItsEventsWhileTheDeleteKeyClearsQuietly)
{
    AddRecord(1, QByteArray("one"));
    // The record is already posted, so clearing starts the edit itself; the change still needs the
    // Post below.
    Blob->ClearBlobContent();
    EXPECT_TRUE(F()->IsNull());
    ASSERT_EQ(Operations.size(), 2u);
    EXPECT_EQ(Operations[0].Operation, TBlobFileOperation::boBeforeDelete);
    EXPECT_EQ(Operations[1].Operation, TBlobFileOperation::boAfterDelete);
    Data.Post();
    EXPECT_TRUE(Blob->IsEmpty());

    Data.Edit();
    F()->SetAsBytes(QByteArray("two"));
    Data.Post();
    Operations.clear();
    TWord key = VK_DELETE;
    // Goes from browsing to a null field as the command above does, but without telling the event
    // handler.
    Blob->KeyDown(key, TShiftState{});
    EXPECT_TRUE(F()->IsNull());
    EXPECT_TRUE(Operations.empty());

    // Insert loads a file.
    SaveBytesToFile(P(QStringLiteral("three.bin")), QByteArray("three"));
    Files << P(QStringLiteral("three.bin"));
    // Set anew because KeyDown takes the code by reference and may have changed it.
    key = VK_INSERT;
    Blob->KeyDown(key, TShiftState{});
    EXPECT_EQ(F()->AsBytes(), QByteArray("three"));
}

TEST_F(BlobPanelFixture, APdfOpensFromANewPrivateFileOnlyOnceItsTypeIsKnown)
{
    const QByteArray pdf = Pdf();
    AddRecord(1, pdf);
    auto* generic = ViewerOf<TPzDbBlobGenericViewer>();
    ASSERT_EQ(Blob->CurrentViewer(), generic);
    // No file type is registered, so none matches the content; -1 stands for that, and the view
    // button keeps its general glyph.
    EXPECT_EQ(generic->CurrentFileType(), -1);
    EXPECT_EQ(generic->ViewGlyphName(), QStringLiteral("BTN_VIEW"));

    // No type: the event is asked for a name; none means no format.
    try {
        Blob->ShowBlobContent(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unsupported file format"));
    }
    ASSERT_EQ(Operations.size(), 1u);
    EXPECT_EQ(Operations[0].Operation, TBlobFileOperation::boBeforeShow);
    // The refusal comes before anything is written to the temporary folder.
    EXPECT_TRUE(TempFiles().isEmpty());

    TPzDbBlobGenericViewer::AddFileType(QStringLiteral(".pdf"), QStringLiteral("PDF documents|*.pdf"));
    Blob->RefreshViewers();
    // The index into the registered types, of which this is the first. The glyph is then named
    // after the extension in capitals.
    EXPECT_EQ(generic->CurrentFileType(), 0);
    EXPECT_EQ(generic->ViewGlyphName(), QStringLiteral(".PDF"));
    EXPECT_FALSE(generic->LoadButton()->Enabled());
    EXPECT_TRUE(generic->ViewButton()->Enabled());

    // A name already taken in the temporary folder is never written through.
    const QString victim = P(QStringLiteral("victim.txt"));
    SaveBytesToFile(victim, QByteArray("victim"));
    const QDateTime now = QDateTime::currentDateTime();
    // File names carry the time to the second, so the names for now and the next two seconds are
    // taken by links to the victim. Started at 14:30:59, the times end in 143059, 143100 and
    // 143101, which leaves the test room if the clock moves on.
    for (int s = 0; s < 3; ++s)
        QFile::link(victim, P(QStringLiteral("tmp/")) + now.addSecs(s).toString(QStringLiteral("yyyyMMddHHmmss")) +
                                QStringLiteral(".pdf"));
    const QStringList before = TempFiles();

    Operations.clear();
    Blob->ShowBlobContent(nullptr);
    ASSERT_EQ(Operations.size(), 1u);
    // With a registered type no name has to be asked for, so the event before showing is missing.
    EXPECT_EQ(Operations[0].Operation, TBlobFileOperation::boAfterShow);
    QStringList added = TempFiles();
    // Taking away the names seen earlier leaves only the file this call made.
    for (const QString& name : before)
        added.removeOne(name);
    ASSERT_EQ(added.size(), 1);
    // Fourteen digits of date and time, then a counter such as -1 when that name is taken.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}(-\\d+)?\\.pdf$")).match(added[0]).hasMatch()) << added[0].toStdString();
    const QString shown = P(QStringLiteral("tmp/")) + added[0];
    EXPECT_FALSE(QFileInfo(shown).isSymLink());
    // Qt reports the rights of the file's owner and of the current user separately. For a file of
    // one's own, read and write for the owner alone therefore shows as these four flags.
    EXPECT_EQ(QFileInfo(shown).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(LoadBytesFromFile(shown), pdf);
    EXPECT_EQ(LoadBytesFromFile(victim), QByteArray("victim"));

    // A type the event names serves as well.
    TPzDbBlobGenericViewer::RemoveFileType(QStringLiteral(".pdf"));
    Blob->RefreshViewers();
    // Only the ending matters here: with the type removed again, the name returned by the event
    // supplies the extension, in capitals as well.
    ShowName = QStringLiteral("report.PDF");
    Blob->ShowBlobContent(nullptr);
    // One file from the first showing and one from this; the refused attempt left none.
    EXPECT_EQ(TempFiles().size(), before.size() + 2);
}

TEST_F(BlobPanelFixture, APictureOpensFromItsOwnBytes)
{
    const QByteArray bitmap = Encoded("bmp", QSize(2, 2));
    // Stored with the header in front, which the image viewer has to skip both for display and for
    // the file it writes.
    AddRecord(1, Headed(bitmap));
    auto* image = ViewerOf<TPzDbBlobImageViewer>();
    ASSERT_EQ(Blob->CurrentViewer(), image);
    Blob->ShowBlobContent(nullptr);
    // The image viewer knows the format from the bytes, so the event is not asked for a name
    // first.
    EXPECT_TRUE(Operations.size() == 1 && Operations[0].Operation == TBlobFileOperation::boAfterShow);
    const QStringList files = TempFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(".bmp")));
    // The bitmap without its 8-byte header: a file the desktop can open.
    EXPECT_EQ(LoadBytesFromFile(P(QStringLiteral("tmp/")) + files[0]), bitmap);

    // Unknown bytes are no picture to open.
    Data.Edit();
    F()->SetAsBytes(QByteArray("not a picture"));
    // Called on the viewer directly, because the panel has moved to another viewer by now. Unknown
    // bytes give false here, not an error.
    EXPECT_FALSE(image->ShowInExternalProgram(F(), QString()));
    Data.Cancel();
}

TEST(BlobTimestampFile, IsNewAndReadableByTheUserOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The extension may be given with or without its dot; both calls end in .bin.
    const QString first = SaveBytesToTimestampFile(dir.path(), QStringLiteral("bin"), QByteArray("a"));
    const QString second = SaveBytesToTimestampFile(dir.path(), QStringLiteral(".bin"), QByteArray("b"));
    // Two calls in a row usually fall within the same second, so the time alone cannot keep the
    // names apart.
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.endsWith(QStringLiteral(".bin")) && second.endsWith(QStringLiteral(".bin")));
    EXPECT_EQ(LoadBytesFromFile(first), QByteArray("a"));
    EXPECT_EQ(LoadBytesFromFile(second), QByteArray("b"));
    EXPECT_EQ(QFileInfo(second).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // A missing folder is not created on the way; the call raises an error instead.
    EXPECT_THROW(SaveBytesToTimestampFile(dir.filePath(QStringLiteral("missing")), QStringLiteral(".bin"), "x"),
                 EFCreateError);
}

TEST_F(BlobPanelFixture, TheGenericViewerOffersItsFileTypes)
{
    auto* generic = ViewerOf<TPzDbBlobGenericViewer>();
    ASSERT_NE(generic, nullptr);
    QString ext;
    // With no types registered both dialogs fall back to the entry for all files, and the default
    // extension is the pattern itself.
    EXPECT_EQ(generic->GetOpenDialogFilter(), QStringLiteral("All files|*.*"));
    EXPECT_EQ(generic->GetSaveDialogFilter(ext), QStringLiteral("All files|*.*"));
    EXPECT_EQ(ext, QStringLiteral("*.*"));

    TPzDbBlobGenericViewer::AddFileType(QStringLiteral(".pdf"), QStringLiteral("PDF documents|*.pdf"));
    EXPECT_EQ(generic->GetOpenDialogFilter(), QStringLiteral("PDF documents|*.pdf"));
    TPzDbBlobGenericViewer::AddFileType(QStringLiteral(".docx"), QStringLiteral("Word documents|*.docx"));
    // From two types on, an entry that joins all patterns comes first. With one type, as just
    // above, it would only repeat that entry.
    EXPECT_EQ(generic->GetOpenDialogFilter(),
              QStringLiteral("All documents (*.pdf;*.docx)|*.pdf;*.docx|PDF documents|*.pdf|Word documents|*.docx"));

    AddRecord(1, Pdf());
    // Opening offers all registered types, saving only the one that matches the current content.
    EXPECT_EQ(generic->GetSaveDialogFilter(ext), QStringLiteral("PDF documents|*.pdf"));
    EXPECT_EQ(ext, QStringLiteral(".pdf"));
    // The event has the last word on the extension and its answer is used as it stands: the field
    // name DATA gives "data", with no dot added.
    Blob->OnGetBlobFileExt = [](TField* field) { return field->FieldName().toLower(); };
    generic->GetSaveDialogFilter(ext);
    EXPECT_EQ(ext, QStringLiteral("data"));

    TPzDbBlobGenericViewer::RemoveFileType(QStringLiteral(".pdf"));
    TPzDbBlobGenericViewer::RemoveFileType(QStringLiteral(".docx"));
    EXPECT_TRUE(TPzDbBlobGenericViewer::FileTypes().isEmpty());
}

TEST_F(BlobPanelFixture, MemoFieldsShowInTheTextViewerAndKeepTheTextRule)
{
    AddRecord(1, QByteArray());
    TPzDbBlob* memo = NewPanel(QStringLiteral("NOTES"));
    // The field decides which list is used: a memo takes the text viewers and neither the image
    // nor the generic one.
    ASSERT_EQ(memo->ViewerCount(), 1);
    auto* text = dynamic_cast<TPzDbBlobTextViewer*>(memo->Viewers(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(memo->OpenDialogFilters(),
              QStringLiteral("Text files (*.txt)|*.txt|Configuration files (*.ini)|*.ini|All files|*.*"));
    // A null memo is not shown; without a current viewer the save dialog
    // offers no filter and there is nothing to show.
    EXPECT_EQ(memo->CurrentViewer(), nullptr);
    EXPECT_FALSE(text->Memo()->Visible());
    // No file is waiting, so the dialog is cancelled; the call serves only to show which filter
    // and extension it was opened with.
    memo->SaveBlobToFile();
    EXPECT_EQ(Asked, 1);
    EXPECT_TRUE(AskedFilter.isEmpty());
    EXPECT_TRUE(AskedExt.isEmpty());
    // Drops what the cancelled save may have recorded, so that the next check sees the showing
    // alone.
    Operations.clear();
    memo->ShowBlobContent(nullptr);
    EXPECT_TRUE(Operations.empty());

    Data.Edit();
    // The line break must split the text into two lines, and the accented and Greek letters must
    // reach the viewer unchanged.
    F("NOTES")->SetAsString(QStringLiteral("Perché\r\nαβγ"));
    EXPECT_EQ(memo->CurrentViewer(), text);
    ASSERT_EQ(text->Memo()->Lines()->Count(), 2);
    EXPECT_EQ(text->Memo()->Lines()->Strings(1), QStringLiteral("αβγ"));
    EXPECT_TRUE(text->Memo()->ReadOnly());
    EXPECT_EQ(text->Memo()->ScrollBars(), TScrollStyle::ssBoth);
    EXPECT_EQ(text->Memo()->PopupMenu(), memo->BlobViewerPopUpMenu());

    struct Case
    {
        const char* Name;
        QByteArray File;
        QString Text;
    };
    // The first file says by its mark that it is UTF-8, and the mark is not part of the text. In
    // the second, E9 is followed by a space, which UTF-8 does not allow, so the bytes are read as
    // windows-1252: E9 gives é and 80 gives €.
    const QList<Case> cases = {
        {"utf-8 with mark", QByteArray("\xEF\xBB\xBF") + QStringLiteral("città").toUtf8(), QStringLiteral("città")},
        {"windows-1252", QByteArray("caf\xE9 \x80"), QStringLiteral("café €")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SaveBytesToFile(P(QStringLiteral("in.txt")), c.File);
        Files << P(QStringLiteral("in.txt"));
        memo->LoadBlobFromFile();
        EXPECT_EQ(F("NOTES")->AsString(), c.Text);
        EXPECT_EQ(text->Memo()->Lines()->Strings(0), c.Text);
    }
    // Saved as UTF-8 without a mark, before the record is even posted.
    Files << P(QStringLiteral("out.txt"));
    // The field still holds the text of the last case. That file had 6 bytes; saved as UTF-8 it
    // has 9, since é takes two and € three.
    memo->SaveBlobToFile();
    EXPECT_EQ(AskedFilter, QStringLiteral("Text files (*.txt)|*.txt"));
    EXPECT_EQ(AskedExt, QStringLiteral(".txt"));
    EXPECT_EQ(LoadBytesFromFile(P(QStringLiteral("out.txt"))), QStringLiteral("café €").toUtf8());
}

TEST_F(BlobPanelFixture, MemoFieldsOfTheLibraryTakeTheHTMLViewersWhileThereAreAny)
{
    TClientDataSet memos;
    // The fields are made by hand, because the HTML kind is set on the field object. They have to
    // be attached before the data set is created.
    auto* html = new TPzMemoField;
    html->SetFieldName(QStringLiteral("PAGE"));
    html->SetExtMemoFieldType(TExtMemoFieldType::mftHTML);
    html->SetDataSet(&memos);
    auto* plain = new TPzMemoField;
    plain->SetFieldName(QStringLiteral("NOTE"));
    plain->SetDataSet(&memos);
    memos.CreateDataSet();
    TDataSource source;
    source.SetDataSet(&memos);
    // Makes a short-lived panel for each question, so that it sees the class lists as they are at
    // that moment, and returns the names of its viewers. The names are copied out before the panel
    // is destroyed.
    auto viewers = [&](const QString& field) {
        TPzDbBlob blob(nullptr);
        blob.SetParent(Form.get());
        blob.SetDataSource(&source);
        blob.SetDataField(field);
        QStringList names;
        for (int i = 0; i < blob.ViewerCount(); ++i)
            names << blob.Viewers(i)->ClassName();
        return names;
    };
    // Without an HTML viewer a page falls back to the plain text viewer.
    EXPECT_EQ(viewers(QStringLiteral("PAGE")), QStringList({QStringLiteral("TPzDbBlobTextViewer")}));
    TPzDbBlob::RegisterHTMLViewerClass(TTestPrefixViewer::ClassInfo());
    // As soon as there is an HTML viewer, the page is shown by that one alone, while a plain memo
    // keeps the text viewer in front and gets the HTML viewer as a second choice.
    EXPECT_EQ(viewers(QStringLiteral("PAGE")), QStringList({QStringLiteral("TTestPrefixViewer")}));
    EXPECT_EQ(viewers(QStringLiteral("NOTE")),
              QStringList({QStringLiteral("TPzDbBlobTextViewer"), QStringLiteral("TTestPrefixViewer")}));
    // Leaves the HTML list empty again; the registry test expects to find it so.
    TPzDbBlob::UnRegisterHTMLViewerClass(TTestPrefixViewer::ClassInfo());
}

TEST_F(BlobPanelFixture, ImageListsAreForgottenWhenFreed)
{
    // Has no owner, so the test decides when it is freed.
    auto* list = new TSvgIconImageList(nullptr);
    list->AddIcon(QStringLiteral("BTN_VIEW"));
    TPzDbBlob::RegisterBlobViewerImageList(list);
    TPzDbBlob* blob = NewPanel();
    // A panel picks up the registered list when it is made; the fixture's panel is older and has
    // to be given the list by hand.
    EXPECT_EQ(blob->IconFontsImageList(), list);
    EXPECT_EQ(Blob->IconFontsImageList(), nullptr);
    Blob->SetIconFontsImageList(list);
    // Three places refer to the list at this point: both panels and the registration. Each must
    // drop its pointer, or the next repaint or the next new panel would use freed memory.
    delete list;
    EXPECT_EQ(blob->IconFontsImageList(), nullptr);
    EXPECT_EQ(Blob->IconFontsImageList(), nullptr);
    EXPECT_EQ(TPzDbBlob::RegisteredBlobViewerImageList(), nullptr);
    // The glyphs come back from the program's own artwork.
    auto* generic = ViewerOf<TPzDbBlobGenericViewer>();
    ASSERT_NE(generic, nullptr);
    EXPECT_FALSE(generic->ViewButton()->ButtonWidget()->icon().isNull());
}

TEST_F(BlobPanelFixture, APanelFreedWhileItsDataSetIsOpenHearsNoMore)
{
    AddRecord(1, Encoded("png"));
    TPzDbBlob* blob = NewPanel();
    blob->SetCursor(crArrow);
    // A cursor set on the panel has to reach the control of each viewer, since these cover the
    // panel.
    for (int i = 0; i < blob->ViewerCount(); ++i)
        EXPECT_EQ(blob->Viewers(i)->Viewer()->Cursor(), crArrow);
    // Freed while the data set is open and a record is current, so its link to the data source has
    // to be undone on the way out.
    delete blob;
    // A freed data source is forgotten as well.
    auto* source = new TDataSource(nullptr);
    source->SetDataSet(&Data);
    TPzDbBlob* other = NewPanel();
    other->SetDataSource(source);
    // The data set itself stays open; only the link between it and the panel goes, and the panel
    // must end up with neither source nor viewer.
    delete source;
    EXPECT_EQ(other->DataSource(), nullptr);
    EXPECT_EQ(other->CurrentViewer(), nullptr);
    // Editing, posting and closing send out notifications that would reach the freed panel or
    // source if either were still listed. The fixture's panel is still connected and loses its
    // viewer on closing.
    Data.Edit();
    F()->SetAsBytes(Encoded("bmp"));
    Data.Post();
    Data.Close();
    EXPECT_EQ(Blob->CurrentViewer(), nullptr);
}

} // namespace
