#include "PzXDbGrid.h"

#include "PzClasses.h"
#include "PzDictionary.h"

#include "Canvas.h"
#include "ClientDataSet.h"
#include "DBCtrls.h"
#include "DataSource.h"
#include "ExtCtrls.h"
#include "Exceptions.h"
#include "Forms.h"
#include "Reflection.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QImage>
#include <QMap>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

// A client data set that publishes what the object data sets publish: the
// class whose layouts it uses and an order text; it counts its locates.
class TOrderedDataSet : public TClientDataSet
{
    TAVORIN_CLASS_INFO

public:
    using TClientDataSet::TClientDataSet;
    const QString& OrderByClause() const { return FOrderByClause; }
    void SetOrderByClause(const QString& value) { FOrderByClause = value; }
    QString PzClassName() const { return QStringLiteral("TCustomer"); }
    bool Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options) override
    {
        Locates << keyFields + u'=' + VarToStr(keyValues)
                       + (options.Contains(TLocateOption::loPartialKey) ? QStringLiteral(" partial") : QString());
        return TClientDataSet::Locate(keyFields, keyValues, options);
    }
    QStringList Locates;

private:
    QString FOrderByClause;
};

// One that sorts only through its index fields.
class TIndexedDataSet : public TClientDataSet
{
    TAVORIN_CLASS_INFO

public:
    using TClientDataSet::TClientDataSet;
};

const TClassInfo& TOrderedDataSet::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TOrderedDataSet>("TOrderedDataSet")
                                     .Parent<TClientDataSet>()
                                     .Property("OrderByClause", &TOrderedDataSet::OrderByClause,
                                               &TOrderedDataSet::SetOrderByClause)
                                     .Property("PzClassName", &TOrderedDataSet::PzClassName));
    return info;
}

const TClassInfo& TIndexedDataSet::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TIndexedDataSet>("TIndexedDataSet")
            .Parent<TClientDataSet>()
            .Property("IndexFieldNames", [](const TIndexedDataSet& d) { return d.IndexFieldNames(); },
                      [](TIndexedDataSet& d, const QString& v) { d.SetIndexFieldNames(v); }));
    return info;
}

// A dictionary whose layouts live in memory.
class TMemoryResolver : public TPzDictionaryResolver
{
public:
    QMap<QString, QString> Layouts;
    QMap<QString, QString> Kinds;
    bool Connect(const QString&, bool) override { return true; }
    bool Disconnect() override { return true; }
    void InitializeResolver() override {}
    void FinalizeResolver() override {}
    bool GetAttributeProperties(TAttributeAndFieldProperties&, const QString&, const QString&, TNameType, TNameType,
                                bool, bool) override
    {
        return false;
    }
    bool GetStandardLayout(const QString& className, const QString& code, QString& text) override
    {
        const QString key = className + u'/' + code;
        if (!Layouts.contains(key))
            return false;
        text = Layouts.value(key);
        return true;
    }
    void SaveStandardLayout(const QString& className, const QString& code, const QString& text,
                            const QString& kind) override
    {
        Layouts.insert(className + u'/' + code, text);
        Kinds.insert(className + u'/' + code, kind);
    }
    int GetHelpContext(const QString&, const QString&) override { return 0; }
    bool AdjustClassName(QString&) override { return true; }
    void CheckPath() override {}
    TObject* GetConnectionObject() override { return nullptr; }
    void ComputeDictClasses(const TDictionaryClassEvent&) override {}
    void GetDictClasses(TStringList*) override {}
};

