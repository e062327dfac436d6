/*
 * Lets the user choose which fields of a table make up an index, and in which order, by moving
 * names between two lists. SelectIndexFields is the way in: it fills the form's public inputs,
 * runs the form modally, then reads ResultMode and the used list. FormShow turns those inputs into
 * the two lists, so they must be set before ShowModal. Buttons, double clicks and drops from one
 * list to the other end in MoveSelected, while a drop inside the used list goes to ReorderUsed.
 * The order of the used list is the order returned.
 */
#include "FDefIndiceNv.h"

#include "DictModel.h"
#include "PzXCtrls.h"
#include "PzXListDrag.h"

#include "ActnList.h"
#include "PersaConnector.h"
#include "PersaObject.h"
#include "PersaQuery.h"
#include "Reflection.h"
#include "StdCtrls.h"
#include "StringList.h"
#include "Strings.h"

#include <QListWidget>
#include <memory>

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmDefIndice, TfmTrxBase)

namespace {

// The action is owned by the list's owner, here the form, and so is freed with it.
TAction* MakeAction(TActionList* list, const char* name, const char* caption, const char* hint)
{
    auto* action = new TAction(list->Owner());
    action->SetName(QString::fromLatin1(name));
    action->SetCaption(QString::fromUtf8(caption));
    action->SetHint(QString::fromUtf8(hint));
    action->SetActionList(list);
    return action;
}

TListBox* MakeList(TfmDefIndice* form, const char* name, int left)
{
    auto* list = new TListBox(form);
    list->SetName(QString::fromLatin1(name));
    list->SetParent(form);
    list->SetBounds(left, 28, 177, 253);
    list->SetMultiSelect(true);
    return list;
}

// Takes its left edge and width from the list, so the list must already have its bounds.
TLabel* MakeCaption(TfmDefIndice* form, const char* name, const char* caption, TListBox* list)
{
    auto* label = new TLabel(form);
    label->SetName(QString::fromLatin1(name));
    label->SetParent(form);
    label->SetBounds(list->Left(), 8, list->Width(), 15);
    label->SetCaption(QString::fromUtf8(caption));
    label->SetFocusControl(list);
    return label;
}

// Sets no caption or click handler of its own: the attached action supplies both, along with the
// hint and the enabled state.
TPzXButton* MakeButton(TfmDefIndice* form, const char* name, TAction* action, int left, int top)
{
    auto* button = new TPzXButton(form);
    button->SetName(QString::fromLatin1(name));
    button->SetParent(form);
    button->SetBounds(left, top, 90, 25);
    button->SetAction(action);
    button->SetShowHint(true);
    return button;
}

// The class name of the table with that physical name; empty when none.
QString ClassNameOfTable(TPersaConnector* connector, const QString& tableName)
{
    if (!connector)
        return QString();
    std::unique_ptr<TPersaQuery> query(connector->CreateQuery());
    query->SetCommand(QStringLiteral("SELECT * FROM TDictTable"));
    query->Open();
    // Goes through the dictionary tables one by one, ignoring case, and stops at the first match.
    for (int i = 0; i < query->ObjectCount(); ++i)
        if (auto* table = dynamic_cast<TDictTable*>(query->Objects(i)); table && SameText(table->TabPhName(), tableName))
            return table->TabLgName();
    return QString();
}

} // namespace

