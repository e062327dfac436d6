/*
 * Checks the panel that builds one edit control per field of a data set: which control class a
 * field gets, where each control lands, and how colours, focus, scrolling, saving and the field
 * menu behave. Most tests start from LayoutPanelFixture, which loads a one-record customer table
 * and shows a form with a panel that has no data source yet. Assigning Source to the panel is the
 * step that builds the controls, so settings that must influence the build come before it.
 * Placement is compared as text with stored expectations, the dictionary's storage is replaced by
 * a map in memory, and the modal dialog is worked from a timer.
 */
#include "FPzXLayoutCampi.h"
#include "PzDbBlob.h"
#include "PzDbReferenceButtons.h"
#include "PzXButtonEdit.h"
#include "PzXDBCtrls.h"
#include "PzXDBCtrls2.h"
#include "PzXLayoutControls.h"
#include "PzXMenus.h"
#include "PzXTypInfo.h"
#include "PzXTypes.h"

#include "PzDBClient.h"
#include "PzDictionary.h"
#include "PzFields.h"
#include "PzLibMessages.h"

#include "DataSource.h"
#include "ImgList.h"
#include "Exceptions.h"
#include "Forms.h"
#include "Reflection.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// GoogleTest finds this through argument-dependent lookup, so it has to stand in the global
// namespace, where QString lives, and not in the unnamed one below. With it, a failed comparison
// shows the string as quoted text.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The layouts a dictionary holds, by class and code.
class TLayoutResolver : public TPzDictionaryResolver
{
public:
    // A virtual call made in a constructor or destructor runs the version of the class being built
    // or torn down, so both calls reach the empty bodies below.
    TLayoutResolver() { InitializeResolver(); }
    ~TLayoutResolver() override { FinalizeResolver(); }

    // The key is class name, slash, code, for example "TCustomer/TCustomer_M". Tests also write
    // entries here directly to supply a layout or to break one.
    QMap<QString, QString> Layouts;
    // Kind passed with the latest save; loading a layout leaves it as it is.
    QString LastKind;

    bool Connect(const QString&, bool) override { return true; }
    bool Disconnect() override { return true; }
    void InitializeResolver() override {}
    void FinalizeResolver() override {}
    // Answers that there are no stored attributes and leaves the properties untouched, so the
    // fields keep what the tests set on them.
    bool GetAttributeProperties(TAttributeAndFieldProperties&, const QString&, const QString&, TNameType, TNameType,
                                bool, bool) override
    {
        return false;
    }
    // On a miss the caller's layout string is left unchanged and the result alone tells that
    // nothing was found.
    bool GetStandardLayout(const QString& className, const QString& code, QString& layout) override
    {
        const auto found = Layouts.find(className + QLatin1Char('/') + code);
        if (found == Layouts.end())
            return false;
        layout = *found;
        return true;
    }
    // A second save under the same class and code replaces the first. The kind is not part of the
    // key.
    void SaveStandardLayout(const QString& className, const QString& code, const QString& layout,
                            const QString& kind) override
    {
        Layouts[className + QLatin1Char('/') + code] = layout;
        LastKind = kind;
    }
    int GetHelpContext(const QString&, const QString&) override { return 0; }
    bool AdjustClassName(QString&) override { return true; }
    void CheckPath() override {}
    TObject* GetConnectionObject() override { return nullptr; }
    void ComputeDictClasses(const TDictionaryClassEvent&) override {}
    void GetDictClasses(TStringList*) override {}
};