// Records ID, NAME, FLAG, NOTES (memo), PRICE in a grid of 500 x 300.
template <class TData = TOrderedDataSet>
struct TGridFixture
{
    explicit TGridFixture(const QStringList& names = {QStringLiteral("Rossi"), QStringLiteral("Bianchi"),
                                                      QStringLiteral("Verdi")})
    {
        Data = std::make_unique<TData>();
        Data->FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
        Data->FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
        Data->FieldDefs().Add(QStringLiteral("FLAG"), TFieldType::ftBoolean);
        Data->FieldDefs().Add(QStringLiteral("NOTES"), TFieldType::ftMemo);
        Data->FieldDefs().Add(QStringLiteral("PRICE"), TFieldType::ftFloat);
        Data->CreateDataSet();
        int id = 0;
        for (const QString& n : names)
            Data->AppendRecord({Variant(++id), Variant(n), Variant(false), Variant(n + QStringLiteral(" notes")),
                                Variant(1.5 * id)});
        Data->First();
        Source = std::make_unique<TDataSource>();
        Source->SetDataSet(Data.get());
        Grid = std::make_unique<TPzXDbGrid>(nullptr);
        Grid->SetBounds(0, 0, 500, 300);
        Grid->SetDataSource(Source.get());
    }
    ~TGridFixture()
    {
        Grid.reset();
        Source.reset();
    }
    QStringList ColumnNames() const
    {
        QStringList names;
        for (int i = 0; i < Grid->Columns()->Count(); ++i)
            names << Grid->Columns()->Items(i)->FieldName();
        return names;
    }
    QPoint CellCentre(const QString& fieldName, int row) const
    {
        const int col = Grid->DataToRawColumn(Grid->ColumnIndexByFieldName(fieldName));
        return Grid->CellRect(col, row).center();
    }
    void Paint()
    {
        QImage image(Grid->Width(), Grid->Height(), QImage::Format_ARGB32);
        TCanvas canvas(&image);
        Grid->PaintGrid(&canvas);
    }

    std::unique_ptr<TData> Data;
    std::unique_ptr<TDataSource> Source;
    std::unique_ptr<TPzXDbGrid> Grid;
};

} // namespace

// Without a stored layout the grid makes one from the data set's fields,
// one column per field; an empty custom layout laid out at once builds a
// column only for the fields that fit on one row: not for the memo.
TEST(PzXDbGrid, DefaultsAndColumnsFromTheFields)
{
    TGridFixture<> f;
    EXPECT_EQ(f.Grid->Options(),
              (TDBGridOptions{TDBGridOption::dgTitles, TDBGridOption::dgIndicator, TDBGridOption::dgColumnResize,
                              TDBGridOption::dgColLines, TDBGridOption::dgRowLines, TDBGridOption::dgConfirmDelete}));
    EXPECT_EQ(f.Grid->IncrementalSearchDelay(), 700);
    EXPECT_FALSE(f.Grid->SearchTimer()->Enabled());
    EXPECT_EQ(f.Grid->BorderStyle(), TBorderStyle::bsNone);
    EXPECT_EQ(f.ColumnNames(), (QStringList{"ID", "NAME", "FLAG", "NOTES", "PRICE"}));
    EXPECT_EQ(f.Grid->CustomLayout()->ItemCount(), 5);
    EXPECT_FALSE(f.Grid->IsEmpty());
    EXPECT_EQ(f.Grid->Columns()->Items(4)->Alignment(), TAlignment::taRightJustify);
    const TPzCustomLayout empty;
    f.Grid->BeginLayout(); // else clearing the columns makes a layout from the fields again
    f.Grid->SetCustomLayout(&empty);
    f.Grid->RefreshLayout();
    f.Grid->EndLayout();
    EXPECT_EQ(f.ColumnNames(), (QStringList{"ID", "NAME", "FLAG", "PRICE"}));
}

// An empty custom layout builds no memo column; a layout item naming a field
// the data set lacks builds no column; widths 0 and 1 become the field's
// default (capped at 40 characters) and 3 characters.
TEST(PzXDbGrid, ColumnsFromACustomLayout)
{
    TGridFixture<> f;
    TPzCustomLayout layout;
    layout.AddLayoutInfo(QStringLiteral("NAME"), QString(), QString(), 0, 1, QStringLiteral("Surname"),
                         TPzXLabelPosition::lpTopLeft, -1, TAlignment::taCenter);
    layout.AddLayoutInfo(QStringLiteral("MISSING"), QString(), QString(), 10, 1, QString(),
                         TPzXLabelPosition::lpTopLeft, -1, TAlignment::taLeftJustify);
    layout.AddLayoutInfo(QStringLiteral("ID"), QString(), QString(), 1, 1, QString(), TPzXLabelPosition::lpTopLeft,
                         -1, TAlignment::taLeftJustify);
    layout.AddLayoutInfo(QStringLiteral("NOTES"), QString(), QString(), 90, 1, QString(),
                         TPzXLabelPosition::lpTopLeft, -1, TAlignment::taLeftJustify);
    f.Grid->SetCustomLayout(&layout);
    f.Grid->RefreshLayout();
    ASSERT_EQ(f.ColumnNames(), (QStringList{"NAME", "ID", "NOTES"}));
    int charWidth = 0, editHeight = 0;
    GetFontEditMetrics(f.Grid->Font(), true, charWidth, editHeight);
    EXPECT_EQ(f.Grid->Columns()->Items(0)->Width(), 20 * charWidth);
    EXPECT_EQ(f.Grid->Columns()->Items(0)->Title()->Caption(), QStringLiteral("Surname"));
    EXPECT_EQ(f.Grid->Columns()->Items(0)->Title()->Alignment(), TAlignment::taCenter);
    EXPECT_EQ(f.Grid->Columns()->Items(1)->Width(), 3 * charWidth);
    EXPECT_EQ(f.Grid->Columns()->Items(2)->Width(), 90 * charWidth);

    int width = 0;
    TStringField wide;
    wide.SetSize(200);
    GridColumnWidth(f.Grid.get(), 7, width, &wide);
    EXPECT_EQ(width, 40);
}

