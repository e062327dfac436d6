/*
 * Drives number edit boxes, data-bound and plain, on a real shown form and checks their text,
 * value and mode as the focus moves in and out. The fixture holds one posted record in memory, a
 * data source over it, the box under test and a second edit that exists to take the focus away. A
 * typical test binds the box to a field, enters it, sends keys to its inner edit widget, leaves it
 * and then posts, because the typed text is written to the field on exit. The last test runs the
 * same path over a data set loaded from an XML packet and compares the saved result with a stored
 * one.
 */
#include "PzDBNumberBox.h"

#include "ClientDataSet.h"
#include "DataSource.h"
#include "FieldDataLink.h"
#include "Fields.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "Reflection.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

class NumberBoxFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TFormatSettings s = TFormatSettings::Invariant();
        // The separators are pinned so that expected texts such as "12.50€" do not depend on the
        // machine's locale.
        s.DecimalSeparator = u'.';
        s.ThousandSeparator = u',';
        Settings = std::make_unique<ScopedFormatSettings>(s);
        Data.FieldDefs().Add(QStringLiteral("I4"), TFieldType::ftInteger, 0, false);
        Data.FieldDefs().Add(QStringLiteral("F"), TFieldType::ftFloat, 0, false);
        Data.FieldDefs().Add(QStringLiteral("C"), TFieldType::ftCurrency, 0, false);
        Data.FieldDefs().Add(QStringLiteral("R4"), TFieldType::ftSingle, 0, false);
        Data.FieldDefs().Add(QStringLiteral("VB"), TFieldType::ftVarBytes, 4, false);
        Data.CreateDataSet();
        // The one record is posted, so tests start in dsBrowse and can tell from the state whether
        // the box opened it for editing.
        Data.Append();
        Data.FieldByName(QStringLiteral("I4"))->SetAsInteger(42);
        Data.FieldByName(QStringLiteral("F"))->SetAsFloat(2.5);
        Data.FieldByName(QStringLiteral("C"))->SetAsFloat(7.25);
        Data.FieldByName(QStringLiteral("R4"))->SetAsFloat(1.5);
        Data.FieldByName(QStringLiteral("VB"))->SetAsBytes(QByteArray("\x01\x02", 2));
        Data.Post();
        Source.SetDataSet(&Data);

        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 400, 200);
        // Created through its class name instead of new, so the class lookup is exercised as well.
        // An object of another type makes the cast give null, and the assertion stops the setup.
        Box = dynamic_cast<TPzDBNumberBox*>(FindClass(QStringLiteral("TPzDBNumberBox"))->CreateWith<TComponent*>(Form.get()));
        ASSERT_NE(Box, nullptr);
        Box->SetParent(Form.get());
        Box->SetBounds(60, 20, 150, 23);
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(60, 80, 150, 23);
        Form->Show();
        // Qt delivers keyboard focus to widgets of the active window, so SetFocus would have no
        // visible effect without this.
        QApplication::setActiveWindow(Form->Widget());
        // Starting with the focus elsewhere means the first text a test reads is the unfocused
        // one, and a later Enter is a real focus change.
        Leave();
    }
    void TearDown() override
    {
        // Deletes the boxes with their owner while Data and Source, which the bound box refers to,
        // still exist.
        Form.reset();
    }
    void Bind(const char* field)
    {
        Box->SetDataSource(&Source);
        Box->SetDataField(QString::fromLatin1(field));
    }
    void Enter()
    {
        Box->SetFocus();
        // Pending focus events are handled here, before the caller reads the text or sends keys.
        QCoreApplication::processEvents();
    }
    // Besides moving the focus this commits: the exit writes edited text to the field, so call it
    // before Data.Post().
    void Leave()
    {
        Other->SetFocus();
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the format settings outlast the data, the source
    // and the form.
    std::unique_ptr<ScopedFormatSettings> Settings;
    TClientDataSet Data;
    TDataSource Source;
    std::unique_ptr<TForm> Form;
    TPzDBNumberBox* Box = nullptr;
    TEdit* Other = nullptr;
};

TEST_F(NumberBoxFixture, ShowsTheDisplayTextUnfocusedAndTheValueInItsModeWhileEditing)
{
    // Set before binding, so the first text shown already uses the format.
    static_cast<TNumericField*>(Data.FieldByName(QStringLiteral("I4")))->SetDisplayFormat(QStringLiteral("#,##0 pz"));
    Bind("I4");
    EXPECT_EQ(Box->Text(), QStringLiteral("42 pz"));
    EXPECT_EQ(Box->Mode(), TNumberBoxMode::nbmInteger);
    EXPECT_EQ(Box->Alignment(), TAlignment::taRightJustify);
    EXPECT_FALSE(Box->isEmpty());
    Enter();
    EXPECT_EQ(Box->Text(), QStringLiteral("42"));
    Box->SelectAll();
    // The selection makes the first key replace "42". The "x" is refused in integer mode, so "1x7"
    // leaves "17".
    QTest::keyClicks(Box->EditWidget(), QStringLiteral("1x7"));
    EXPECT_EQ(Box->Text(), QStringLiteral("17"));
    // No test code called Edit(): typing alone moved the data set out of dsBrowse.
    EXPECT_EQ(Data.State(), TDataSetState::dsEdit);
    Leave();
    // Written on exit, then shown in the field's format again.
    EXPECT_EQ(Box->Text(), QStringLiteral("17 pz"));
    Data.Post();
    EXPECT_EQ(Data.FieldByName(QStringLiteral("I4"))->AsInteger(), 17);
}