// Works the next modal form of class T once it waits for input; events
// handled before the dialog opens run the check again.
template <class T>
void WhenShown(std::function<void(T*)> step, int triesLeft = 100)
{
    // Must be called before the statement that opens the dialog: the timer fires inside the
    // dialog's own event loop, while the opening call has not yet returned. Each miss queues a new
    // check with one try less, so the default of 100 allows 101 checks. The lambda is mutable
    // because the step is moved on into the next attempt.
    QTimer::singleShot(0, [step = std::move(step), triesLeft]() mutable {
        auto* form = dynamic_cast<T*>(Screen->ActiveForm());
        if (!form) {
            if (triesLeft > 0) {
                WhenShown<T>(std::move(step), triesLeft - 1);
                return;
            }
            // Out of tries. Closing whatever modal widget is open ends its event loop, so the test
            // fails with a message instead of hanging in the opening call.
            ADD_FAILURE() << "the dialog is not open";
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        // Activation and focus events are worked off first, so the step meets a dialog that has
        // settled.
        QApplication::setActiveWindow(form->Widget());
        QCoreApplication::processEvents();
        step(form);
    });
}

// Writes left, top, width and height in that order: a control at 4,16 that is 80 wide and 21 high
// reads "4,16 80x21". The stored expectations use this form, so changing it means renewing them.
QString Rect(const TControl* c)
{
    return QStringLiteral("%1,%2 %3x%4").arg(c->Left()).arg(c->Top()).arg(c->Width()).arg(c->Height());
}

// One line per control: class, field, bounds, and the bound label.
QString Geometry(const TPzXDBCustomMultiEdit& panel)
{
    // The lines follow the order of the panel's control list, so a changed order fails the
    // comparison even if the bounds are the same. Hidden controls are listed too, marked as such.
    QString text;
    for (TControl* control : panel.ControlList()) {
        // This form of arg() fills the four places in one pass, so a percent sign inside a field
        // name is not taken for a further place.
        text += QStringLiteral("%1 %2 %3%4").arg(control->ClassName(), GetDataField(control), Rect(control),
                                                  control->Visible() ? QString() : QStringLiteral(" hidden"));
        if (auto* box = dynamic_cast<TGroupBox*>(control))
            text += QStringLiteral(" \"%1\"").arg(box->Caption());
        // Labels without a caption are left out, so with captions switched off a line ends after
        // the control's own part.
        if (TPzXBoundLabel* label = GetBoundLabel(control); label && !label->Caption().isEmpty())
            text += QStringLiteral(" | \"%1\" %2 %3").arg(label->Caption(), EnumName(label->LabelPosition()),
                                                         Rect(label));
        text += QLatin1Char('\n');
    }
    return text;
}

// An expected text of tests/data/pzlib/vcl/layout.
std::string Expected(const char* name)
{
    // If the file cannot be opened the check reports its name, and the empty result then fails the
    // comparison as well. The file is read without text translation, so its line ends must be
    // plain line feeds, as Geometry writes them.
    QFile f(QStringLiteral(TAVORIN_TEST_DATA "/pzlib/vcl/layout/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll().toStdString();
}

// Names the field before it joins the data set and hands it back, so that a call can stand
// directly inside a table row. The result has the base type; callers that need the derived class
// cast it back.
TField* AddField(TDataSet& data, TField* field, const char* name)
{
    field->SetFieldName(QString::fromLatin1(name));
    field->SetDataSet(&data);
    return field;
}

// Each test gets a fresh directory, record, form and panel. Source is already connected to Data
// but not to the panel, so a test can choose mode, key fields or dictionary first and then trigger
// the build itself.
class LayoutPanelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works without its
        // directory.
        ASSERT_TRUE(Dir.isValid());
        {
            // The record is written by a data set of its own, which is gone before Data reads the
            // file; the tests thus work on loaded data. CODE is the one required field, and BORN
            // gets no value.
            TPzClientDataSet made;
            made.FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftString, 8, true);
            made.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 30, false);
            made.FieldDefs().Add(QStringLiteral("ACTIVE"), TFieldType::ftBoolean, 0, false);
            made.FieldDefs().Add(QStringLiteral("AMOUNT"), TFieldType::ftInteger, 0, false);
            made.FieldDefs().Add(QStringLiteral("BORN"), TFieldType::ftDate, 0, false);
            made.FieldDefs().Add(QStringLiteral("KIND"), TFieldType::ftString, 1, false);
            made.FieldDefs().Add(QStringLiteral("NOTES"), TFieldType::ftMemo, 0, false);
            made.CreateDataSet();
            made.Append();
            made.FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("C1"));
            made.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("First"));
            made.FieldByName(QStringLiteral("ACTIVE"))->SetAsBoolean(false);
            made.FieldByName(QStringLiteral("AMOUNT"))->SetAsInteger(5);
            made.FieldByName(QStringLiteral("KIND"))->SetAsString(QStringLiteral("1"));
            made.FieldByName(QStringLiteral("NOTES"))->SetAsString(QStringLiteral("a note"));
            made.Post();
            made.SaveToFile(Path("made.xml"), TDataPacketFormat::dfXMLUTF8);
        }
        // The dictionary test depends on this name: it is the class part of the key there and the
        // start of the default layout code.
        Data.SetTableName(QStringLiteral("TCustomer"));
        Data.LoadFromFile(Path("made.xml"));
        // Field type and choices are set in code after loading and before a panel sees the field.
        // The record holds "1", the position of the second choice, Company.
        auto* kind = static_cast<TPzStringField*>(Data.FieldByName(QStringLiteral("KIND")));
        kind->SetExtFieldType(TExtFieldType::xftRadioGroup);
        kind->AllowedValues()->SetText(QStringLiteral("Private\r\nCompany"));
        Source.SetDataSet(&Data);

        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 640, 480);
        // The form owns the panel, so Panel is a plain pointer that must not be used once Form has
        // been reset.
        Panel = new TPzXDBMultiEdit(Form.get());
        Panel->SetParent(Form.get());
        // A fixed font, cut loose from the form's, keeps the measured sizes from following the
        // default font of the machine.
        Panel->SetParentFont(false);
        Panel->Font()->SetName(QStringLiteral("DejaVu Sans"));
        Panel->Font()->SetHeight(-12);
        Panel->SetBounds(0, 0, 600, 440);
        // The focus tests need a visible form in the active window, since Qt gives keyboard focus
        // within the active window.
        Form->Show();
        QApplication::setActiveWindow(Form->Widget());
    }
    void TearDown() override
    {
        // The form goes while Data and Source still exist, because its panel may be connected to
        // them. The dictionary then stops being the default before the fixture's members are
        // destroyed, so the next test does not find a pointer to it.
        Form.reset();
        if (Dictionary)
            Dictionary->SetIsDefault(false);
    }
    QString Path(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }
    TField* F(const char* name) { return Data.FieldByName(QString::fromLatin1(name)); }
    // Gives entries such as "TPzXDBEdit:CODE" in the order of the control list, so one comparison
    // covers class, field and order.
    QStringList Classes() const
    {
        QStringList names;
        for (TControl* control : Panel->ControlList())
            names << control->ClassName() + QLatin1Char(':') + GetDataField(control);
        return names;
    }
    // Call it before the panel gets its data source, because that assignment already looks for a
    // stored layout.
    void UseDictionary()
    {
        Dictionary = std::make_unique<TPzDictionary>();
        Dictionary->SetDictionaryResolver(&Resolver);
        Dictionary->SetIsDefault(true);
    }

    QTemporaryDir Dir;
    TPzClientDataSet Data;
    TDataSource Source{nullptr};
    std::unique_ptr<TForm> Form;
    TPzXDBMultiEdit* Panel = nullptr;
    TLayoutResolver Resolver;
    // Declared after Resolver and therefore destroyed before it, as the dictionary keeps a pointer
    // to the resolver.
    std::unique_ptr<TPzDictionary> Dictionary;
};

