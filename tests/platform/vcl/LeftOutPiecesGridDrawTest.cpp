#include "DBGrids.h"

#include "Canvas.h"
#include "ClientDataSet.h"
#include "DataSource.h"

#include <QImage>

#include <gtest/gtest.h>
#include <memory>

// The older per-cell drawing event of the record grid: it fires for every
// data cell while the grid makes its columns from the fields, after the
// default text and before OnDrawColumnCell, and never once the columns
// are the grid's own.

namespace {

struct DrawCall
{
    QString Event;
    QString Field;
    QRect Rect;
    bool operator==(const DrawCall&) const = default;
};

} // namespace

TEST(LeftOutPiecesGridDraw, DrawDataCellFiresOnlyForDefaultColumns)
{
    struct Case
    {
        const char* Name;
        bool OwnColumns;
    };
    for (const Case& c : {Case{"columns from the fields", false}, Case{"columns of the grid's own", true}}) {
        SCOPED_TRACE(c.Name);
        TClientDataSet data;
        data.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
        data.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
        data.CreateDataSet();
        data.AppendRecord({Variant(1), Variant(QStringLiteral("One"))});
        data.AppendRecord({Variant(2), Variant(QStringLiteral("Two"))});
        data.First();
        TDataSource source;
        source.SetDataSet(&data);
        auto grid = std::make_unique<TDBGrid>(nullptr);
        grid->SetBounds(0, 0, 300, 120);
        grid->SetDataSource(&source);
        if (c.OwnColumns) {
            grid->Columns()->SetState(TDBGridColumnsState::csCustomized);
            ASSERT_EQ(grid->Columns()->Count(), 2);
            ASSERT_EQ(grid->Columns()->State(), TDBGridColumnsState::csCustomized);
        } else
            ASSERT_EQ(grid->Columns()->State(), TDBGridColumnsState::csDefault);

        QList<DrawCall> calls;
        grid->OnDrawDataCell = [&](TObject* sender, const QRect& rect, TField* field, const TGridDrawState&) {
            EXPECT_EQ(sender, grid.get());
            calls.append({QStringLiteral("data"), field ? field->FieldName() : QString(), rect});
        };
        grid->OnDrawColumnCell = [&](TObject*, const QRect& rect, int, TColumn* column, const TGridDrawState&) {
            calls.append({QStringLiteral("column"), column->FieldName(), rect});
        };
        QImage image(grid->Width(), grid->Height(), QImage::Format_ARGB32);
        {
            TCanvas canvas(&image);
            grid->PaintGrid(&canvas);
        }

        // Two records by two columns; with default columns each cell gets
        // the data-cell event and then the column-cell event, on one rect.
        QList<DrawCall> expected;
        for (int row = 1; row <= 2; ++row)
            for (int col = 0; col < 2; ++col) {
                const QString field = col == 0 ? QStringLiteral("ID") : QStringLiteral("NAME");
                const QRect rect = grid->CellRect(grid->DataToRawColumn(col), row);
                if (!c.OwnColumns)
                    expected.append({QStringLiteral("data"), field, rect});
                expected.append({QStringLiteral("column"), field, rect});
            }
        EXPECT_EQ(calls.size(), expected.size());
        for (int i = 0; i < std::min(calls.size(), expected.size()); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(calls[i].Event, expected[i].Event);
            EXPECT_EQ(calls[i].Field, expected[i].Field);
            EXPECT_EQ(calls[i].Rect, expected[i].Rect);
        }
        grid->SetDataSource(nullptr);
    }
}
