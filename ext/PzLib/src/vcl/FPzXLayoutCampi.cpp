/*
 * Lets the user reorder and drop the fields of a data set through a modal check list, and applies
 * the result to the data set only on OK. EditFieldsLayout builds the form, gives it the data set
 * and the excluded names, and then has FillFieldsList copy the field names into the list. While
 * the dialog is open, the move buttons and drag-and-drop both end in ExchangeItems, which touches
 * the list and not the data set. ApplyFieldsLayout later finds the fields again by name, so the
 * list's strings and check marks are the only record of the user's choices.
 */
#include "FPzXLayoutCampi.h"

#include "DPzXActionResourcesVCL.h"

#include "DataSet.h"
#include "Fields.h"
#include "Reflection.h"
#include "Strings.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <memory>

// Compares whole names after trimming both sides: with "ID; Name" the field "name" is excluded,
// while "Nam" is not.
bool IsExcludedFieldName(const QString& fieldName, const QString& excludedFields)
{
    const QString name = fieldName.trimmed();
    // An empty name must leave here, because a list such as "A;;B" splits into a part that is
    // empty too and would match it.
    if (name.isEmpty())
        return false;
    for (const QString& part : excludedFields.split(QLatin1Char(';')))
        if (SameText(part.trimmed(), name))
            return true;
    return false;
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmPzXLayoutCampi, TForm)

namespace {

// The action list must already have its image list, filled with the named picture, since the index
// is looked up once, here. Without an image list the index is -1. The form owns the action and
// frees it.
TAction* NewAction(TfmPzXLayoutCampi* form, TActionList* list, const QString& name, const QString& caption,
                   const QString& hint, const QString& image)
{
    auto* action = new TAction(form);
    action->SetName(name);
    action->SetActionList(list);
    action->SetCaption(caption);
    action->SetHint(hint);
    action->SetImageName(image);
    action->SetImageIndex(list->Images() ? list->Images()->IndexOfName(image) : -1);
    return action;
}

} // namespace