// The choice is tested without opening the data set: field class, field settings, layout item and
// panel switches are enough for it. Where several rules could apply, the expected class shows
// which one wins.
TEST(LayoutClassTest, FirstMatchingRuleChoosesTheControl)
{
    TPzClientDataSet data;
    TPzXDBMultiEdit panel(nullptr);
    // Makes a string field of size 20 that differs from the others in its extended type alone;
    // further traits are added afterwards where a case needs them.
    auto string = [&](const char* name, TExtFieldType ext) {
        auto* f = static_cast<TPzStringField*>(AddField(data, new TPzStringField, name));
        f->SetSize(20);
        f->SetExtFieldType(ext);
        return f;
    };
    // The second part of an item is the width. The name X matches none of the fields, which shows
    // that the choice uses the item it is given and does not compare names.
    const TPzLayoutInfo widthZero(1, QStringLiteral("X|0|0|0"));
    const TPzLayoutInfo twoRows(1, QStringLiteral("X|20|0|0|2"));
    const QString blob = QStringLiteral("TPzDbBlob");

    // An ordinary string field in all but its kind, so the lookup combo box can only come from the
    // kind.
    TField* lookup = string("LOOKUP", TExtFieldType::xftNormal);
    lookup->SetFieldKind(TFieldKind::fkLookup);
    TField* reference = string("CUSTOMER.Id", TExtFieldType::xftNormal);
    // Key fields are what turn a normal string into a reference: TEXT, with the same type but
    // without them, gets a plain edit.
    reference->SetKeyFields(QStringLiteral("CUSTOMER"));
    TField* multi = string("TAGS", TExtFieldType::xftMultiValue);
    multi->SetKeyFields(QStringLiteral("TAGS"));
    static_cast<TPzStringField*>(multi)->SetMultiValueContentType(TMultiValueContentType::mcReference);
    // Differs from TAGS by having no key fields and by its content type, and so ends as a plain
    // edit instead of the multi-value control.
    TField* multiDates = string("DATES", TExtFieldType::xftMultiValue);
    static_cast<TPzStringField*>(multiDates)->SetMultiValueContentType(TMultiValueContentType::mcDate);
    auto* color = static_cast<TPzIntegerField*>(AddField(data, new TPzIntegerField, "COLOR"));
    // COLOR and COUNT share class and options; this flag alone makes the one a button edit and the
    // other a currency edit.
    color->SetForColor(true);
    auto* rich = static_cast<TPzMemoField*>(AddField(data, new TPzMemoField, "RICH"));
    rich->SetExtMemoFieldType(TExtMemoFieldType::mftRichText);
    auto* html = static_cast<TPzMemoField*>(AddField(data, new TPzMemoField, "HTML"));
    html->SetExtMemoFieldType(TExtMemoFieldType::mftHTML);

    using O = TNumberBoxEditorOption;
    struct Case
    {
        TField* field;
        const TPzLayoutInfo* item;
        // Names the numeric kinds that should use the number box. SMALL, WORD, MONEY and RATE get
        // it through their option. COUNT has no option and falls back to the currency edit, and
        // BIG and BCD do so even with the integer or float option given.
        TNumberBoxEditorOptions options;
        // Reference buttons need three things at once: a reference field, an item of width 0 and
        // this switch. The three rows for the reference field take away the item, then the switch,
        // then neither.
        bool referenceButtons;
        QString expected;
    } const cases[] = {
        {lookup, nullptr, {}, false, "TPzXDBLookupComboBox"},
        {AddField(data, new TPzBooleanField, "FLAG"), nullptr, {}, false, "TPzXDBCheckBox"},
        {reference, nullptr, {}, true, "TPzXDBButtonEdit"},     // no layout item
        {reference, &widthZero, {}, false, "TPzXDBButtonEdit"}, // switch off
        {reference, &widthZero, {}, true, "TPzDbReferenceButtons"},
        {string("COMBO", TExtFieldType::xftComboBox), nullptr, {}, false, "TPzXDBComboBox"},
        {string("RADIO", TExtFieldType::xftRadioGroup), nullptr, {}, false, "TPzXDBRadioGroup"},
        {string("COLORBOX", TExtFieldType::xftColorBox), nullptr, {}, false, "TPzXDBComboBox"},
        {string("PICTURE", TExtFieldType::xftImageLink), nullptr, {}, false, "TPzXDbImageLink"},
        {color, nullptr, {}, false, "TPzXDBButtonEdit"},
        {multi, nullptr, {}, false, "TPzDbMultiValue"},
        {multiDates, nullptr, {}, false, "TPzXDBEdit"}, // no key fields: a plain edit
        {AddField(data, new TPzSmallintField, "SMALL"), nullptr, {O::nbSmallInt}, false, "TPzDBNumberBox"},
        {AddField(data, new TPzWordField, "WORD"), nullptr, {O::nbInteger}, false, "TPzDBNumberBox"},
        {AddField(data, new TPzLargeIntField, "BIG"), nullptr, {O::nbInteger}, false, "TPzXDBCurrencyEdit"},
        {AddField(data, new TPzCurrencyField, "MONEY"), nullptr, {O::nbCurrency}, false, "TPzDBNumberBox"},
        {AddField(data, new TPzBCDField, "BCD"), nullptr, {O::nbFloat}, false, "TPzXDBCurrencyEdit"},
        {AddField(data, new TPzFloatField, "RATE"), nullptr, {O::nbFloat}, false, "TPzDBNumberBox"},
        {AddField(data, new TPzIntegerField, "COUNT"), nullptr, {}, false, "TPzXDBCurrencyEdit"},
        {AddField(data, new TPzDateTimeField, "WHEN"), nullptr, {}, false, "TPzXDBButtonEdit"},
        {string("FILE", TExtFieldType::xftFileName), nullptr, {}, false, "TPzXDBButtonEdit"},
        {string("FOLDER", TExtFieldType::xftDirectory), nullptr, {}, false, "TPzXDBButtonEdit"},
        {rich, nullptr, {}, false, "TPzXDBRichEdit"},
        {html, nullptr, {}, false, "TPzXDBMemo"}, // no HTML viewer registered
        {AddField(data, new TPzMemoField, "MEMO"), nullptr, {}, false, "TPzXDBMemo"},
        {AddField(data, new TMemoField, "PLAINMEMO"), nullptr, {}, false, "TPzXDBMemo"},
        {string("LONGTEXT", TExtFieldType::xftNormal), &twoRows, {}, false, "TPzXDBMemo"},
        {AddField(data, new TWideMemoField, "WIDEMEMO"), nullptr, {}, false, blob},
        {AddField(data, new TPzGraphicField, "PHOTO"), nullptr, {}, false, blob},
        {string("TEXT", TExtFieldType::xftNormal), nullptr, {}, false, "TPzXDBEdit"},
    };
    for (const Case& c : cases) {
        // One panel serves the whole table, so the switch is set for each row and no row inherits
        // it from the one before.
        panel.SetUseReferenceButtons(c.referenceButtons);
        const TClassInfo* chosen = GetEditControlClass(c.field, &panel, c.item, c.options);
        // A missing class is compared as an empty string, so it fails this row by name and the
        // loop goes on.
        EXPECT_EQ(chosen ? chosen->Name() : QString(), c.expected) << c.field->FieldName().toStdString();
    }

    // An HTML memo gets the blob panel only while an HTML viewer is registered.
    ASSERT_FALSE(TPzDbBlob::IsHTMLViewerRegistered());
    // The registration is static and thus shared by the whole process. It is taken back two lines
    // further on, so that other tests in the same run again find no viewer.
    TPzDbBlob::RegisterHTMLViewerClass(TPzDbBlobTextViewer::ClassInfo());
    EXPECT_EQ(GetEditControlClass(html, &panel, nullptr, {})->Name(), blob);
    TPzDbBlob::UnRegisterHTMLViewerClass(TPzDbBlobTextViewer::ClassInfo());
    EXPECT_EQ(GetEditControlClass(html, &panel, nullptr, {})->Name(), "TPzXDBMemo");

    // The host may call any field a reference.
    panel.OnIsReferenceField = [](TObject*, TField* field, bool& flag) { flag = field->FieldName() == "TEXT"; };
    // The table above gave this same field a plain edit, so the handler's answer alone changes the
    // class.
    EXPECT_EQ(GetEditControlClass(data.FieldByName("TEXT"), &panel, nullptr, {})->Name(), "TPzXDBButtonEdit");
}