TfmDefIndice::TfmDefIndice(TComponent* owner) : TfmTrxBase(owner)
{
    SetName(QStringLiteral("fmDefIndice"));
    SetCaption(QStringLiteral("Definizione campi dell'indice"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    Font()->SetName(QStringLiteral("Segoe UI"));
    SetClientWidth(480);
    SetClientHeight(330);

    alDefIndice = new TActionList(this);
    alDefIndice->SetName(QStringLiteral("alDefIndice"));
    AddField = MakeAction(alDefIndice, "AddField", "Aggiungi", "Aggiunge il campo all'indice");
    RemoveField = MakeAction(alDefIndice, "RemoveField", "Rimuovi", "Rimuove il campo dall'indice");
    PzModalResultOK = MakeAction(alDefIndice, "PzModalResultOK", "OK", "Conferma e esci");
    PzModalResultCancel = MakeAction(alDefIndice, "PzModalResultCancel", "Annulla", "Abbandona e esci");
    AddField->OnExecute = [this](TObject* s) { AddFieldExecute(s); };
    AddField->OnUpdate = [this](TObject* s) { AddFieldUpdate(s); };
    RemoveField->OnExecute = [this](TObject* s) { RemoveFieldExecute(s); };
    RemoveField->OnUpdate = [this](TObject* s) { RemoveFieldUpdate(s); };
    PzModalResultOK->OnExecute = [this](TObject*) {
        // Set before Close, because SelectIndexFields judges the outcome by ResultMode and not by
        // what ShowModal returns. Closing the window without either action leaves 0, which counts
        // as a cancel.
        ResultMode = mrOk;
        Close();
    };
    PzModalResultCancel->OnExecute = [this](TObject*) {
        ResultMode = mrCancel;
        Close();
    };

    // The lists are 177 wide: the left one spans 8 to 185, the buttons 195 to 285 and the right
    // one 295 to 472, inside a client width of 480.
    lbCampidis = MakeList(this, "lbCampidis", 8);
    lbCampidisCaption = MakeCaption(this, "lbCampidisCaption", "Campi disponibili: ", lbCampidis);
    lbCampiUtil = MakeList(this, "lbCampiUtil", 295);
    lbCampiUtilCaption = MakeCaption(this, "lbCampiUtilCaption", "Campi utilizzati:", lbCampiUtil);
    bbInserisci = MakeButton(this, "bbInserisci", AddField, 195, 100);
    bbElimina = MakeButton(this, "bbElimina", RemoveField, 195, 140);
    bbOk = MakeButton(this, "bbOk", PzModalResultOK, 290, 295);
    bbOk->SetDefault(true);
    bbAnnulla = MakeButton(this, "bbAnnulla", PzModalResultCancel, 384, 295);
    bbAnnulla->SetCancel(true);

    lbCampidis->OnClick = [this](TObject* s) { ListClick(s); };
    lbCampiUtil->OnClick = [this](TObject* s) { ListClick(s); };
    lbCampidis->OnDblClick = [this](TObject* s) { AddFieldExecute(s); };
    lbCampiUtil->OnDblClick = [this](TObject* s) { RemoveFieldExecute(s); };

    // Both lists drag their items (automatic drag).
    FDrag = new TPzXListDrag(
        [this](TCustomListBox* target, TCustomListBox* source, int x, int y) { ListDragDrop(target, source, x, y); });
    FDrag->Attach(lbCampidis);
    FDrag->Attach(lbCampiUtil);

    OnShow = [this](TObject* s) { FormShow(s); };
    ReadState(QStringLiteral("fmDefIndice"));
}

TfmDefIndice::~TfmDefIndice()
{
    // The lists' widgets may outlive this level while the form is freed.
    FDrag->Detach();
    // The drag helper is created without an owner, so the form has to delete it itself.
    delete FDrag;
}

void TfmDefIndice::FormShow(TObject*)
{
    SetCaption(QStringLiteral("Tabella: ") + NomeTabella);
    lbCampidis->Clear();
    lbCampiUtil->Clear();
    // Splitting "A;B;" gives "A", "B" and an empty last entry, and an empty text gives a single
    // empty entry. Skipping an empty last entry yields two rows in the first case and none in the
    // second.
    const QStringList used = CampiSelezionati.split(u';');
    for (int i = 0; i < used.size(); ++i)
        if (!(i == used.size() - 1 && used[i].isEmpty()))
            lbCampiUtil->Items()->Add(used[i]);
    // Without a connector or a class name, or when the class is not found below, the used fields
    // stay listed and only the available list is empty.
    if (!DictConnector || NomeClasse.isEmpty())
        return;
    TPersaObjectPtr<TDictTable> table(TDictTable::Retrieve(NomeClasse, false, false, DictConnector));
    if (!table)
        return;
    // Runs after the used list is filled, because a field already found there is not offered a
    // second time.
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        const QString name = table->GetDictFields(i)->FldPhName();
        if (lbCampiUtil->Items()->IndexOf(name) < 0)
            lbCampidis->Items()->Add(name);
    }
}

// Appends the selected items to the end of the other list in their present order, then removes
// them from the source. The indexes are collected first, so changing the lists cannot disturb the
// scan.
void TfmDefIndice::MoveSelected(TCustomListBox* from, TCustomListBox* to)
{
    std::vector<int> selected;
    for (int i = 0; i < from->Count(); ++i)
        if (from->Selected(i))
            selected.push_back(i);
    for (int i : selected)
        to->Items()->Add(from->Items()->Get(i));
    // Deletes from the highest index down, so the remaining indexes stay valid. With 1 and 3
    // selected, deleting 1 first would shift the item at 3 to 2, and the next delete would hit the
    // wrong one.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        from->Items()->Delete(*it);
}

void TfmDefIndice::AddFieldExecute(TObject*)
{
    MoveSelected(lbCampidis, lbCampiUtil);
}

void TfmDefIndice::RemoveFieldExecute(TObject*)
{
    MoveSelected(lbCampiUtil, lbCampidis);
}

// Keeps the action, and with it the button, disabled while nothing is selected in the available
// list; RemoveFieldUpdate does the same for the used list.
void TfmDefIndice::AddFieldUpdate(TObject*)
{
    AddField->SetEnabled(lbCampidis->Count() > 0 && lbCampidis->SelCount() > 0);
}

void TfmDefIndice::RemoveFieldUpdate(TObject*)
{
    RemoveField->SetEnabled(lbCampiUtil->Count() > 0 && lbCampiUtil->SelCount() > 0);
}

// Clears the selection in the list that was not clicked, so after a click only one of the two
// lists holds a selection and only the matching move is enabled.
void TfmDefIndice::ListClick(TObject* sender)
{
    TCustomListBox* other = sender == lbCampidis ? lbCampiUtil : lbCampidis;
    for (int i = 0; i < other->Count(); ++i)
        other->SetSelected(i, false);
}

void TfmDefIndice::ListDragDrop(TObject* target, TObject* source, int x, int y)
{
    if (target == lbCampiUtil && source == lbCampidis) {
        AddFieldExecute(target);
    } else if (target == lbCampidis) {
        RemoveFieldExecute(target);
    } else if (target == lbCampiUtil && source == lbCampiUtil) {
        // A drop below the last row hits no item, so the target becomes the item count, meaning
        // the end of the list.
        const QModelIndex index = lbCampiUtil->ListWidget()->indexAt(QPoint(x, y));
        ReorderUsed(index.isValid() ? index.row() : lbCampiUtil->Count());
    }
}

// Every selected item, from the top, is taken out and put at the target
// index; the scan starts again from the top after each move, the moved item
// no longer selected.
void TfmDefIndice::ReorderUsed(int target)
{
    TStrings* items = lbCampiUtil->Items();
    // The selection is copied into flags that are erased and inserted in step with the items, so
    // flag k always describes item k whatever the list box does to its own selection during the
    // moves.
    std::vector<bool> selected(size_t(items->Count()));
    for (int i = 0; i < items->Count(); ++i)
        selected[size_t(i)] = lbCampiUtil->Selected(i);
    int i = 0;
    while (i < items->Count()) {
        if (!selected[size_t(i)]) {
            ++i;
            continue;
        }
        // Never past the last position, which is where an item lands once it has been taken out.
        // With four items and a drop below them, target 4 becomes 3.
        const int to = std::min(target, items->Count() - 1);
        const QString text = items->Get(i);
        items->Delete(i);
        selected.erase(selected.begin() + i);
        items->Insert(to, text);
        selected.insert(selected.begin() + to, false);
        // Each move clears one flag, so the loop ends in spite of the restart. With A, B, C, D,
        // where A and B are selected and dropped on index 2, the list goes to B, C, A, D and then
        // to C, A, B, D.
        i = 0;
    }
    // The moved items had their flags cleared, so they end up unselected.
    for (int k = 0; k < items->Count(); ++k)
        lbCampiUtil->SetSelected(k, selected[size_t(k)]);
}

// An empty used list gives an empty string, and no separator follows the last name.
QString TfmDefIndice::UsedFields() const
{
    QStringList names;
    for (int i = 0; i < lbCampiUtil->Count(); ++i)
        names << lbCampiUtil->Items()->Get(i);
    return names.join(u';');
}

bool SelectIndexFields(TPersaConnector* connector, const QString& tableName, const QString& className,
                       const QString& fields, QString& newFields)
{
    // Emptied before `fields` is read, so the caller must not pass the same string for both. After
    // a cancel it stays empty and does not fall back to the old fields.
    newFields.clear();
    std::unique_ptr<TfmDefIndice> form(NewForm<TfmDefIndice>(nullptr));
    form->NomeTabella = tableName;
    // If the lookup finds no table the class name stays empty, and FormShow then offers no
    // available fields.
    form->NomeClasse = className.isEmpty() ? ClassNameOfTable(connector, tableName) : className;
    form->CampiSelezionati = fields;
    form->DictConnector = connector;
    form->ShowModal();
    if (form->ResultMode != mrOk)
        return false;
    newFields = form->UsedFields();
    return true;
}