TfmPzXLayoutCampi::TfmPzXLayoutCampi(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fmPzXLayoutCampi"));
    SetCaption(QStringLiteral("Change Fields layout"));
    SetParentFont(false);
    Font()->SetName(QStringLiteral("Segoe UI"));
    SetClientWidth(250);
    SetClientHeight(210);

    // The pictures come from the shared action collection, at 24 x 24.
    ImageList = new TImageList(this);
    ImageList->SetName(QStringLiteral("ImageList"));
    ImageList->SetWidth(24);
    ImageList->SetHeight(24);
    TSvgIconImageList* collection = TDmActionResources::GetSingletonActionImageCollection();
    for (const QString& name : {QStringLiteral("arrow-down-bold"), QStringLiteral("arrow-up-bold"),
                                QStringLiteral("check"), QStringLiteral("close")}) {
        // When the shared collection is absent or lacks the picture, the icon is built from its
        // name instead. Either way it is added under that name, so the lookup in NewAction works
        // the same.
        const int index = collection ? collection->IndexOfName(name) : -1;
        ImageList->Add(index >= 0 ? collection->GetIcon(index) : SvgIcon(name, 24), name);
    }

    ActionList = new TActionList(this);
    ActionList->SetName(QStringLiteral("ActionList"));
    ActionList->SetImages(ImageList);
    acOK = NewAction(this, ActionList, QStringLiteral("acOK"), QStringLiteral("OK"),
                     QStringLiteral("Confirm fields layout"), QStringLiteral("check"));
    acOK->OnExecute = [this](TObject*) { ApplyFieldsLayout(); };
    acCancel = NewAction(this, ActionList, QStringLiteral("acCancel"), QStringLiteral("Cancel"),
                         QStringLiteral("Cancel"), QStringLiteral("close"));
    acCancel->OnExecute = [this](TObject*) { SetModalResult(mrCancel); };
    acMoveUp = NewAction(this, ActionList, QStringLiteral("acMoveUp"), QStringLiteral("Move up"), QString(),
                         QStringLiteral("arrow-up-bold"));
    acMoveUp->OnExecute = [this](TObject*) { MoveSelected(-1); };
    // The handler reads lbFields when it runs, not now; the list is created further down in this
    // constructor. Index 0 and "nothing selected" (-1) both turn the button off.
    acMoveUp->OnUpdate = [this](TObject*) { acMoveUp->SetEnabled(lbFields->ItemIndex() > 0); };
    acMoveDown = NewAction(this, ActionList, QStringLiteral("acMoveDown"), QStringLiteral("Move down"), QString(),
                           QStringLiteral("arrow-down-bold"));
    acMoveDown->OnExecute = [this](TObject*) { MoveSelected(1); };
    acMoveDown->OnUpdate = [this](TObject*) {
        const int index = lbFields->ItemIndex();
        // With three items only the indexes 0 and 1 may move down, and -1 is ruled out by the
        // first test.
        acMoveDown->SetEnabled(index >= 0 && index < lbFields->Count() - 1);
    };

    tbButtons = new TToolBar(this);
    tbButtons->SetName(QStringLiteral("tbButtons"));
    tbButtons->SetParent(this);
    tbButtons->SetAlign(TAlign::alTop);
    tbButtons->SetImages(ImageList);
    tbButtons->SetShowCaptions(true);
    tbButtons->SetButtonWidth(63);
    tbButtons->SetButtonHeight(44);
    tbButtons->SetHeight(44);
    tbMoveDown = new TToolButton(this);
    tbMoveDown->SetName(QStringLiteral("tbMoveDown"));
    tbMoveDown->SetParent(tbButtons);
    tbMoveDown->SetAction(acMoveDown);
    tbMoveUp = new TToolButton(this);
    tbMoveUp->SetName(QStringLiteral("tbMoveUp"));
    tbMoveUp->SetParent(tbButtons);
    tbMoveUp->SetAction(acMoveUp);

    paBottom = new TPzXPanel(this);
    paBottom->SetName(QStringLiteral("paBottom"));
    paBottom->SetParent(this);
    paBottom->SetShowCaption(false);
    paBottom->SetHeight(33);
    paBottom->SetAlign(TAlign::alBottom);
    const TAnchors topRight{TAnchorKind::akTop, TAnchorKind::akRight};
    bbCancel = new TPzXBitBtn(this);
    bbCancel->SetName(QStringLiteral("bbCancel"));
    bbCancel->SetParent(paBottom);
    // Counted from the panel's right edge: 84 is the width of 80 plus a margin of 4, and the 168
    // of the OK button leaves the same 4 between the two. The anchors keep these distances when
    // the form is widened.
    bbCancel->SetBounds(paBottom->Width() - 84, 4, 80, 25);
    bbCancel->SetAnchors(topRight);
    bbOK = new TPzXBitBtn(this);
    bbOK->SetName(QStringLiteral("bbOK"));
    bbOK->SetParent(paBottom);
    bbOK->SetBounds(paBottom->Width() - 168, 4, 80, 25);
    bbOK->SetAnchors(topRight);

    lbFields = new TPzXCheckListBox(this);
    lbFields->SetName(QStringLiteral("lbFields"));
    lbFields->SetParent(this);
    lbFields->SetAlign(TAlign::alClient);
    FDragFilter = new TPzXListDrag([this](TCustomListBox*, TCustomListBox*, int x, int y) { DropAt(x, y); });
    FDragFilter->Attach(lbFields);

    ReadState(QStringLiteral("TfmPzXLayoutCampi"));

    // Creation: the bottom buttons on their actions.
    bbOK->SetAction(acOK);
    bbCancel->SetAction(acCancel);
}

TfmPzXLayoutCampi::~TfmPzXLayoutCampi()
{
    // The list's widget may outlive this level while the form is freed.
    FDragFilter->Detach();
    delete FDragFilter;
}