// No layout mode is chosen here: assigning the data source is enough to build the controls and to
// fill the custom layout with one item per field.
TEST_F(LayoutPanelFixture, OpeningBuildsTheStandardLayoutWithStateAndColours)
{
    Panel->SetDataSource(&Source);
    EXPECT_EQ(Classes(), QStringList({"TPzXDBEdit:CODE", "TPzXDBEdit:NAME", "TPzXDBCheckBox:ACTIVE",
                                      "TPzXDBCurrencyEdit:AMOUNT", "TPzXDBButtonEdit:BORN", "TPzXDBRadioGroup:KIND",
                                      "TPzXDBMemo:NOTES"}));
    EXPECT_EQ(Panel->CustomLayout()->ItemCount(), 7);
    EXPECT_EQ(Geometry(*Panel).toStdString(), Expected("standard.txt"));

    // Required fields take the required colour and a bold caption; the
    // radio group stores the position of the chosen value.
    auto* code = dynamic_cast<TPzXDBEdit*>(Panel->GetEditControlByFieldName("CODE"));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->Color(), Panel->RequiredFieldColor());
    EXPECT_TRUE(code->BoundLabel()->Font()->Style().Contains(TFontStyle::fsBold));
    // The limit comes from the size the field was defined with, 8 for CODE.
    EXPECT_EQ(code->MaxLength(), 8);
    auto* name = Panel->GetEditControlByFieldName("NAME");
    EXPECT_EQ(name->Color(), Panel->EditFieldColor());
    auto* kind = dynamic_cast<TPzXDBRadioGroup*>(Panel->GetEditControlByFieldName("KIND"));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->Items()->Text(), QStringLiteral("Private\r\nCompany\r\n"));
    EXPECT_EQ(kind->Values()->Text(), QStringLiteral("0\r\n1\r\n"));
    // The record's "1" is looked up among the values "0" and "1" and found at index 1, which shows
    // Company.
    EXPECT_EQ(kind->ItemIndex(), 1);

    // Read-only: every control, colour and tab stop follow.
    Panel->SetReadOnly(true);
    // The pointer taken before the switch is still used, so the controls have to be changed in
    // place. CODE is also required, yet the read-only colour wins over the required one.
    EXPECT_TRUE(code->ReadOnly());
    EXPECT_FALSE(code->TabStop());
    EXPECT_EQ(code->Color(), Panel->ReadOnlyFieldColor());
    EXPECT_TRUE(dynamic_cast<TPzXDBCheckBox*>(Panel->GetEditControlByFieldName("ACTIVE"))->ReadOnly());
}

TEST_F(LayoutPanelFixture, EachFlowingModePlacesTheControls)
{
    Panel->SetBounds(0, 0, 600, 200); // the vertical mode wraps too
    Panel->SetDataSource(&Source);
    QString text;
    for (TPzXMultiEditLayout mode : {TPzXMultiEditLayout::meHorizontal, TPzXMultiEditLayout::meVertical,
                                     TPzXMultiEditLayout::meSingleLine, TPzXMultiEditLayout::meSingleColumn}) {
        // The data source was set first, so the standard layout exists at this point; going to a
        // flowing mode must empty it, as the next check demands.
        Panel->SetLayout(mode);
        EXPECT_TRUE(Panel->CustomLayout()->isEmpty());
        // The modes form one text with a heading each, so their order in the loop must match that
        // of the stored file.
        text += QStringLiteral("[%1]\n").arg(EnumName(mode)) + Geometry(*Panel);
    }
    EXPECT_EQ(text.toStdString(), Expected("modes.txt"));

    // Captions off: rows start at 0, the check box keeps its caption.
    Panel->SetLayout(TPzXMultiEditLayout::meSingleColumn);
    // Taken as a measure to compare with, so this check holds whatever height a caption has.
    const int withCaptions = Panel->GetEditControlByFieldName("CODE")->Top();
    Panel->SetDisplayCaptions(false);
    EXPECT_LT(Panel->GetEditControlByFieldName("CODE")->Top(), withCaptions);
    EXPECT_TRUE(GetBoundLabel(Panel->GetEditControlByFieldName("CODE"))->Caption().isEmpty());
    // A check box shows its text itself and not through a bound label, so switching captions off
    // leaves it readable.
    EXPECT_EQ(Panel->GetEditControlByFieldName("ACTIVE")->Caption(), QStringLiteral("ACTIVE"));

    // A narrower panel wraps the horizontal rows again, without a rebuild.
    Panel->SetDisplayCaptions(true);
    Panel->SetLayout(TPzXMultiEditLayout::meHorizontal);
    TControl* amount = Panel->GetEditControlByFieldName("AMOUNT");
    // The top at a width of 600. At 200 fewer controls fit into a row, so AMOUNT moves down, while
    // the unchanged pointer shows that it was moved and not created again.
    const int wideTop = amount->Top();
    Panel->SetBounds(0, 0, 200, 440);
    EXPECT_EQ(Panel->GetEditControlByFieldName("AMOUNT"), amount);
    EXPECT_GT(amount->Top(), wideTop);
}

