#pragma once

#include "fmTrxBase.h"

#include <QString>

class TDataSource;
class TPzPersaSelector;
class TPzXButton;
class TPzXDbGrid;
class TPzXDBButtonEdit;
class TPzXEdit;
class TPzXPanel;

// Picks a table of the dictionary by class name, table name or description.
class TfmElencoTabelle : public TfmTrxBase
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmElencoTabelle(TComponent* owner);

    TPzXPanel* paRicerca = nullptr;
    TPzXEdit* edRicNomeClasse = nullptr;
    TPzXEdit* edRicNomeTabella = nullptr;
    TPzXEdit* edRicDesc = nullptr;
    TPzXDbGrid* dgElenco = nullptr;
    TPzXButton* bbOk = nullptr;
    TPzXButton* bbAnnulla = nullptr;
    TPzPersaSelector* tbTables = nullptr;
    TDataSource* dsTables = nullptr;

    void edRicercaChange(TObject* sender);
    void FormShow(TObject* sender);
};

// The picker with `search` as the table-name search; on OK true and the
// chosen table's physical name.
bool SelectTablePhysicalName(const QString& search, QString& physicalName);
// The same with `search` as the class-name search, giving the class name.
bool SelectTableClassName(const QString& search, QString& className);
// For a data-aware button edit: the picker searches with the edit's text;
// on OK a browsing data set goes into edit state and the edit's text
// becomes the chosen physical table name (or class name).
void SelectTableIntoEdit(TPzXDBButtonEdit* edit);
// `excludedClass` (a class choosing its parent) is not offered.
void SelectClassIntoEdit(TPzXDBButtonEdit* edit, const QString& excludedClass = QString());
