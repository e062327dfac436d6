#pragma once

#include "PzXListDrag.h"

#include "PzXButtons.h"
#include "PzXCheckLst.h"
#include "PzXExtCtrls.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "Forms.h"
#include "ImgList.h"

#include <QString>

class TDataSet;

// True when `fieldName` is one of the names of `excludedFields`, a list
// joined by ";" (blanks around a name ignored, case ignored as for field
// names). A name that is only part of a listed name is not excluded.
bool IsExcludedFieldName(const QString& fieldName, const QString& excludedFields);

// The dialog in which the user picks which fields of a data set an edit
// panel shows, and in which order: a check list of the field names, moved
// with two buttons or by dragging one item onto another.
class TfmPzXLayoutCampi : public TForm
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmPzXLayoutCampi(TComponent* owner);
    ~TfmPzXLayoutCampi() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* value) { FDataSet = value; }
    const QString& ExcludedFields() const { return FExcludedFields; }
    void SetExcludedFields(const QString& value) { FExcludedFields = value; }

    // Lists every field of the data set, in field order, checked, except
    // the excluded ones.
    void FillFieldsList();
    // Exchanges the selected item with its neighbour; the check mark and
    // the selection move with the item.
    void MoveSelected(int delta);
    // A drop at a point of the list's client area: the item there, or the
    // last one below the items, is exchanged with the selected item.
    void DropAt(int x, int y);
    // OK: the fields take the list's order, the unchecked ones leave the
    // data set's field list; the form closes with mrOk.
    void ApplyFieldsLayout();

    TPzXCheckListBox* lbFields = nullptr;
    TToolBar* tbButtons = nullptr;
    TToolButton* tbMoveDown = nullptr;
    TToolButton* tbMoveUp = nullptr;
    TPzXPanel* paBottom = nullptr;
    TPzXBitBtn* bbOK = nullptr;
    TPzXBitBtn* bbCancel = nullptr;
    TActionList* ActionList = nullptr;
    TAction* acOK = nullptr;
    TAction* acCancel = nullptr;
    TAction* acMoveUp = nullptr;
    TAction* acMoveDown = nullptr;
    TImageList* ImageList = nullptr;

private:
    void ExchangeItems(int from, int to);

    TDataSet* FDataSet = nullptr;
    QString FExcludedFields;
    TPzXListDrag* FDragFilter = nullptr;
};

// Shows the dialog modally with its top-left corner at the screen point
// (x, y) over the fields of `dataSet`; true when it closed with OK.
bool EditFieldsLayout(TDataSet* dataSet, int x, int y, const QString& excludedFields);