TEST_F(LayoutPanelFixture, CustomLayoutGroupsRelativePlacesAndButtons)
{
    Panel->SetUseReferenceButtons(true);
    // Made a reference before the data source is set, because the control class is chosen during
    // the build.
    auto* reference = static_cast<TPzStringField*>(F("NAME"));
    reference->SetKeyFields(QStringLiteral("NAME"));
    TPzCustomLayout layout;
    // A line without bars opens a group; "Empty" is one with no fields. The other lines give
    // field, width, two positions and the quoted caption, then where and how the label stands. A
    // plus sign marks a relative position, and the fourth part is Left, as the error checked below
    // names it.
    layout.SetText(QStringLiteral("Main\r\n"
                                  "CODE|10|0|12|\"Code\"|LeftMiddle|12|RightJustify\r\n"
                                  "NAME|0|+0|+1|\"EditCaption\"|RightMiddle|8\r\n"
                                  "BORN|0|+1|12|\"Born\"|LeftMiddle|12\r\n"
                                  "Empty\r\n"
                                  "Other\r\n"
                                  "ACTIVE|-1|1|0|\"Active\"|TopLeft|-1|Center\r\n"));
    Panel->SetDataSource(&Source);
    Panel->SetCustomLayout(&layout);
    EXPECT_EQ(Panel->Layout(), TPzXMultiEditLayout::meCustomLayout);
    // AMOUNT, KIND and NOTES are absent from the text, yet a custom layout does not count them as
    // excluded.
    EXPECT_EQ(Panel->ExcludedFields(), QString());
    EXPECT_EQ(Geometry(*Panel).toStdString(), Expected("custom.txt"));
    // Width 0: the reference field gets reference buttons, the date edit
    // collapses to its button.
    EXPECT_NE(dynamic_cast<TPzDbReferenceButtons*>(Panel->GetEditControlByFieldName("NAME")), nullptr);
    EXPECT_TRUE(dynamic_cast<TPzXDBButtonEdit*>(Panel->GetEditControlByFieldName("BORN"))->Collapsed());

    // A changed width re-arranges the same controls; the reference switch rebuilds.
    TControl* code = Panel->GetEditControlByFieldName("CODE");
    Panel->SetMaxEditControlWidth(5);
    // The same pointer means the control was kept. After the next switch the controls are built
    // anew, so pointers taken earlier must not be used from there on.
    EXPECT_EQ(Panel->GetEditControlByFieldName("CODE"), code);
    Panel->SetUseReferenceButtons(false);
    EXPECT_NE(dynamic_cast<TPzXDBButtonEdit*>(Panel->GetEditControlByFieldName("NAME")), nullptr);

    // A position that is no integer names field and item; nothing is left half placed.
    layout.SetText(QStringLiteral("CODE|10|0|abc|\"Code\"\r\n"));
    try {
        Panel->SetCustomLayout(&layout);
        ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("'abc'"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Left of field CODE, layout item 1")))
            << e.Message().toStdString();
    }
    // The error leaves SetCustomLayout halfway, so the guard has to be released on that path too.
    // If it stayed on, later changes would no longer build controls.
    EXPECT_FALSE(Panel->UpdatingControls());
}

TEST_F(LayoutPanelFixture, ValuesTypedAndClickedArePostedSavedAndReopened)
{
    Panel->SetDataSource(&Source);
    auto* name = dynamic_cast<TPzXDBEdit*>(Panel->GetEditControlByFieldName("NAME"));
    ASSERT_NE(name, nullptr);
    // The keys below go to the edit as if typed, so it needs the focus and the pending focus
    // events handled first.
    name->SetFocus();
    QCoreApplication::processEvents();
    auto* line = dynamic_cast<QLineEdit*>(name->Widget());
    ASSERT_NE(line, nullptr);
    // With the old text selected, typing replaces "First"; without the selection it would be added
    // to it.
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("Changed"));
    auto* active = dynamic_cast<TPzXDBCheckBox*>(Panel->GetEditControlByFieldName("ACTIVE"));
    // ACTIVE starts as false, so one click makes it true. click() does not move the focus, so the
    // name edit is not left before Post, and its text must reach the record all the same.
    active->CheckWidget()->click();
    Data.Post();
    Data.SaveToFile(Path("saved.xml"), TDataPacketFormat::dfXMLUTF8);

    // Reading the file into a second data set checks what was stored and not what Data still holds
    // in memory. The note, which nobody touched, must come through unchanged.
    TPzClientDataSet reopened;
    reopened.LoadFromFile(Path("saved.xml"));
    EXPECT_EQ(reopened.FieldByName("NAME")->AsString(), QStringLiteral("Changed"));
    EXPECT_TRUE(reopened.FieldByName("ACTIVE")->AsBoolean());
    EXPECT_EQ(reopened.FieldByName("NOTES")->AsString(), QStringLiteral("a note"));
}

TEST_F(LayoutPanelFixture, DictionaryLayoutIsSavedAndLoadedAndABrokenOneIsRefused)
{
    UseDictionary();
    Panel->SetDataSource(&Source);
    // Without a stored layout the standard one is built, then stored as kind "M".
    ASSERT_EQ(Panel->CustomLayout()->ItemCount(), 7);
    // No layout name was set, so the code is made from the class name and the kind: "TCustomer_M".
    Panel->SaveDictionaryLayout();
    EXPECT_EQ(Resolver.LastKind, QStringLiteral("M"));
    ASSERT_TRUE(Resolver.Layouts.contains(QStringLiteral("TCustomer/TCustomer_M")));
    Resolver.Layouts[QStringLiteral("TCustomer/Short")] = QStringLiteral("NAME|20|0|0|\"Name\"\r\nCODE|8|+1|0|\"Code\"");

    // The form is its owner, but the panel lives on the stack. It is destroyed at the end of the
    // test body, before TearDown resets the form.
    TPzXDBMultiEdit other(Form.get());
    other.SetParent(Form.get());
    // The name comes first, since assigning the data source already loads the layout of that name.
    other.SetLayoutName(QStringLiteral("Short"));
    other.SetDataSource(&Source);
    EXPECT_EQ(other.ControlList().size(), 2);
    // The order follows the stored text, where NAME comes before CODE, and not the order of the
    // fields.
    EXPECT_EQ(GetDataField(other.GetEditControl(0)), QStringLiteral("NAME"));
    EXPECT_EQ(other.ExcludedFields(), QString());

    // The second line has no field name. The error must count lines from 1 and name both layout
    // and class.
    Resolver.Layouts[QStringLiteral("TCustomer/Short")] = QStringLiteral("NAME|20|0|0\r\n|bad");
    try {
        other.LoadDictionaryLayout();
        ADD_FAILURE() << "no error";
    } catch (const EPropertyError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("line 2"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("layout Short of class TCustomer")))
            << e.Message().toStdString();
    }
    // After the refusal the panel still has the item count of the layout loaded before.
    EXPECT_EQ(other.CustomLayout()->ItemCount(), 2);
}

TEST_F(LayoutPanelFixture, FieldsLayoutMenuReordersHidesPostsAndSaves)
{
    Panel->SetLayout(TPzXMultiEditLayout::meSingleColumn);
    Panel->SetDataSource(&Source);
    int changed = 0;
    Panel->AfterLayoutChanged = [&changed](TObject*) { ++changed; };
    // Leaves a change unposted on purpose: applying the dialog must post it, which the browse
    // state further down and the saved file confirm.
    Data.Edit();
    F("NAME")->SetAsString(QStringLiteral("Unposted"));
    // Queued before the click below, because that click returns only when the dialog has closed.
    WhenShown<TfmPzXLayoutCampi>([](TfmPzXLayoutCampi* form) {
        form->lbFields->SetItemIndex(1); // NAME first
        // Moves index 1 above index 0, which gives NAME, CODE and the rest as before. NOTES
        // therefore keeps index 6 for the next line.
        form->acMoveUp->Execute();
        form->lbFields->SetChecked(6, false); // NOTES
        form->bbOK->Click();
    });
    EXPECT_EQ(Panel->miLayoutCampi->Caption(), PzLibMessages::LAYOUT_CAMPI());
    Panel->miLayoutCampi->Click();
    // Two changes were made in the dialog, but accepting them counts as one change of layout.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Data.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Classes(), QStringList({"TPzXDBEdit:NAME", "TPzXDBEdit:CODE", "TPzXDBCheckBox:ACTIVE",
                                      "TPzXDBCurrencyEdit:AMOUNT", "TPzXDBButtonEdit:BORN",
                                      "TPzXDBRadioGroup:KIND"}));
    Data.Edit();
    F("AMOUNT")->SetAsInteger(9);
    Data.Post();
    Data.SaveToFile(Path("saved.xml"), TDataPacketFormat::dfXMLUTF8);
    TPzClientDataSet reopened;
    reopened.LoadFromFile(Path("saved.xml"));
    EXPECT_EQ(reopened.FieldByName("NAME")->AsString(), QStringLiteral("Unposted"));
    EXPECT_EQ(reopened.FieldByName("AMOUNT")->AsInteger(), 9);
    // Unchecking NOTES took away its control; the value in the record stays.
    EXPECT_EQ(reopened.FieldByName("NOTES")->AsString(), QStringLiteral("a note"));
}