// Row height: line height ("Wg" + row line + 3 for one line, + 1 for
// several) times the lines, plus the margin above and below.
TEST(PzXDbGrid, RowHeightFollowsFontLinesAndMargin)
{
    const int savedMargin = GetDbGridRowMargin();
    SetDbGridRowMargin(4);
    TGridFixture<> f;
    SetDbGridRowMargin(savedMargin);
    EXPECT_EQ(f.Grid->RowMargin(), 4);
    f.Grid->Font()->SetName(QStringLiteral("DejaVu Sans"));
    f.Grid->Font()->SetHeight(-11);
    ASSERT_EQ(QFontMetrics(f.Grid->Font()->ToQFont()).height(), 13) << "the pinned font changed";
    EXPECT_EQ(f.Grid->GetDefaultRowHeight(), 13 + 1 + 3 + 8);
    f.Grid->SetLinesPerRow(2);
    EXPECT_EQ(f.Grid->GetDefaultRowHeight(), (13 + 1 + 1) * 2 + 8);
    EXPECT_EQ(f.Grid->DataLink()->BufferCount(), f.Grid->VisibleRowCount());

    struct TBad
    {
        std::function<void()> set;
        const char* message;
    } bad[] = {
        {[&] { f.Grid->SetLinesPerRow(0); }, "TPzXDbGrid.LinesPerRow must be grather than zero!"},
        {[&] { f.Grid->SetRowMargin(-1); }, "TPzXDbGrid.RowMargin cannot be lower than zero!"},
    };
    for (const TBad& b : bad) {
        try {
            b.set();
            ADD_FAILURE() << b.message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(b.message));
        }
    }
    EXPECT_EQ(f.Grid->LinesPerRow(), 2);
    EXPECT_EQ(f.Grid->RowMargin(), 4);
    // A single text line is centred in a row of several lines.
    EXPECT_EQ(f.Grid->TextTopOffset(38), 4 + 8 + 1);
}

// Title clicks toggle the published OrderByClause; a clause in another case
// shows no arrow and a click sorts ascending; memo fields and the listed
// unsortable fields never sort.
TEST(PzXDbGrid, TitleClicksToggleTheOrderByClause)
{
    TGridFixture<> f;
    f.Grid->SetShowSortOrder(true);
    f.Grid->SetUnsortableFields(QStringLiteral("price;other"));
    auto click = [&](const char* field) {
        QTest::mouseClick(f.Grid->Widget(), Qt::LeftButton, {}, f.CellCentre(QString::fromLatin1(field), 0));
        return f.Data->OrderByClause();
    };
    EXPECT_EQ(click("NAME"), QStringLiteral("NAME"));
    EXPECT_EQ(f.Grid->SortOrderOfField(f.Data->FieldByName(QStringLiteral("NAME"))), TPzSortOrder::soAscending);
    EXPECT_EQ(click("NAME"), QStringLiteral("NAME DESC"));
    EXPECT_EQ(f.Grid->SortOrderOfField(f.Data->FieldByName(QStringLiteral("NAME"))), TPzSortOrder::soDescending);
    EXPECT_EQ(click("NAME"), QStringLiteral("NAME"));
    EXPECT_EQ(click("ID"), QStringLiteral("ID"));
    EXPECT_EQ(click("PRICE"), QStringLiteral("ID"));
    f.Data->SetOrderByClause(QStringLiteral("name desc"));
    EXPECT_EQ(f.Grid->SortOrderOfField(f.Data->FieldByName(QStringLiteral("NAME"))), TPzSortOrder::soNone);
    EXPECT_EQ(click("NAME"), QStringLiteral("NAME"));
    EXPECT_NO_THROW(f.Paint());

    // An own OnTitleClick replaces the built-in sort.
    QStringList clicked;
    f.Grid->OnTitleClick = [&](TColumn* c) { clicked << c->FieldName(); };
    EXPECT_EQ(click("ID"), QStringLiteral("NAME"));
    EXPECT_EQ(clicked, QStringList{QStringLiteral("ID")});
}

