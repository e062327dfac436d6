/*
 * Builds the controls that the dictionary pickers have in common and runs their search by leading
 * text. Each control is owned by the form passed in, which frees it. The search panel docks at the
 * top and the button panel at the bottom, and the grid fills what remains between them. The grid
 * comes without a data source, which the caller attaches afterwards.
 */
#include "FElencoCommon.h"

#include "PzXCtrls.h"
#include "PzXDbGrid.h"
#include "PzXExtCtrls.h"

#include "DataSet.h"
#include "DBGrids.h"
#include "Forms.h"
#include "Variant.h"

TPzXPanel* MakePickerSearchPanel(TForm* form)
{
    auto* panel = new TPzXPanel(form);
    panel->SetName(QStringLiteral("paRicerca"));
    // Set after the name, since naming a VCL control can also change its caption.
    panel->SetCaption(QString());
    panel->SetParent(form);
    panel->SetHeight(56);
    panel->SetAlign(TAlign::alTop);
    return panel;
}

TPzXEdit* MakePickerSearchEdit(TForm* form, TWinControl* parent, const char* name, const char* caption, int left)
{
    auto* edit = new TPzXEdit(form);
    edit->SetName(QString::fromLatin1(name));
    edit->SetParent(parent);
    // At a width of 180, edits placed at 8, 196 and 384 leave gaps of 8 between them.
    edit->SetBounds(left, 24, 180, 23);
    edit->SetText(QString());
    edit->SetBoundCaption(QString::fromUtf8(caption));
    return edit;
}

TPzXDbGrid* MakePickerGrid(TForm* form, std::initializer_list<TPickerColumn> columns, bool columnResize)
{
    auto* grid = new TPzXDbGrid(form);
    grid->SetName(QStringLiteral("dgElenco"));
    grid->SetParent(form);
    grid->SetAlign(TAlign::alClient);
    grid->SetReadOnly(true);
    grid->SetLayout(TPzXColumnsLayout::clNativeLayout);
    TDBGridOptions options{TDBGridOption::dgTitles, TDBGridOption::dgIndicator, TDBGridOption::dgColLines,
                           TDBGridOption::dgRowLines, TDBGridOption::dgRowSelect, TDBGridOption::dgAlwaysShowSelection};
    if (columnResize)
        options.Include(TDBGridOption::dgColumnResize);
    grid->SetOptions(options);
    grid->SetShowSortOrder(true);
    grid->SetHighlightCurrRow(false);
    // Switched before the columns are added, so the grid keeps the listed ones in the listed
    // order.
    grid->Columns()->SetState(TDBGridColumnsState::csCustomized);
    for (const TPickerColumn& c : columns) {
        TColumn* column = grid->Columns()->Add();
        column->SetFieldName(QString::fromLatin1(c.FieldName));
        // A width of 0 or a missing title leaves the grid's own default in place.
        if (c.Width > 0)
            column->SetWidth(c.Width);
        if (c.Title)
            column->Title()->SetCaption(QString::fromUtf8(c.Title));
    }
    return grid;
}

void MakePickerButtons(TForm* form, TPzXButton*& ok, TPzXButton*& cancel)
{
    auto* panel = new TPzXPanel(form);
    panel->SetName(QStringLiteral("paBottoni"));
    panel->SetCaption(QString());
    panel->SetParent(form);
    panel->SetHeight(41);
    panel->SetAlign(TAlign::alBottom);
    ok = new TPzXButton(form);
    ok->SetName(QStringLiteral("bbOk"));
    ok->SetParent(panel);
    // Measured from the form's client width, which must therefore be set before this call. At 1000
    // the buttons start at 800 and 900.
    ok->SetBounds(form->ClientWidth() - 200, 8, 90, 25);
    ok->SetCaption(QStringLiteral("Seleziona"));
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    cancel = new TPzXButton(form);
    cancel->SetName(QStringLiteral("bbAnnulla"));
    cancel->SetParent(panel);
    cancel->SetBounds(form->ClientWidth() - 100, 8, 90, 25);
    cancel->SetCaption(QStringLiteral("Annulla"));
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
}

bool LocatePrefix(TDataSet* dataSet, const QStringList& fields, const QStringList& values)
{
    // A closed data set is a normal case here: pickers may receive their search text before their
    // data is open.
    if (!dataSet || !dataSet->Active() || fields.isEmpty())
        return false;
    const TLocateOptions options{TLocateOption::loCaseInsensitive, TLocateOption::loPartialKey};
    // One field takes a plain value. Several take their names joined with ";" and an array of
    // values in the same order, as in "ModName;Description" with two texts.
    if (fields.size() == 1)
        return dataSet->Locate(fields.first(), Variant(values.first()), options);
    QList<Variant> array;
    for (const QString& value : values)
        array.push_back(Variant(value));
    return dataSet->Locate(fields.join(u';'), VarArrayOf(array), options);
}