TEST_F(LayoutPanelFixture, FocusLookupsAndTheWheelOfAPanelReadFromAForm)
{
    Panel->SetDataSource(&Source);
    EXPECT_TRUE(Panel->SetFocusByFieldName(QStringLiteral("AMOUNT")));
    QCoreApplication::processEvents();
    // Focus moves through events, so the question is asked after they have been handled.
    EXPECT_EQ(Panel->GetFocusedField(), F("AMOUNT"));
    Panel->SetSelectedField(F("NAME"));
    EXPECT_EQ(Panel->SelectedField(), F("NAME"));
    // An unknown field name gives false and raises nothing.
    EXPECT_FALSE(Panel->SetFocusByFieldName(QStringLiteral("MISSING")));
    EXPECT_FALSE(Panel->HasWheelHandler());

    // Built with its form: one line per notch.
    auto form = std::make_unique<TForm>(nullptr);
    auto* read = new TPzXDBMultiEdit(form.get());
    read->SetParent(form.get());
    read->SetBounds(0, 0, 200, 60);
    form->AfterConstruction();
    EXPECT_TRUE(read->HasWheelHandler());
    read->SetLayout(TPzXMultiEditLayout::meSingleColumn);
    read->SetDataSource(&Source);
    form->Show();
    QCoreApplication::processEvents();
    QScrollBar* bar = static_cast<QScrollArea*>(read->Widget())->verticalScrollBar();
    // Seven rows in a panel 60 high must overflow; without a scroll range the wheel check below
    // would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    bool handled = false;
    // 120 units are one wheel notch and a negative value scrolls down, so the bar goes from 0 to
    // exactly one single step.
    read->PanelMouseWheel(-120, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(bar->value(), bar->singleStep());
}

} // namespace