TEST_F(NumberBoxFixture, DecimalsComeFromTheDisplayFormat)
{
    struct TCase
    {
        const char* Field;
        const char* Format;
        int Decimals;
        TNumberBoxMode Mode;
    };
    // The order of the rows matters. "0.0#" gives 1 because the optional "#" is not counted, and
    // the "0" row expects 1 only because the row before it left 1 behind.
    const TCase cases[] = {
        {"F", "0.000", 3, TNumberBoxMode::nbmFloat},
        {"F", "0.0#", 1, TNumberBoxMode::nbmFloat},
        // Without "." the decimals stay as they were.
        {"F", "0", 1, TNumberBoxMode::nbmFloat},
        {"C", "#,##0.00", 2, TNumberBoxMode::nbmCurrency},
        {"R4", "0.0000", 4, TNumberBoxMode::nbmFloat},
    };
    for (const TCase& c : cases) {
        static_cast<TNumericField*>(Data.FieldByName(QString::fromLatin1(c.Field)))
            ->SetDisplayFormat(QString::fromLatin1(c.Format));
        Bind(c.Field);
        // Several rows bind the same field name again. The reset has the box read the field afresh
        // even when the binding itself did not change.
        Box->DataLink()->Reset();
        EXPECT_EQ(Box->Decimal(), c.Decimals) << c.Field << " " << c.Format;
        EXPECT_EQ(Box->Mode(), c.Mode) << c.Field;
    }
}

TEST_F(NumberBoxFixture, TheArrowKeysStepOnlyWhenTheFieldCanChangeAndEscapeBringsBackTheField)
{
    Bind("F");
    Box->SetReadOnly(true);
    Enter();
    const QString before = Box->Text();
    QTest::keyClick(Box->EditWidget(), Qt::Key_Up);
    EXPECT_EQ(Box->Text(), before);
    EXPECT_FALSE(Box->Modified());
    // A refused step must leave no trace: same text, not modified, and the record not opened for
    // editing.
    EXPECT_EQ(Data.State(), TDataSetState::dsBrowse);
    Leave();

    Box->SetReadOnly(false);
    Enter();
    QTest::keyClick(Box->EditWidget(), Qt::Key_Up);
    // One step adds 1, so 2.5 becomes 3.5. Escape then reloads 2.5 from the field.
    EXPECT_DOUBLE_EQ(Box->Value(), 3.5);
    EXPECT_TRUE(Box->Modified());
    QTest::keyClick(Box->EditWidget(), Qt::Key_Escape);
    EXPECT_DOUBLE_EQ(Box->Value(), 2.5);
    Leave();
    Data.Post();
    // Leaving and posting after Escape shows that the abandoned 3.5 does not reach the record.
    EXPECT_DOUBLE_EQ(Data.FieldByName(QStringLiteral("F"))->AsFloat(), 2.5);
}

TEST_F(NumberBoxFixture, WithoutAFieldTheBoxIsLeftAlignedAndEmpty)
{
    // Only the source is set and no field name, which is enough to lose the right alignment a
    // numeric field gives.
    Box->SetDataSource(&Source);
    EXPECT_EQ(Box->Alignment(), TAlignment::taLeftJustify);
    EXPECT_EQ(Box->Text(), QString());
    EXPECT_TRUE(Box->IsTextEmpty());
    EXPECT_TRUE(Box->isEmpty());
}

TEST_F(NumberBoxFixture, ByteArrayFieldsAreShownReadOnlyAndNeverWritten)
{
    Bind("VB");
    const QByteArray stored = Data.FieldByName(QStringLiteral("VB"))->AsBytes();
    // The data set is put in edit state by hand, so its state cannot be what blocks the write. The
    // box itself has to leave the bytes alone.
    Data.Edit();
    Enter();
    EXPECT_TRUE(Box->EditWidget()->isReadOnly());
    QTest::keyClicks(Box->EditWidget(), QStringLiteral("9"));
    Leave();
    Data.Post();
    EXPECT_EQ(Data.FieldByName(QStringLiteral("VB"))->AsBytes(), stored);
}

