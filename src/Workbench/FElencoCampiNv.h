#pragma once

#include "fmTrxBase.h"

#include "FieldTypes.h"
#include "Set.h"

class TDataSource;
class TPersaConnector;
class TPzPersaExposer;
class TPzXButton;
class TPzXDbGrid;
class TPzXDBButtonEdit;
class TPzXEdit;
class TPzXPanel;

// The field types a pick may end on.
using TElencoCampiSelezionabili = TSet<TFieldType>;

// Picks a field of one dictionary class.
class TfmElencoCampi : public TfmTrxBase
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmElencoCampi(TComponent* owner);

    TPzXPanel* paRicerca = nullptr;
    TPzXEdit* edRicNome = nullptr;
    TPzXEdit* edRicDesc = nullptr;
    TPzXDbGrid* dgElenco = nullptr;
    TPzXButton* bbOk = nullptr;
    TPzXButton* bbAnnulla = nullptr;
    TPzPersaExposer* tbFields = nullptr;
    TDataSource* dsFields = nullptr;

    QString SourceTableName;
    TElencoCampiSelezionabili CampiSelezionabili;
    TPersaConnector* DictConnector = nullptr;

    // The current field's type is one of CampiSelezionabili.
    bool CurrentSelectable() const;
    void edRicercaChange(TObject* sender);
    void FormShow(TObject* sender);
};

// The picker over the fields of the dictionary class `className`; on OK
// true and the chosen field's physical name.
bool SelectField(TPersaConnector* connector, const QString& className, const QString& search, QString& fieldName,
                 const TElencoCampiSelezionabili& selectable);
// The same for a data-aware button edit, searching with its text; on OK a
// browsing data set goes into edit state and the edit shows the name.
void SelectFieldIntoEdit(TPersaConnector* connector, const QString& className, TPzXDBButtonEdit* edit,
                         const TElencoCampiSelezionabili& selectable);