namespace {

TEST_F(LayoutPanelFixture, ButtonClicksEnterAndExitReachTheHostWithTheField)
{
    // Makes NAME a reference, so it gets a button edit and can report clicks.
    static_cast<TPzStringField*>(F("NAME"))->SetKeyFields(QStringLiteral("NAME"));
    Panel->SetLayout(TPzXMultiEditLayout::meSingleColumn);
    Panel->SetDataSource(&Source);
    QStringList seen;
    // Set after the controls were built, so the panel has to pass clicks on from controls that
    // already exist.
    Panel->SetOnButtonEditClick([&seen](TObject*, TField* field) { seen << "click " + field->FieldName(); });
    Panel->OnControlEnter = [&seen](TObject*, TField* field) { seen << "enter " + field->FieldName(); };
    auto* name = dynamic_cast<TPzXDBButtonEdit*>(Panel->GetEditControlByFieldName("NAME"));
    auto* born = dynamic_cast<TPzXDBButtonEdit*>(Panel->GetEditControlByFieldName("BORN"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(born, nullptr);
    EXPECT_EQ(name->ButtonEditStyle(), TButtonEditStyle::besEllipsis);
    ASSERT_TRUE(bool(name->OnButtonEditClick));
    // Calls the handler without a mouse click, so NAME does not take the focus and no "enter NAME"
    // appears in the list. The panel turns the sending control into its field.
    name->OnButtonEditClick(name);
    // A date edit keeps its own picker.
    EXPECT_EQ(born->ButtonEditStyle(), TButtonEditStyle::besDate);
    EXPECT_FALSE(bool(born->OnButtonEditClick));
    Panel->SetFocusByFieldName(QStringLiteral("AMOUNT"));
    QCoreApplication::processEvents();
    // The exact list also rules out further calls: BORN adds nothing, and each event arrives once.
    EXPECT_EQ(seen, QStringList({"click NAME", "enter AMOUNT"}));
}

// Uses a table of its own because the fixture's record has no blob field. No record is added; the
// field definitions are enough to build the controls.
TEST(LayoutBlobTest, BlobPanelsGetTheIconListAndLoseItWithTheList)
{
    TPzClientDataSet data;
    data.FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftString, 8, false);
    data.FieldDefs().Add(QStringLiteral("PICTURE"), TFieldType::ftBlob, 0, false);
    data.CreateDataSet();
    TDataSource source(nullptr);
    source.SetDataSet(&data);
    // Declared after the data set and the source, so the form and its panel are destroyed before
    // them.
    std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
    auto* panel = new TPzXDBMultiEdit(form.get());
    panel->SetParent(form.get());
    panel->SetLayout(TPzXMultiEditLayout::meSingleColumn);
    panel->SetDataSource(&source);
    auto* blob = dynamic_cast<TPzDbBlob*>(panel->GetEditControlByFieldName("PICTURE"));
    ASSERT_NE(blob, nullptr);
    // Has no owner, so the test deletes it itself. Setting it on the panel must hand it on to the
    // blob control already built.
    auto* icons = new TSvgIconImageList(nullptr);
    panel->SetIconFontsImageList(icons);
    EXPECT_EQ(blob->IconFontsImageList(), icons);
    // Panel and blob control each hold a plain pointer to the list, and both must be cleared when
    // it is deleted, or they would point to freed memory.
    delete icons;
    EXPECT_EQ(panel->IconFontsImageList(), nullptr);
    EXPECT_EQ(blob->IconFontsImageList(), nullptr);
}

} // namespace

namespace {

// The object browser's order of calls: data source and mode under the
// guard, then one rebuild.
TEST_F(LayoutPanelFixture, ABrowserSetsUpUnderTheGuardAndRebuildsOnce)
{
    int destroyed = 0;
    Panel->BeforeDestroy = [&destroyed](TObject*) { ++destroyed; };
    Panel->SetAlign(TAlign::alClient);
    Panel->SetLayoutName(QStringLiteral("TCustomer_Browser"));
    Panel->SetReadOnly(true);
    // While this guard is on, assigning the source and the mode builds nothing.
    Panel->SetUpdatingControls(true);
    Panel->SetDataSource(&Source);
    Panel->SetLayout(TPzXMultiEditLayout::meCustomLayout);
    // Releasing the guard does not build either, as the empty list shows; the explicit
    // RecreateLayout below does.
    Panel->SetUpdatingControls(false);
    EXPECT_TRUE(Panel->ControlList().isEmpty());
    Panel->RecreateLayout();
    // Custom mode was chosen without giving a layout, and the panel falls back to one control for
    // each of the seven fields.
    ASSERT_EQ(Panel->ControlList().size(), 7);
    // Read-only was set before the controls existed, so the build has to apply it.
    EXPECT_TRUE(dynamic_cast<TPzXDBEdit*>(Panel->GetEditControlByFieldName("NAME"))->ReadOnly());
    // Destroyed here and not in TearDown, so the count can be checked and the counter still exists
    // when the handler runs. TearDown's own reset then finds an empty pointer.
    Form.reset();
    EXPECT_EQ(destroyed, 1);
}

} // namespace

namespace {

// A picture to look at, taken by hand under a real display:
//   LAYOUT_SCREENSHOT=/tmp/panel.png xvfb-run -a -s "-screen 0 1280x1024x24"
//     ext_PzLib_src_vcl_tests --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Screenshot*'
TEST_F(LayoutPanelFixture, DISABLED_Screenshot)
{
    Panel->SetDataSource(&Source);
    QCoreApplication::processEvents();
    // Without the variable the string is empty and the test stops here, before saving.
    const QString path = qEnvironmentVariable("LAYOUT_SCREENSHOT");
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(Form->Grab().save(path));
}

} // namespace

namespace {

TEST_F(LayoutPanelFixture, HiddenAndUneditableFieldsAndThePanelsOwnClick)
{
    // Both field settings come before the data source, so the build itself must respect them.
    F("AMOUNT")->SetVisible(false);
    SetFieldEditable(F("NAME"), false);
    Panel->SetLayout(TPzXMultiEditLayout::meSingleColumn);
    Panel->SetDataSource(&Source);
    // A hidden field still has a control, which merely is not visible. AMOUNT lies between ACTIVE
    // and BORN, so a row kept for it would make the distance below larger than one row of 46.
    TControl* amount = Panel->GetEditControlByFieldName("AMOUNT");
    ASSERT_NE(amount, nullptr);
    EXPECT_FALSE(amount->Visible());
    // The hidden field takes no row: the date edit follows the check box.
    EXPECT_EQ(Panel->GetEditControlByFieldName("BORN")->Top(),
              Panel->GetEditControlByFieldName("ACTIVE")->Top() + 46);
    auto* name = dynamic_cast<TPzXDBEdit*>(Panel->GetEditControlByFieldName("NAME"));
    EXPECT_TRUE(name->ReadOnly());
    EXPECT_FALSE(name->TabStop());
    // Addressed by field name, the colour applies even though NAME is read-only.
    Panel->SetEditColorByFieldName(QStringLiteral("NAME"), clRed);
    EXPECT_EQ(name->Color(), clRed);
    Panel->SetEditReadOnlyByFieldName(QStringLiteral("CODE"), true);
    EXPECT_TRUE(dynamic_cast<TPzXDBEdit*>(Panel->GetEditControlByFieldName("CODE"))->ReadOnly());

    // A click on the panel gives the first control the focus, then runs the host's handler.
    int clicks = 0;
    Panel->SetOnClick([&clicks](TObject*) { ++clicks; });
    // Raises the click in code; the focus it moves is visible only after the events have run.
    Panel->Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Panel->GetFocusedEditControl(), Panel->GetEditControl(0));
}

// Adds nothing to the fixture but a suite name of its own, so these tests can be filtered
// separately.
class LeftOutPiecesEditPanel : public LayoutPanelFixture
{
};

// While the panel places its controls it has no automatic scrolling (no
// bar shows an intermediate size); afterwards it has, and its range holds
// every control: in a panel lower than its controls the vertical bar
// reaches the last one.
TEST_F(LeftOutPiecesEditPanel, AutomaticScrollingIsOffWhileTheControlsArePlaced)
{
    QList<bool> during;
    // Called while an arrangement is still under way, so it records the scrolling state before the
    // panel restores it.
    Panel->AfterArrangeControls = [&](TObject*) { during << Panel->AutoScroll(); };
    // 120 is lower than the rows need, so there is something to scroll.
    Panel->SetBounds(0, 0, 600, 120);
    Panel->SetDataSource(&Source);
    // Without this, the next check would compare two empty lists and pass although the handler
    // never ran.
    ASSERT_FALSE(during.isEmpty());
    EXPECT_EQ(during, QList<bool>(during.size(), false));
    EXPECT_TRUE(Panel->AutoScroll());
    auto* area = static_cast<QScrollArea*>(Panel->Widget());
    TControl* notes = Panel->GetEditControlByFieldName("NOTES");
    ASSERT_NE(notes, nullptr);
    // The inner widget must reach at least the bottom edge of NOTES, the last control; otherwise
    // its end could not be scrolled into view.
    EXPECT_GE(area->widget()->height(), notes->Top() + notes->Height());
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
}

// Under a style an edit control leaves all but its border to the panel.
// The label takes the panel's font while the panel lets the style paint
// fonts; otherwise it keeps its own font, in the panel's font colour.
TEST_F(LeftOutPiecesEditPanel, TheLabelFontFollowsThePanelsStyleElements)
{
    struct TCase
    {
        TStyleElements Elements;
        // Expected for the label twice: whether it takes the panel's font and whether the style
        // may paint that font.
        bool ParentFont;
    };
    const TCase cases[] = {
        {{TStyleElement::seFont, TStyleElement::seClient, TStyleElement::seBorder}, true},
        {{TStyleElement::seClient, TStyleElement::seBorder}, false},
    };
    // Both cases expect this colour on the label: in the first it comes with the parent's font, in
    // the second it is applied to the label's own font.
    Panel->Font()->SetColor(TColor(0x0000C0));
    for (const TCase& c : cases) {
        Panel->SetStyleElements(c.Elements);
        // Taking the source away and giving it back builds the controls again, so they are made
        // under the new style elements.
        Panel->SetDataSource(nullptr);
        Panel->SetDataSource(&Source);
        auto* name = dynamic_cast<TPzXDBEdit*>(Panel->GetEditControlByFieldName("NAME"));
        ASSERT_NE(name, nullptr);
        // The same result is expected in both cases: the panel's setting changes the label and not
        // the edit.
        EXPECT_EQ(name->StyleElements(), TStyleElements({TStyleElement::seBorder}));
        TPzXBoundLabel* label = name->BoundLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->ParentFont(), c.ParentFont);
        EXPECT_EQ(label->StyleElements().Contains(TStyleElement::seFont), c.ParentFont);
        EXPECT_EQ(label->Font()->Color(), TColor(0x0000C0));
        // A required field's caption is bold in either case.
        auto* code = dynamic_cast<TPzXDBEdit*>(Panel->GetEditControlByFieldName("CODE"));
        ASSERT_NE(code, nullptr);
        EXPECT_TRUE(code->BoundLabel()->Font()->Style().Contains(TFontStyle::fsBold));
        // A check box is left as it is.
        TControl* active = Panel->GetEditControlByFieldName("ACTIVE");
        ASSERT_NE(active, nullptr);
        EXPECT_TRUE(active->StyleElements().Contains(TStyleElement::seFont));
    }
}