TEST_F(NumberBoxFixture, TheLabelledPlainBoxIsRightAlignedWithTheCurrencyAfterTheNumber)
{
    auto* plain = dynamic_cast<TPzNumberBox*>(FindClass(QStringLiteral("TPzNumberBox"))->CreateWith<TComponent*>(Form.get()));
    ASSERT_NE(plain, nullptr);
    plain->SetParent(Form.get());
    plain->SetBounds(60, 120, 150, 23);
    plain->SetBoundCaption(QStringLiteral("Importo"));
    EXPECT_EQ(plain->Alignment(), TAlignment::taRightJustify);
    EXPECT_EQ(plain->SpinButtonPlacement(), TNumberBoxSpinButtonPlacement::nbspCompact);
    // Visibility is asked relative to the box, so the state of the form around it does not count.
    EXPECT_TRUE(plain->UpButton()->isVisibleTo(plain->Widget()));
    plain->SetCurrencyString(QStringLiteral("€"));
    plain->SetMode(TNumberBoxMode::nbmCurrency);
    plain->SetValue(12.5);
    EXPECT_EQ(plain->Text(), QStringLiteral("12.50€"));
    EXPECT_DOUBLE_EQ(plain->Value(), 12.5);
    EXPECT_FALSE(plain->IsEmpty());
    // A spin button steps the value; the bounds hold.
    plain->SetMinValue(0);
    plain->SetMaxValue(13);
    // A full step from 12.5 would give 13.5; the maximum cuts it to 13.
    plain->UpButton()->click();
    EXPECT_DOUBLE_EQ(plain->Value(), 13);
    // Text that reads no number goes back to the last value on exit.
    plain->SetFocus();
    QCoreApplication::processEvents();
    // The parenthesis is not closed, so the text gives no number. Value() stays at 13 while the
    // text is wrong, and the exit rewrites the text from it.
    plain->SetText(QStringLiteral("(1+2"));
    EXPECT_DOUBLE_EQ(plain->Value(), 13);
    Leave();
    EXPECT_EQ(plain->Text(), QStringLiteral("13.00€"));
    EXPECT_EQ(plain->BoundLabel()->Caption(), QStringLiteral("Importo"));
}

} // namespace

#include <QFile>
#include <QTemporaryDir>

namespace {

// Gives an empty array for a file that cannot be opened, the same as for an empty file, so callers
// must check for emptiness where the difference matters.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Number boxes over a data set read from an XML packet: the values typed
// are posted and saved, and the saved packet is the expected one.
TEST(NumberBoxPacket, TypedValuesArePostedAndSaved)
{
    TFormatSettings s = TFormatSettings::Invariant();
    ScopedFormatSettings settings(s);
    const QString data = QStringLiteral(TAVORIN_TEST_DATA "/ext/PzLib/vcl/");
    TClientDataSet packet;
    packet.LoadFromFile(data + QStringLiteral("NumberBoxes.xml"));
    TDataSource source;
    source.SetDataSet(&packet);
    // Declared after the packet and the source, so the form and its boxes are destroyed before the
    // data they are bound to.
    std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
    form->SetBounds(0, 0, 400, 200);
    auto* other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 150, 100, 23);
    // The form owns the box; the returned pointer is valid as long as the form is and must not be
    // deleted.
    auto box = [&](const char* field, int top) {
        auto* b = new TPzDBNumberBox(form.get());
        b->SetParent(form.get());
        b->SetBounds(60, top, 150, 23);
        b->SetDataSource(&source);
        b->SetDataField(QString::fromLatin1(field));
        return b;
    };
    TPzDBNumberBox* qty = box("QTY", 10);
    TPzDBNumberBox* price = box("PRICE", 50);
    form->Show();
    QApplication::setActiveWindow(form->Widget());
    // One complete entry by a user: focus, replace the whole text, move the focus away. The last
    // step writes the value to the field, so the record can be posted right after.
    auto type = [&](TPzDBNumberBox* b, const char* keys) {
        b->SetFocus();
        QCoreApplication::processEvents();
        b->SelectAll();
        QTest::keyClicks(b->EditWidget(), QString::fromLatin1(keys));
        other->SetFocus();
        QCoreApplication::processEvents();
    };
    // Nothing sets the mode here; it comes from the type of the bound field.
    EXPECT_EQ(price->Mode(), TNumberBoxMode::nbmCurrency);
    type(qty, "12");
    type(price, "99.75");
    packet.Post();
    packet.Next();
    // The boxes now follow the second record. Only its quantity is typed, with a sign, so its
    // price must be saved as it was loaded.
    type(qty, "-4");
    packet.Post();
    EXPECT_EQ(packet.FieldByName(QStringLiteral("QTY"))->AsInteger(), -4);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = dir.filePath(QStringLiteral("saved.xml"));
    packet.SaveToFile(saved);
    const QByteArray expected = ReadAll(data + QStringLiteral("NumberBoxesEdited.xml"));
    // Without this check a missing reference file and a failed save would both read as empty and
    // compare equal.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(ReadAll(saved), expected);
}

} // namespace
