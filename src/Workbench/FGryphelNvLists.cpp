// The main window's field lists of indexes and relations, the class import
// and the Excel export of the tables, the repair of a module's member list
// and the update of the tables' record types.

#include "FGryphelNv.h"
#include "FGryphelNvData.h"

#include "FDefIndiceNv.h"
#include "FElencoModelliNv.h"

#include "DTavorin.h"
#include "DictModel.h"
#include "GryGlobal.h"

#include "PzCommonMessages.h"
#include "PzExportExcel.h"
#include "PzMultiLanguage.h"
#include "PzPersaPresentation.h"
#include "PzPersaXML.h"
#include "PzXCtrls.h"
#include "PzXMessage.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "StdActns.h"
#include "StdCtrls.h"

#include "DataSet.h"
#include "Fields.h"
#include "FileUtils.h"
#include "Format.h"
#include "StringList.h"

#include <QFileInfo>

using namespace GryGlobal;
using GryphelNvData::FieldText;
using GryphelNvData::IsEditing;

namespace {

// The component is created by the caller with the form as owner; here it gets its name and its
// parent, and the same typed pointer comes back, so that creation and assignment to a member fit
// in one expression.
template <class T>
T* NamedChild(T* component, const char* name, TWinControl* parent)
{
    component->SetName(QString::fromLatin1(name));
    component->SetParent(parent);
    return component;
}

// The file-dialog extension: the dialog appends it after a dot, so a
// pattern such as "*.xml" is taken as its bare extension.
QString BareExtension(const QString& pattern)
{
    // One star and then one dot are removed from the front: "*.xml" becomes ".xml" and then "xml",
    // ".xlsx" becomes "xlsx", and "xml" stays as it is. Later dots stay, so "*.tar.gz" gives
    // "tar.gz".
    QString ext = pattern;
    if (ext.startsWith(QLatin1String("*")))
        ext.remove(0, 1);
    if (ext.startsWith(QLatin1String(".")))
        ext.remove(0, 1);
    return ext;
}

// The names of a class file that reach SQL statements and file names: the
// class name, and the physical names of the table, its fields, indexes,
// relations and triggers with their field lists. A file read from outside
// bypasses the checks made when a name is typed in, so they are made here.
void CheckImportedNames(TDictTable* table)
{
    // The first invalid name raises an error that quotes it, and the names after it are not looked
    // at.
    auto check = [](const QString& name) {
        if (!IsValidObjectName(name))
            RaiseDictionaryErrorFmt(ERR_NOME_NON_VALIDO(), {name});
    };
    // Field lists are separated by semicolons. Empty parts are skipped and blanks around a name
    // are trimmed, so "CODE; NAME;" checks "CODE" and "NAME", and an empty list passes.
    auto checkList = [&](const QString& names) {
        for (const QString& name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            check(name.trimmed());
    };
    const QString className = table->TabLgName();
    // The class name goes through two tests: the general one for object names, then the one for
    // class names.
    check(className);
    CheckClassName(className);
    check(table->TabPhName());
    // Entries for which the getter returns null are skipped, here and in the loops below.
    for (int i = 0; i < table->DictFieldCount(); ++i)
        if (TDictField* field = table->GetDictFields(i))
            check(field->FldPhName());
    for (int i = 0; i < table->DictIndexeCount(); ++i)
        if (TDictIndex* index = table->GetDictIndexes(i)) {
            check(index->KeyLgName());
            checkList(index->KeyFlds());
        }
    for (int i = 0; i < table->DictRelationCount(); ++i)
        if (TDictRelation* relation = table->GetDictRelations(i)) {
            // A relation brings names from both sides: its own name, the table it looks up, and
            // the field lists of the source and of the lookup table.
            check(relation->RelName());
            check(relation->RelLookTab());
            checkList(relation->RelLgTFlds());
            checkList(relation->RelLkTFlds());
        }
    for (int i = 0; i < table->DictTriggerCount(); ++i)
        if (TDictTrigger* trigger = table->GetDictTriggers(i))
            check(trigger->TrgName());
}

} // namespace

// ---- Building -------------------------------------------------------------------

void TfmGryphelNv::BuildFieldLists()
{
    // Indexes: the button above the list of the index's fields.
    auto* indexEditors = dynamic_cast<TWinControl*>(FindComponent(QStringLiteral("paIndexEditors")));
    // The form owns the panel, which is what lets it be found by name; the editors' panel is its
    // parent and decides where it shows.
    auto* paDefIndice = NamedChild(new TPanel(this), "paDefIndice", indexEditors);
    paDefIndice->SetAlign(TAlign::alRight);
    paDefIndice->SetWidth(220);
    paDefIndice->SetCaption(QString());
    bbDefinisci = NamedChild(new TPzXButton(this), "bbDefinisci", paDefIndice);
    bbDefinisci->SetAlign(TAlign::alTop);
    // The button has no click handler of its own: the action supplies it, and WireFieldLists gives
    // the action its method and its enabling condition.
    bbDefinisci->SetAction(ActionByName(QStringLiteral("Defindice")));
    lbDefIndice = NamedChild(new TPzXListBox(this), "lbDefIndice", paDefIndice);
    lbDefIndice->SetAlign(TAlign::alClient);
    // The list shows a copy of the field's text and is not an editor, so the Tab key passes over
    // it.
    lbDefIndice->SetTabStop(false);

    // Relations: two half-width panels, the source fields on the left, the
    // lookup or master table and its fields on the right.
    auto* relationEditors = dynamic_cast<TWinControl*>(FindComponent(QStringLiteral("paRelationsEditors")));
    paDescRelazione = NamedChild(new TPanel(this), "paDescRelazione", relationEditors);
    paDescRelazione->SetAlign(TAlign::alBottom);
    paDescRelazione->SetHeight(170);
    paDescRelazione->SetCaption(QString());
    paRellgtFlds = NamedChild(new TPanel(this), "paRellgtFlds", paDescRelazione);
    paRellgtFlds->SetAlign(TAlign::alLeft);
    paRellgtFlds->SetCaption(QString());
    paRellktFlds = NamedChild(new TPanel(this), "paRellktFlds", paDescRelazione);
    // The right panel takes whatever width the left one leaves, so setting the width of the left
    // panel is enough to divide the row.
    paRellktFlds->SetAlign(TAlign::alClient);
    paRellktFlds->SetCaption(QString());
    // Builds one side of the relation panel. The button and the list are passed by reference
    // because the form's members must receive the new controls; the editor already exists and is
    // found by its name.
    auto fill = [this](TPanel* panel, TPzXButton*& button, const char* buttonName, const char* action,
                       const char* editor, TPzXListBox*& list, const char* listName) {
        button = NamedChild(new TPzXButton(this), buttonName, panel);
        button->SetAlign(TAlign::alTop);
        button->SetAction(ActionByName(QString::fromLatin1(action)));
        // The editor and its label move into the panel, under the button.
        const QString name = QString::fromLatin1(editor);
        if (auto* label = dynamic_cast<TLabel*>(FindComponent(QStringLiteral("lb") + name))) {
            label->SetParent(panel);
            label->SetAlign(TAlign::alTop);
            // Controls aligned to the top are stacked in the order of their Top values. One pixel
            // below the button puts the label second.
            label->SetTop(button->Top() + button->Height() + 1);
        }
        if (TControl* edit = EditorByName(name)) {
            edit->SetParent(panel);
            edit->SetAlign(TAlign::alTop);
            // The panel's full height lies below the button and the label, so the editor becomes
            // the last of the three in the stack.
            edit->SetTop(panel->Height());
        }
        list = NamedChild(new TPzXListBox(this), listName, panel);
        // Aligned last, the list takes the space that remains under the editor.
        list->SetAlign(TAlign::alClient);
        list->SetTabStop(false);
    };
    // The note takes the place the description leaves, beside the flags.
    TControl* description = EditorByName(QStringLiteral("deRelDesc"));
    TControl* note = EditorByName(QStringLiteral("meRelNote"));
    auto* descriptionLabel = dynamic_cast<TControl*>(FindComponent(QStringLiteral("lbdeRelDesc")));
    auto* noteLabel = dynamic_cast<TControl*>(FindComponent(QStringLiteral("lbmeRelNote")));
    // This has to come before the calls of fill: they move deRelDesc into another panel, after
    // which its position no longer tells where the free place is. The note keeps its own width and
    // height.
    if (description && note && descriptionLabel && noteLabel) {
        note->SetBounds(description->Left(), description->Top(), note->Width(), note->Height());
        noteLabel->SetBounds(descriptionLabel->Left(), descriptionLabel->Top(), noteLabel->Width(),
                             noteLabel->Height());
    }
    // deRelDesc goes to the source side and deRelMasterTable to the lookup side, each between its
    // button and its list.
    fill(paRellgtFlds, btRellgtFlds, "btRellgtFlds", "DefCampiSorgenti", "deRelDesc", lbRellgtFlds, "lbRellgtFlds");
    fill(paRellktFlds, btRellktFlds, "btRellktFlds", "DefCampiLookup", "deRelMasterTable", lbRellktFlds,
         "lbRellktFlds");
    // Half the width less two pixels: a panel 600 wide gives the left side 298, and the right side
    // fills the rest.
    paDescRelazione->OnResize = [this](TObject*) { paRellgtFlds->SetWidth(paDescRelazione->Width() / 2 - 2); };
    FResizeWatched.push_back(paDescRelazione);
    // The handler above runs at a later resize, so the first width is set by hand with the same
    // formula.
    paRellgtFlds->SetWidth(paDescRelazione->Width() / 2 - 2);
}

// ---- Wiring -----------------------------------------------------------------------

void TfmGryphelNv::WireFieldLists()
{
    TdmTavorin* dm = dmTavorin;
    // Ties an action to a method and to a condition. The condition is evaluated at each update of
    // the action, so the buttons follow the state of the record without being told.
    auto on = [this](const char* name, std::function<void()> run, std::function<bool()> enabled) {
        TCustomAction* action = ActionByName(QString::fromLatin1(name));
        action->OnExecute = [run = std::move(run)](TObject*) { run(); };
        action->OnUpdate = [action, enabled = std::move(enabled)](TObject*) { action->SetEnabled(enabled()); };
    };
    // The three actions need a record being edited because they write into its fields. The methods
    // repeat the test, so a call that does not come through the action does nothing either.
    on("Defindice", [this] { DefineIndexFields(); }, [dm] { return IsEditing(dm->tbIndex); });
    on("DefCampiSorgenti", [this] { DefineSourceFields(); }, [dm] { return IsEditing(dm->tbRelations); });
    // The lookup fields are chosen among those of the table named in RelLookTab, so without that
    // name there is nothing to offer.
    on("DefCampiLookup", [this] { DefineLookupFields(); },
       [dm] { return IsEditing(dm->tbRelations) && !FieldText(dm->tbRelations, "RelLookTab").isEmpty(); });
    // A cancel puts the old values back in the record, but the list boxes hold copied text and
    // must be filled again. UnwireFieldLists removes both handlers.
    dm->tbIndex->AfterCancel = [this](TDataSet* d) { DataSetAfterCancel(d); };
    dm->tbRelations->AfterCancel = [this](TDataSet* d) { DataSetAfterCancel(d); };

    if (auto* import = dynamic_cast<TFileOpen*>(ActionByName(QStringLiteral("acImportClass")))) {
        import->BeforeExecute = [import](TObject*) {
            TOpenDialog* dialog = import->Dialog();
            dialog->Filter = PzCommonMessages::XML_FILTER();
            dialog->DefaultExt = BareExtension(QStringLiteral("*.xml"));
            dialog->Options.Include(TOpenOption::ofAllowMultiSelect);
            // Emptied before each run, so that the files chosen last time are not imported again.
            dialog->Files()->Clear();
        };
        import->OnAccept = [this, import](TObject*) {
            QStringList files;
            TStrings* chosen = import->Dialog()->Files();
            for (int i = 0; i < chosen->Count(); ++i)
                files << chosen->Strings(i);
            // When the dialog leaves its list of files empty, the single file name is taken
            // instead.
            if (files.isEmpty() && !import->Dialog()->FileName.isEmpty())
                files << import->Dialog()->FileName;
            if (files.isEmpty())
                return;
            // The current module is the starting value of the choice. A refusal ends the import
            // before any file is read.
            QString module = FieldText(dmTavorin->tbModels, "ModName");
            if (!SelectModule(module))
                return;
            ImportClassFiles(files, module);
        };
        // Enabled while connected, with its accept handler (ActionsUpdate).
        import->OnUpdate = [import](TObject*) {
            import->SetEnabled(dmTavorin && dmTavorin->Connected() && import->OnAccept != nullptr);
        };
    }
    if (auto* exportExcel = dynamic_cast<TFileSaveAs*>(ActionByName(QStringLiteral("acExportExcel")))) {
        exportExcel->SetHint(QStringLiteral("Esporta in Excel via ADO"));
        // The folder, the proposed name and the filter are set again each time the action starts,
        // so a name chosen earlier does not come back.
        exportExcel->BeforeExecute = [this, exportExcel](TObject*) {
            TSaveDialog* dialog = exportExcel->Dialog();
            dialog->InitialDir = DictionaryDir();
            dialog->FileName = QStringLiteral("TavorinClasses.xlsx");
            dialog->DefaultExt = BareExtension(QStringLiteral("*.xlsx"));
            dialog->Filter = QStringLiteral("Excel File (*.xlsx)|*.xlsx");
        };
        exportExcel->OnAccept = [this, exportExcel](TObject*) { ExportTablesToExcel(exportExcel->Dialog()->FileName); };
    }
    // These two controls call their methods directly, with no action to disable them; the methods
    // therefore test for themselves whether they can run.
    btRiparaModulo->OnClick = [this](TObject*) { RepairModule(); };
    miAggiornaRecordType->OnClick = [this](TObject*) { UpdateRecordTypes(); };
}

void TfmGryphelNv::UnwireFieldLists()
{
    // The handlers hold a pointer to this window while the datasets belong to the data module:
    // left in place, a cancel after the window is gone would call into it. With no data module
    // there is nothing to detach.
    if (TdmTavorin* dm = dmTavorin) {
        dm->tbIndex->AfterCancel = nullptr;
        dm->tbRelations->AfterCancel = nullptr;
    }
}

// ---- Field lists ------------------------------------------------------------------

void TfmGryphelNv::AggiornaListBoxes(TDataSet* dataSet)
{
    TdmTavorin* dm = dmTavorin;
    if (!dm)
        return;
    // A new table brings its own details, which need not scroll (an empty
    // one does not): both lists follow it.
    if (dataSet == dm->tbTables) {
        // The recursion is one level deep: the calls for indexes and relations fill their lists
        // and go no further. A dataset other than these three changes nothing.
        AggiornaListBoxes(dm->tbIndex);
        AggiornaListBoxes(dm->tbRelations);
    } else if (dataSet == dm->tbIndex)
        lbDefIndice->SetTextDelimited(FieldText(dm->tbIndex, "KeyFlds"));
    else if (dataSet == dm->tbRelations) {
        lbRellgtFlds->SetTextDelimited(FieldText(dm->tbRelations, "RelLgTFlds"));
        lbRellktFlds->SetTextDelimited(FieldText(dm->tbRelations, "RelLkTFlds"));
    }
}

// The dataset already holds its restored values at this point, so filling the lists from it drops
// the fields chosen during the cancelled edit.
void TfmGryphelNv::DataSetAfterCancel(TDataSet* dataSet)
{
    AggiornaListBoxes(dataSet);
}

// The chosen fields go into the record but are not posted here: the user still saves or cancels
// the index as a whole, and a cancel brings the old list back through DataSetAfterCancel.
void TfmGryphelNv::DefineIndexFields()
{
    TdmTavorin* dm = dmTavorin;
    if (!IsEditing(dm->tbIndex))
        return;
    QString fields;
    // The dialog starts from the fields the index has now. If it is refused, the record and the
    // list stay as they were.
    if (!SelectIndexFields(dm->icDictXML, FieldText(dm->tbTables, "TabPhName"), FieldText(dm->tbTables, "TabLgName"),
                           FieldText(dm->tbIndex, "KeyFlds"), fields))
        return;
    // The field is set first because AggiornaListBoxes reads the dataset, not the text chosen
    // here.
    dm->tbIndex->FieldByName(QStringLiteral("KeyFlds"))->SetAsString(fields);
    AggiornaListBoxes(dm->tbIndex);
    // The index name is the next thing to fill in, so its text is selected and typing replaces it.
    // CanFocus is tested first because the editor may be hidden or disabled.
    if (auto* name = dynamic_cast<TCustomEdit*>(EditorByName(QStringLiteral("deKeyLgName"))); name && name->CanFocus()) {
        name->SelectAll();
        name->SetFocus();
    }
}

void TfmGryphelNv::DefineSourceFields()
{
    TdmTavorin* dm = dmTavorin;
    if (!IsEditing(dm->tbRelations))
        return;
    QString fields;
    // The fields offered are those of the current table, the source side of the relation;
    // DefineLookupFields does the same for the other side.
    if (!SelectIndexFields(dm->icDictXML, FieldText(dm->tbTables, "TabPhName"), QString(),
                           FieldText(dm->tbRelations, "RelLgTFlds"), fields))
        return;
    dm->tbRelations->FieldByName(QStringLiteral("RelLgTFlds"))->SetAsString(fields);
    AggiornaListBoxes(dm->tbRelations);
}

void TfmGryphelNv::DefineLookupFields()
{
    TdmTavorin* dm = dmTavorin;
    if (!IsEditing(dm->tbRelations))
        return;
    QString fields;
    // Here the fields come from the table the relation points to, not from the current one.
    if (!SelectIndexFields(dm->icDictXML, FieldText(dm->tbRelations, "RelLookTab"), QString(),
                           FieldText(dm->tbRelations, "RelLkTFlds"), fields))
        return;
    dm->tbRelations->FieldByName(QStringLiteral("RelLkTFlds"))->SetAsString(fields);
    AggiornaListBoxes(dm->tbRelations);
}

// ---- Import and export ------------------------------------------------------------

void TfmGryphelNv::ImportClassFiles(const QStringList& files, const QString& moduleName)
{
    TdmTavorin* dm = dmTavorin;
    // Each imported file adds a line break and its path, so two files give "\na.xml\nb.xml". It is
    // declared outside the loop so that a failure can still report the files before it.
    QString imported;
    auto report = [&] {
        TitledMessageDialog(ActionByName(QStringLiteral("acImportClass"))->Caption(),
                            Format(IMPORTATE_CLASSI(), {imported}), TMsgDlgType::mtInformation,
                            {TMsgDlgBtn::mbOK});
    };
    try {
        for (const QString& file : files) {
            // A file that does not exist is passed over without an error and does not appear in
            // the report.
            if (!FileExists(file))
                continue;
            try {
                {
                    // A trial object reads the file just for the check of its names. The inner
                    // block destroys it before the real import reads the same file, and a bad name
                    // raises its error before CreateTableInModule is reached.
                    TPersaObjectPtr<TDictTable> probe(TPersaObject::Create<TDictTable>(dm->icDictXML));
                    probe->ImportFromXMLFile(file);
                    CheckImportedNames(probe.get());
                }
                // A false result leaves the file out of the report and the loop goes on with the
                // next one.
                if (CreateTableInModule(file, moduleName, dm->icDictXML))
                    imported += QLatin1Char('\n') + file;
            } catch (Exception& e) {
                // The error names the file it came from.
                if (!e.Message().contains(file))
                    e.SetMessage(Format(QStringLiteral("%s: %s"), {file, e.Message()}));
                // The exception was caught by reference, so this passes on the same object with
                // the changed message.
                throw;
            }
        }
    } catch (...) {
        // The first bad file stops the run. Nothing here undoes the imports made before it, so the
        // user is told which they were before the error goes on.
        report();
        throw;
    }
    report();
    // The tables' list is read again so that the new classes show in it.
    if (!imported.isEmpty() && dm->tbTables->Active()) {
        // The explorer is refreshed after the tables and the data have been read again, so that it
        // is rebuilt from the new state.
        dm->tbTables->Close();
        dm->tbTables->Open();
    }
    dm->RefreshData();
    RefreshModuleExplorer();
}

void TfmGryphelNv::ExportTablesToExcel(const QString& fileName)
{
    TDataSet* tables = dmTavorin->tbTables;
    TCursorGuard cursor(crHourGlass);
    // An inactive dataset has no position to keep; the empty bookmark makes restore skip the
    // return.
    const TBookmark mark = tables->Active() ? tables->Bookmark() : TBookmark();
    tables->DisableControls();
    // Called on both ways out, since each DisableControls needs its EnableControls. The return to
    // the starting record comes first, while the controls are still detached, and is skipped if
    // the bookmark no longer holds.
    auto restore = [&] {
        if (tables->Active() && !mark.isEmpty() && tables->BookmarkValid(mark))
            tables->GotoBookmark(mark);
        tables->EnableControls();
    };
    try {
        std::unique_ptr<TPzDatasetToExcel> exporter(new TPzDatasetToExcel(nullptr));
        exporter->SetDataset(tables);
        exporter->ExportFile(fileName, nullptr);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    // Reached just when the export has succeeded: a failure leaves through the catch block, with
    // the controls restored.
    InfoMessage(Format(GetMsgMultiLanguage(QStringLiteral("FGryphelNv"), QStringLiteral("STR_EXCEL_ESPORTATO"),
                                           QStringLiteral("Tabelle esportate nel file \"%s\""),
                                           QStringLiteral("Tables exported to the file \"%s\"")),
                       {fileName}));
}

// ---- Module repair and record types ---------------------------------------------

void TfmGryphelNv::RepairModule()
{
    TdmTavorin* dm = dmTavorin;
    if (!dm || !dm->Connected())
        return;
    TDictModule* module = dm->CurrentModule();
    // The module is stored only if the purge reports a change, so a module with nothing missing is
    // neither written nor refreshed in the explorer.
    if (module && module->PurgeMissingObjects()) {
        module->Store(TPersaConflictAction::caFail);
        RefreshModuleExplorer();
    }
}

void TfmGryphelNv::UpdateRecordTypes()
{
    TdmTavorin* dm = dmTavorin;
    if (!dm || !TableRecordTypes)
        return;
    TDataSet* tables = dm->tbTables;
    TCursorGuard cursor(crHourGlass);
    tables->DisableControls();
    // The loop moves through the whole dataset and its starting record is not kept: the user ends
    // on the first table, also after an error.
    auto restore = [tables] {
        tables->EnableControls();
        if (tables->Active())
            tables->First();
    };
    try {
        tables->First();
        while (!tables->Eof()) {
            const QString value = TableRecordTypes->Values(FieldText(tables, "TabPhName"));
            // A table without an entry gives an empty value and keeps its type. With the entry
            // CUSTOMER=Master, a CUSTOMER record already at Master is passed over without an edit,
            // while one at Detail is edited and posted.
            if (!value.isEmpty() && value != FieldText(tables, "RecordType")) {
                tables->Edit();
                tables->FieldByName(QStringLiteral("RecordType"))->SetAsString(value);
                tables->Post();
            }
            tables->Next();
        }
    } catch (...) {
        // An error between Edit and Post leaves the record in editing; it is cancelled before
        // restore moves to the first record. Records posted earlier keep their new type.
        if (IsEditing(tables))
            tables->Cancel();
        restore();
        throw;
    }
    restore();
}