// A check box takes its field's alignment, centred reading as right; a
// layout item gives the field its caption alignment first.
TEST_F(LeftOutPiecesEditPanel, ACheckBoxTakesItsFieldsAlignment)
{
    Panel->SetDataSource(&Source);
    // The order matters: the source builds the standard layout, whose items align the field, and
    // only then does the mode change. The field keeps that alignment.
    Panel->SetLayout(TPzXMultiEditLayout::meSingleColumn);
    // Looks the control up anew on each call, because a new layout may have replaced it.
    auto checkBox = [&] { return dynamic_cast<TPzXDBCheckBox*>(Panel->GetEditControlByFieldName("ACTIVE")); };
    ASSERT_NE(checkBox(), nullptr);
    // A field nobody has aligned: left, numbers right.
    EXPECT_EQ(TBooleanField().Alignment(), TAlignment::taLeftJustify);
    EXPECT_EQ(TIntegerField().Alignment(), TAlignment::taRightJustify);
    // The standard layout's items (caption alignment right) aligned the field.
    EXPECT_EQ(F("ACTIVE")->Alignment(), TAlignment::taRightJustify);
    EXPECT_EQ(checkBox()->Alignment(), TAlignment::taRightJustify);
    struct TCase
    {
        TAlignment Field;
        TAlignment Shown;
    };
    const TCase byField[] = {
        {TAlignment::taRightJustify, TAlignment::taRightJustify},
        {TAlignment::taCenter, TAlignment::taRightJustify},
        {TAlignment::taLeftJustify, TAlignment::taLeftJustify},
    };
    for (const TCase& c : byField) {
        F("ACTIVE")->SetAlignment(c.Field);
        // Setting the field's alignment is followed by an explicit arrangement, which carries it
        // over to the check box.
        Panel->ArrangeControls();
        EXPECT_EQ(checkBox()->Alignment(), c.Shown) << int(c.Field);
    }
    // Here the alignment comes from the last part of the layout item. With Center the field
    // becomes centred while the box shows right, so the field keeps the exact value and the box
    // alone does the mapping.
    const struct
    {
        const char* Item;
        TAlignment Field;
        TAlignment Shown;
    } byItem[] = {
        {"ACTIVE|0|0|-1|\"Active\"|TopLeft|-1|Center\r\n", TAlignment::taCenter, TAlignment::taRightJustify},
        {"ACTIVE|0|0|-1|\"Active\"|TopLeft|-1|LeftJustify\r\n", TAlignment::taLeftJustify,
         TAlignment::taLeftJustify},
    };
    for (const auto& c : byItem) {
        TPzCustomLayout layout;
        layout.SetText(QString::fromLatin1(c.Item));
        Panel->SetCustomLayout(&layout);
        EXPECT_EQ(F("ACTIVE")->Alignment(), c.Field) << c.Item;
        ASSERT_NE(checkBox(), nullptr);
        EXPECT_EQ(checkBox()->Alignment(), c.Shown) << c.Item;
    }
}

// The panel follows the 3-D switch as it follows its font: the edit rows
// are two pixels lower without it (the border counts 6 times instead of 8,
// as the edit metrics give it), the host hears of each change once, and a
// panel that takes its parent's switch follows the form.
TEST_F(LeftOutPiecesEditPanel, TheThreeDSwitchArrangesThePanelAgain)
{
    Panel->SetDataSource(&Source);
    // The expected values below count on this start: the panel takes the form's switch, and that
    // switch is on.
    ASSERT_TRUE(Panel->ParentCtl3D());
    ASSERT_TRUE(Panel->Ctl3D());
    int notices = 0;
    Panel->OnCtl3DChange = [&](TObject* sender) {
        EXPECT_EQ(sender, Panel);
        ++notices;
    };
    // Both helpers search by field name each time, so they hold even if an arrangement replaces a
    // control.
    auto bornTop = [this] { return Panel->GetEditControlByFieldName("BORN")->Top(); };
    auto codeHeight = [this] { return Panel->GetEditControlByFieldName("CODE")->Height(); };
    // Starting values with the border on; the steps below compare with them and need no absolute
    // sizes.
    const int top3D = bornTop();
    const int height3D = codeHeight();

    // The steps build on each other and Notices is a running total. Switching off gives 1.
    // Repeating the value and changing the form while the panel does not follow it leave it at 1.
    // Following the form again turns the panel on and gives 2, and the form's switch off then
    // gives 3.
    struct Step
    {
        const char* Name;
        std::function<void()> Act;
        bool Ctl3D;
        bool ParentCtl3D;
        int Notices;
    };
    const Step steps[] = {
        {"the panel's own switch off", [this] { Panel->SetCtl3D(false); }, false, false, 1},
        {"the same value again", [this] { Panel->SetCtl3D(false); }, false, false, 1},
        {"the form's switch on, not taken", [this] { Form->SetCtl3D(true); }, false, false, 1},
        {"taking the form's switch again", [this] { Panel->SetParentCtl3D(true); }, true, true, 2},
        {"the form's switch off", [this] { Form->SetCtl3D(false); }, false, true, 3},
    };
    for (const Step& step : steps) {
        // Adds the step's name to failures in this round, as the checks are the same for each
        // step.
        SCOPED_TRACE(step.Name);
        step.Act();
        EXPECT_EQ(Panel->Ctl3D(), step.Ctl3D);
        EXPECT_EQ(Panel->ParentCtl3D(), step.ParentCtl3D);
        EXPECT_EQ(notices, step.Notices);
        // The rows above BORN: CODE, NAME, ACTIVE, AMOUNT, each 2 lower.
        EXPECT_EQ(codeHeight(), step.Ctl3D ? height3D : height3D - 2);
        // Without the border effect each of the four rows above is 2 lower in height, so BORN
        // moves up by 4 times 2, that is 8. Switching back must give the starting value exactly.
        EXPECT_EQ(bornTop(), step.Ctl3D ? top3D : top3D - 8);
    }
}

} // namespace
