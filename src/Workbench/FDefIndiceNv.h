#pragma once

#include "fmTrxBase.h"

#include <QString>

class TAction;
class TActionList;
class TCustomListBox;
class TLabel;
class TListBox;
class TPersaConnector;
class TPzXButton;
class TPzXListDrag;

// The fields of an index or a relation: the table's fields on the left,
// the used ones, in their order, on the right.
class TfmDefIndice : public TfmTrxBase
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmDefIndice(TComponent* owner);
    ~TfmDefIndice() override;

    QString NomeTabella;
    QString NomeClasse;
    QString CampiSelezionati;
    TPersaConnector* DictConnector = nullptr;
    // mrOk or mrCancel once a button closed the dialog; 0 otherwise.
    int ResultMode = 0;

    TLabel* lbCampidisCaption = nullptr;
    TListBox* lbCampidis = nullptr;
    TLabel* lbCampiUtilCaption = nullptr;
    TListBox* lbCampiUtil = nullptr;
    TPzXButton* bbInserisci = nullptr;
    TPzXButton* bbElimina = nullptr;
    TPzXButton* bbOk = nullptr;
    TPzXButton* bbAnnulla = nullptr;
    TActionList* alDefIndice = nullptr;
    TAction* AddField = nullptr;
    TAction* RemoveField = nullptr;
    TAction* PzModalResultOK = nullptr;
    TAction* PzModalResultCancel = nullptr;

    void FormShow(TObject* sender);
    void AddFieldExecute(TObject* sender);
    void RemoveFieldExecute(TObject* sender);
    void AddFieldUpdate(TObject* sender);
    void RemoveFieldUpdate(TObject* sender);
    void ListClick(TObject* sender);
    // A drop of `source`'s items on `target` at the list's client point
    // (x, y): moved between the lists, or reordered inside the used list.
    void ListDragDrop(TObject* target, TObject* source, int x, int y);
    // The used fields joined with ";".
    QString UsedFields() const;

private:
    TPzXListDrag* FDrag = nullptr;
    static void MoveSelected(TCustomListBox* from, TCustomListBox* to);
    void ReorderUsed(int target);
};

// The dialog for the table `tableName` (physical name) with the used fields
// `fields` (";"-separated). An empty `className` is looked up by the table's
// physical name. True on OK, with `newFields` the used fields joined with
// ";"; `newFields` is emptied first.
bool SelectIndexFields(TPersaConnector* connector, const QString& tableName, const QString& className,
                       const QString& fields, QString& newFields);