void TfmPzXLayoutCampi::FillFieldsList()
{
    // BeginUpdate must be paired with EndUpdate on the failing path too, or the list would stay
    // locked; hence the catch that rethrows. Without a data set the list ends up empty.
    lbFields->Items()->BeginUpdate();
    try {
        lbFields->Items()->Clear();
        if (FDataSet)
            for (TField* field : FDataSet->Fields())
                if (!IsExcludedFieldName(field->FieldName(), FExcludedFields))
                    lbFields->Items()->Add(field->FieldName());
    } catch (...) {
        lbFields->Items()->EndUpdate();
        throw;
    }
    lbFields->Items()->EndUpdate();
    for (int i = 0; i < lbFields->Count(); ++i)
        lbFields->SetChecked(i, true);
}

// Swaps two rows, both of which must be valid indexes. The marks are read before the exchange and
// written crosswise after it, so the result does not depend on whether Exchange carries them
// along: a checked row 1 and an unchecked row 2 become an unchecked row 1 and a checked row 2.
void TfmPzXLayoutCampi::ExchangeItems(int from, int to)
{
    const bool fromChecked = lbFields->Checked(from);
    const bool toChecked = lbFields->Checked(to);
    lbFields->Items()->Exchange(from, to);
    lbFields->SetChecked(from, toChecked);
    lbFields->SetChecked(to, fromChecked);
    lbFields->SetItemIndex(to);
}

void TfmPzXLayoutCampi::MoveSelected(int delta)
{
    const int index = lbFields->ItemIndex();
    const int target = index + delta;
    // The test of index is needed beside that of target: with nothing selected and a delta of 1
    // the target would be 0, which looks valid.
    if (index < 0 || target < 0 || target >= lbFields->Count())
        return;
    ExchangeItems(index, target);
}

// A drop swaps two items and does not insert: dragging row 0 onto row 3 puts the old row 3 at the
// top and leaves rows 1 and 2 where they are.
void TfmPzXLayoutCampi::DropAt(int x, int y)
{
    const int selected = lbFields->ItemIndex();
    if (selected < 0 || lbFields->Count() == 0)
        return;
    int target = lbFields->ItemAtPos(x, y);
    if (target < 0) {
        // Only a point below the items means the last one.
        const QRect last = lbFields->ItemRect(lbFields->Count() - 1);
        if (y < last.bottom())
            return;
        target = lbFields->Count() - 1;
    }
    if (target != selected)
        ExchangeItems(selected, target);
}

void TfmPzXLayoutCampi::ApplyFieldsLayout()
{
    if (FDataSet) {
        TFields& fields = FDataSet->Fields();
        // The order is set for the unchecked fields as well, and removal waits for a second pass,
        // because removing a field here would shift the positions that the index i stands for.
        // Excluded fields are not in the list and end up behind the listed ones.
        for (int i = 0; i < lbFields->Count(); ++i)
            if (TField* field = fields.FindField(lbFields->Items()->Strings(i)))
                field->SetIndex(i);
        for (int i = 0; i < lbFields->Count(); ++i)
            if (!lbFields->Checked(i))
                if (TField* field = fields.FindField(lbFields->Items()->Strings(i)))
                    fields.Remove(field);
    }
    SetModalResult(mrOk);
}

bool EditFieldsLayout(TDataSet* dataSet, int x, int y, const QString& excludedFields)
{
    std::unique_ptr<TfmPzXLayoutCampi> form(new TfmPzXLayoutCampi(nullptr));
    // The form is made with plain new, so this step is called by hand, before the form is filled
    // and shown.
    form->AfterConstruction();
    form->SetDataSet(dataSet);
    form->SetExcludedFields(excludedFields);
    // The designed position keeps the form where SetBounds puts it, rather than centring it.
    form->SetPosition(TPosition::poDesigned);
    form->SetBounds(x, y, form->Width(), form->Height());
    // Needs the data set and the excluded names set above; it reads both.
    form->FillFieldsList();
    return form->ShowModal() == mrOk;
}