// A data set with only IndexFieldNames is re-sorted through it and stays on
// the record it was on.
TEST(PzXDbGrid, TitleClickResortsThroughIndexFieldNames)
{
    TGridFixture<TIndexedDataSet> f;
    f.Grid->SetShowSortOrder(true);
    f.Data->Last(); // Verdi
    QTest::mouseClick(f.Grid->Widget(), Qt::LeftButton, {}, f.CellCentre(QStringLiteral("NAME"), 0));
    EXPECT_EQ(f.Data->IndexFieldNames(), QStringLiteral("NAME"));
    EXPECT_EQ(f.Data->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Verdi"));
    f.Data->First();
    EXPECT_EQ(f.Data->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Bianchi"));
    EXPECT_EQ(f.Grid->SortOrderOfField(f.Data->FieldByName(QStringLiteral("NAME"))), TPzSortOrder::soAscending);
}

// A click inside a Boolean cell's check box, with editing on, writes the
// negated value into that row's record, and so does Space on the selected
// one; without dgEditing neither changes anything.
TEST(PzXDbGrid, CheckBoxClickWritesTheBoolean)
{
    TGridFixture<> f;
    const QPoint box = f.CellCentre(QStringLiteral("FLAG"), 2);
    QTest::mouseClick(f.Grid->Widget(), Qt::LeftButton, {}, box);
    EXPECT_EQ(f.Data->State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(f.Data->FieldByName(QStringLiteral("FLAG"))->AsBoolean());

    TDBGridOptions options = f.Grid->Options();
    options.Include(TDBGridOption::dgEditing);
    f.Grid->SetOptions(options);
    f.Data->First();
    QTest::mouseClick(f.Grid->Widget(), Qt::LeftButton, {}, box);
    EXPECT_EQ(f.Data->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Bianchi"));
    EXPECT_EQ(f.Data->State(), TDataSetState::dsEdit);
    EXPECT_TRUE(f.Data->FieldByName(QStringLiteral("FLAG"))->AsBoolean());
    f.Data->Post();

    // Space toggles the selected check box on the same terms.
    f.Grid->SetSelectedIndex(f.Grid->ColumnIndexByFieldName(QStringLiteral("FLAG")));
    f.Data->Last();
    QChar space = u' ';
    f.Grid->KeyPress(space);
    f.Data->Post();
    options.Exclude(TDBGridOption::dgEditing);
    f.Grid->SetOptions(options);
    f.Data->First();
    space = u' ';
    f.Grid->KeyPress(space);
    EXPECT_EQ(f.Data->State(), TDataSetState::dsBrowse);

    f.Data->First();
    QStringList flags;
    for (; !f.Data->Eof(); f.Data->Next())
        flags << f.Data->FieldByName(QStringLiteral("FLAG"))->AsString();
    EXPECT_EQ(flags, (QStringList{"False", "True", "True"}));
}

// Check-box fields: Boolean ones, and the whole names listed in CheckBoxedFields.
TEST(PzXDbGrid, CheckBoxedFieldsCompareWholeNames)
{
    TGridFixture<> f;
    TStringField flag;
    flag.SetFieldName(QStringLiteral("Flag"));
    TStringField fla;
    fla.SetFieldName(QStringLiteral("Fla"));
    f.Grid->SetCheckBoxedFields(QStringLiteral("flag;other"));
    EXPECT_TRUE(f.Grid->IsCheckBoxField(&flag));
    EXPECT_FALSE(f.Grid->IsCheckBoxField(&fla));
    EXPECT_TRUE(f.Grid->IsCheckBoxField(f.Data->FieldByName(QStringLiteral("FLAG"))));
}

// "a", "b", Backspace within the delay run one search for "a" when the
// timer fires; meanwhile the column title shows the typed text.
TEST(PzXDbGrid, IncrementalSearchRunsOncePerPause)
{
    TGridFixture<> f({QStringLiteral("Rossi"), QStringLiteral("alfa"), QStringLiteral("Abete")});
    f.Grid->SetIncrementalSearch(true);
    f.Grid->SetSelectedIndex(f.Grid->ColumnIndexByFieldName(QStringLiteral("NAME")));
    TColumn* name = f.Grid->SelectedIndex() >= 0 ? f.Grid->Columns()->Items(f.Grid->SelectedIndex()) : nullptr;
    ASSERT_NE(name, nullptr);
    const QString caption = name->Title()->Caption();
    for (const auto& [ch, vk] : {std::pair{QChar(u'a'), TWord('A')}, std::pair{QChar(u'b'), TWord('B')},
                                 std::pair{QChar(8), VK_BACK}}) {
        QChar key = ch;
        f.Grid->KeyPress(key);
        TWord up = vk;
        f.Grid->KeyUp(up, {});
        EXPECT_TRUE(f.Grid->SearchTimer()->Enabled());
    }
    EXPECT_EQ(f.Grid->SearchText(), QStringLiteral("a"));
    EXPECT_EQ(name->Title()->Caption(), QStringLiteral("[a]-") + caption);
    EXPECT_TRUE(f.Data->Locates.isEmpty());
    f.Grid->SearchTimer()->Tick();
    EXPECT_FALSE(f.Grid->SearchTimer()->Enabled());
    EXPECT_EQ(f.Data->Locates, QStringList{QStringLiteral("NAME=a partial")});
    EXPECT_EQ(f.Data->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("alfa"));

    // A key that is not accepted clears the text and the title.
    QChar star = u'*';
    f.Grid->KeyPress(star);
    EXPECT_EQ(name->Title()->Caption(), caption);
    f.Grid->SearchTimer()->Tick();
    EXPECT_EQ(f.Data->Locates.size(), 1);

    // An integer field is searched by value.
    f.Grid->SetSelectedIndex(f.Grid->ColumnIndexByFieldName(QStringLiteral("ID")));
    QChar three = u'3';
    f.Grid->KeyPress(three);
    f.Grid->SearchTimer()->Tick();
    EXPECT_EQ(f.Data->Locates.last(), QStringLiteral("ID=3"));
    EXPECT_EQ(f.Data->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Abete"));
}

// An "E" layout saved through the default dictionary under the class's
// standard code and loaded again rebuilds the columns; a stored layout that
// does not parse is refused with its code and class, the grid's own layout kept.
TEST(PzXDbGrid, DictionaryLayoutSavedAndLoaded)
{
    TMemoryResolver resolver;
    TPzDictionary dictionary;
    dictionary.SetDictionaryResolver(&resolver);
    dictionary.SetIsDefault(true);
    {
        TGridFixture<> f;
        TPzCustomLayout layout;
        layout.AddLayoutInfo(QStringLiteral("PRICE"), QString(), QString(), 8, 1, QString(),
                             TPzXLabelPosition::lpTopLeft, -1, TAlignment::taLeftJustify);
        layout.AddLayoutInfo(QStringLiteral("NAME"), QString(), QString(), 12, 1, QString(),
                             TPzXLabelPosition::lpTopLeft, -1, TAlignment::taLeftJustify);
        f.Grid->SetCustomLayout(&layout);
        f.Grid->SaveDictionaryLayout();
        EXPECT_EQ(resolver.Kinds.value(QStringLiteral("TCustomer/TCustomer_E")), QStringLiteral("E"));
    }
    TGridFixture<> g;
    EXPECT_EQ(g.ColumnNames(), (QStringList{"PRICE", "NAME"}));
    g.Grid->CreateStandardLayout();
    g.Grid->RefreshLayout();
    EXPECT_EQ(g.ColumnNames(), (QStringList{"PRICE", "NAME"}));

    resolver.Layouts.insert(QStringLiteral("TCustomer/TCustomer_E"), QStringLiteral("PRICE|8\r\nNAME|wide"));
    try {
        g.Grid->LoadDictionaryLayout();
        ADD_FAILURE() << "a broken layout loaded";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("line 2: NAME|wide"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("TCustomer_E"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("TCustomer\""))) << e.Message().toStdString();
    }
    EXPECT_EQ(g.Grid->CustomLayout()->ItemCount(), 2);
    EXPECT_EQ(g.ColumnNames(), (QStringList{"PRICE", "NAME"}));
    dictionary.SetIsDefault(false);
}

// Hidden fields are whole names: "TABLE_NAME" in the list hides no column
// named NAME; too wide and default-wide columns get the maximum width.
TEST(PzXDbGrid, SetupGridColumnsComparesWholeNames)
{
    TGridFixture<> f;
    f.Grid->Columns()->Items(0)->SetWidth(500);
    f.Grid->Columns()->Items(1)->SetWidth(64);
    f.Grid->Columns()->Items(4)->SetWidth(30);
    SetupGridColumns(f.Grid->Columns(), 150, QStringLiteral("CATALOG_NAME;SCHEMA_NAME;TABLE_NAME;ID"));
    EXPECT_FALSE(f.Grid->Columns()->Items(0)->Visible()); // ID
    EXPECT_TRUE(f.Grid->Columns()->Items(1)->Visible());  // NAME
    EXPECT_EQ(f.Grid->Columns()->Items(0)->Width(), 150);
    EXPECT_EQ(f.Grid->Columns()->Items(1)->Width(), 150);
    EXPECT_EQ(f.Grid->Columns()->Items(4)->Width(), 30);
    EXPECT_EQ(f.Grid->Columns()->Items(2)->Alignment(), TAlignment::taCenter);
    EXPECT_EQ(f.Grid->Columns()->Items(2)->Title()->Alignment(), TAlignment::taCenter);
    SetupGridColumns(f.Grid->Columns(), 150, QStringLiteral("CATALOG_NAME;SCHEMA_NAME;TABLE_NAME"));
    EXPECT_TRUE(f.Grid->Columns()->Items(0)->Visible());
}

// Every windowed child that publishes DataSource gets the new source.
TEST(PzXDbGrid, SetDataSourceRecursiveReachesNestedControls)
{
    TDataSource source;
    auto panel = std::make_unique<TPanel>(nullptr);
    auto* inner = new TPanel(panel.get());
    inner->SetParent(panel.get());
    auto* edit = new TDBEdit(panel.get());
    edit->SetParent(inner);
    auto* grid = new TPzXDbGrid(panel.get());
    grid->SetParent(panel.get());
    SetDataSourceRecursive(panel.get(), &source);
    EXPECT_EQ(edit->DataSource(), &source);
    EXPECT_EQ(grid->DataSource(), &source);
    panel.reset();
}

// The hand cursor shows over a sortable title and a check box that a click
// toggles; elsewhere the grid's own cursor comes back, a custom one too.
TEST(PzXDbGrid, HandCursorOverWhatAClickActsOn)
{
    TGridFixture<> f;
    f.Grid->SetShowSortOrder(true);
    TDBGridOptions options = f.Grid->Options();
    options.Include(TDBGridOption::dgEditing);
    f.Grid->SetOptions(options);
    auto over = [&](const char* field, int row) {
        const QPoint p = f.CellCentre(QString::fromLatin1(field), row);
        f.Grid->HandleMouseMove({}, p.x(), p.y());
        return f.Grid->Cursor();
    };
    EXPECT_EQ(over("NAME", 0), crHandPoint);
    EXPECT_EQ(over("NAME", 1), crDefault);
    EXPECT_EQ(over("NOTES", 0), crDefault); // a memo never sorts
    EXPECT_EQ(over("FLAG", 2), crHandPoint);
    f.Grid->SetCursor(crCross);
    EXPECT_EQ(over("FLAG", 1), crHandPoint);
    EXPECT_EQ(over("ID", 1), crCross);
}

// In the native layout the columns are the data set's own: fitting them
// keeps the same column objects (a width change does not rebuild them) and
// the widths set stay; a new data set brings its own columns.
TEST(PzXDbGrid, NativeLayoutColumnsSurviveFittingAndFollowTheDataSet)
{
    TGridFixture<> f;
    f.Grid->SetLayout(TPzXColumnsLayout::clNativeLayout);
    ASSERT_EQ(f.ColumnNames(), (QStringList{"ID", "NAME", "FLAG", "NOTES", "PRICE"}));
    TColumn* first = f.Grid->Columns()->Items(0);
    SetupGridColumns(f.Grid->Columns(), 20, QStringLiteral("NAME"));
    ASSERT_EQ(f.Grid->Columns()->Count(), 5);
    EXPECT_EQ(f.Grid->Columns()->Items(0), first);
    for (int i = 0; i < 5; ++i)
        EXPECT_LE(f.Grid->Columns()->Items(i)->Width(), 20) << i;
    EXPECT_FALSE(f.Grid->Columns()->Items(1)->Visible());
    EXPECT_EQ(f.Grid->Columns()->Items(2)->Alignment(), TAlignment::taCenter);

    TClientDataSet other;
    other.FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftString, 10);
    other.CreateDataSet();
    TDataSource source;
    source.SetDataSet(&other);
    f.Grid->SetDataSource(&source);
    EXPECT_EQ(f.ColumnNames(), (QStringList{"CODE"}));
    f.Grid->SetDataSource(f.Source.get());
    EXPECT_EQ(f.ColumnNames(), (QStringList{"ID", "NAME", "FLAG", "NOTES", "PRICE"}));
}

// In the custom layout a grid bound to another data set lays out that data
// set's fields, not the columns left from the first one; bound back it
// shows the first one's again.
TEST(PzXDbGrid, CustomLayoutFollowsANewDataSet)
{
    TGridFixture<> f;
    ASSERT_EQ(f.ColumnNames(), (QStringList{"ID", "NAME", "FLAG", "NOTES", "PRICE"}));
    TClientDataSet other;
    other.FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftString, 10);
    other.FieldDefs().Add(QStringLiteral("TOTAL"), TFieldType::ftFloat);
    other.CreateDataSet();
    other.AppendRecord({Variant(QStringLiteral("A")), Variant(2.0)});
    TDataSource source;
    source.SetDataSet(&other);
    f.Grid->SetDataSource(&source);
    EXPECT_EQ(f.ColumnNames(), (QStringList{"CODE", "TOTAL"}));
    for (int i = 0; i < f.Grid->Columns()->Count(); ++i)
        EXPECT_NE(f.Grid->Columns()->Items(i)->Field(), nullptr) << i;
    f.Paint();
    f.Grid->SetDataSource(f.Source.get());
    EXPECT_EQ(f.ColumnNames(), (QStringList{"ID", "NAME", "FLAG", "NOTES", "PRICE"}));
    // The same source's data set closed and opened with other fields.
    f.Data->Close();
    f.Data->FieldDefs().Clear();
    f.Data->Fields().Clear();
    f.Data->FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftString, 10);
    f.Data->CreateDataSet();
    EXPECT_EQ(f.ColumnNames(), (QStringList{"CODE"}));
    f.Grid->SetDataSource(nullptr);
}

// Columns a window gives the grid (its own fields, order and titles) stay
// whatever the data set does: opened after the grid was bound, the grid let
// go of its source and bound again, the data set closed and opened; the
// class's stored layout is not taken in their place.
TEST(PzXDbGrid, ColumnsGivenByTheWindowStay)
{
    TMemoryResolver resolver;
    resolver.Layouts.insert(QStringLiteral("TCustomer/TCustomer_E"), QStringLiteral("PRICE|8\r\nNAME|12"));
    TPzDictionary dictionary;
    dictionary.SetDictionaryResolver(&resolver);
    dictionary.SetIsDefault(true);
    {
        TGridFixture<> f;
        f.Grid->SetDataSource(nullptr);
        // A grid the window makes: its columns first, then its source.
        auto grid = std::make_unique<TPzXDbGrid>(nullptr);
        grid->SetBounds(0, 0, 500, 300);
        grid->Columns()->SetState(TDBGridColumnsState::csCustomized);
        for (const char* name : {"FLAG", "ID", "NAME"})
            grid->Columns()->Add()->SetFieldName(QString::fromLatin1(name));
        grid->Columns()->Items(1)->Title()->SetCaption(QStringLiteral("Code"));
        auto names = [&] {
            QStringList result;
            for (int i = 0; i < grid->Columns()->Count(); ++i)
                result << grid->Columns()->Items(i)->FieldName();
            return result.join(u',').toStdString();
        };
        auto expectGiven = [&](const char* step) {
            SCOPED_TRACE(step);
            EXPECT_EQ(names(), "FLAG,ID,NAME");
            ASSERT_EQ(grid->Columns()->Count(), 3);
            EXPECT_EQ(grid->Columns()->Items(1)->Title()->Caption().toStdString(), "Code");
            if (grid->DataLink()->Active()) {
                for (int i = 0; i < grid->Columns()->Count(); ++i)
                    EXPECT_NE(grid->Columns()->Items(i)->Field(), nullptr) << i;
            }
        };
        f.Source->SetDataSet(nullptr);
        grid->SetDataSource(f.Source.get());
        expectGiven("bound without data");
        f.Source->SetDataSet(f.Data.get());
        expectGiven("opened");
        grid->SetDataSource(nullptr);
        grid->SetDataSource(f.Source.get());
        expectGiven("bound again");
        f.Data->Close();
        expectGiven("closed");
        f.Data->CreateDataSet();
        expectGiven("closed and opened");
        // Cleared, the grid lays out its own columns again: the stored layout.
        grid->Columns()->Clear();
        grid->SetDataSource(nullptr);
        grid->SetDataSource(f.Source.get());
        EXPECT_EQ(names(), "PRICE,NAME");
        grid.reset();
    }
    dictionary.SetIsDefault(false);
}

// With editing on, a check-box column never opens the cell editor: Enter
// and typed keys leave it closed and the field as it is, Space toggles the
// field; the other columns edit in place, and an editor shown at all times
// steps aside on the check-box column.
TEST(LeftOutPiecesGridCheckBoxes, CheckBoxColumnsToggleAndNeverOpenTheCellEditor)
{
    for (const bool always : {false, true}) {
        SCOPED_TRACE(always ? "editor always shown" : "editor on demand");
        auto form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        form->SetBounds(0, 0, 600, 400);
        TGridFixture<> f; // goes before the form
        f.Grid->SetParent(form.get());
        TDBGridOptions options = f.Grid->Options();
        options.Include(TDBGridOption::dgEditing);
        if (always)
            options.Include(TDBGridOption::dgAlwaysShowEditor);
        f.Grid->SetOptions(options);
        form->Show();
        QApplication::setActiveWindow(form->Widget());
        QCoreApplication::processEvents();
        f.Grid->SetFocus();
        const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
        TField* flag = f.Data->FieldByName(QStringLiteral("FLAG"));
        TField* name = f.Data->FieldByName(QStringLiteral("NAME"));

        f.Grid->SetSelectedIndex(f.Grid->ColumnIndexByFieldName(QStringLiteral("FLAG")));
        EXPECT_EQ(f.Grid->InplaceEditor(), nullptr);
        key(Qt::Key_Return);
        EXPECT_EQ(f.Grid->InplaceEditor(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), 'x');
        EXPECT_EQ(f.Grid->InplaceEditor(), nullptr);
        EXPECT_FALSE(flag->AsBoolean());
        key(Qt::Key_Space);
        EXPECT_TRUE(flag->AsBoolean());
        EXPECT_EQ(f.Grid->InplaceEditor(), nullptr);

        // Enter turned the editor on all the same: it opens on the next
        // column that has one.
        EXPECT_TRUE(f.Grid->EditorMode());
        key(Qt::Key_Left);
        EXPECT_EQ(f.Grid->SelectedField(), name);
        ASSERT_NE(f.Grid->InplaceEditor(), nullptr);
        auto* line = qobject_cast<QLineEdit*>(f.Grid->InplaceEditor());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), QStringLiteral("Rossi"));
        line->selectAll();
        for (const char c : {'N', 'e', 'r', 'i'})
            QTest::keyClick(QApplication::focusWidget(), c);
        key(Qt::Key_Down);
        EXPECT_EQ(f.Data->State(), TDataSetState::dsBrowse);
        EXPECT_EQ(f.Data->RecNo(), 2);
        f.Data->First();
        EXPECT_EQ(name->AsString(), QStringLiteral("Neri"));
        EXPECT_TRUE(flag->AsBoolean());
    }
}
