// The editing rules of the main window: state changes and their guards,
// deletions, record moves, filters, sorting, jumps between classes with
// their history, moving objects between modules and cloning.

#include "FGryphelNv.h"
#include "FGryphelNvEditMessages.h"
#include "FGryphelNvData.h"

#include "FElencoCampiNv.h"
#include "FElencoModelliNv.h"
#include "FElencoTabelleNv.h"

#include "DTavorin.h"
#include "DictModel.h"
#include "GryGlobal.h"

#include "PzDB.h"
#include "PzPersaPresentation.h"
#include "PzMultiLanguage.h"
#include "PzPersaXML.h"
#include "PzXActnList.h"
#include "PzXButtonEdit.h"
#include "PzXForms.h"
#include "PzXDbGrid.h"
#include "PzXMessage.h"
#include "PzUnitMaker.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "DBActns.h"
#include "DBGrids.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"

#include <QApplication>

#include "DataSource.h"
#include "Fields.h"
#include "Format.h"
#include "StringList.h"
#include "Strings.h"

using namespace GryGlobal;

using GryphelNvData::FieldText;
using GryphelNvData::IsEditing;

namespace {

// Texts of the editing questions, in the interface language.
QString editText(const char* id, const char* italian, const char* english)
{
    // The Italian and English texts go through fromUtf8 because they can hold letters outside
    // ASCII, such as the "Sì" in the save question; the id is plain ASCII, so Latin-1 is enough.
    return GetMsgMultiLanguage(QStringLiteral("FGryphelNv"), QString::fromLatin1(id), QString::fromUtf8(italian),
                               QString::fromUtf8(english));
}

} // namespace

namespace FGryphelNvEditMessages {

// The kinds are functions and not constants, so the language is looked up when the text is needed.
// DescribeCurrentObject stores pointers to them and calls just the one it has matched.
QString STR_KIND_MODULE() { return editText("STR_KIND_MODULE", "Modulo", "Module"); }
QString STR_KIND_CLASS() { return editText("STR_KIND_CLASS", "Classe", "Class"); }
QString STR_KIND_ATTRIBUTE() { return editText("STR_KIND_ATTRIBUTE", "Attributo", "Attribute"); }
QString STR_KIND_INDEX() { return editText("STR_KIND_INDEX", "Indice", "Index"); }
QString STR_KIND_RELATION() { return editText("STR_KIND_RELATION", "Relazione", "Relation"); }
QString STR_KIND_TRIGGER() { return editText("STR_KIND_TRIGGER", "Trigger", "Trigger"); }
QString STR_KIND_LAYOUT() { return editText("STR_KIND_LAYOUT", "Layout", "Layout"); }
QString STR_KIND_PROCEDURE() { return editText("STR_KIND_PROCEDURE", "Procedura", "Procedure"); }
QString STR_KIND_VIEW() { return editText("STR_KIND_VIEW", "Vista", "View"); }
QString STR_KIND_SCRIPT() { return editText("STR_KIND_SCRIPT", "Script", "Script"); }
QString ASK_SAVE_PENDING_EDIT()
{
    // The %s receives the text built by DescribeCurrentObject. The explanation of the three
    // buttons has to agree with the branches of FormCloseQuery: Yes posts, No cancels the edit,
    // Cancel keeps the window open.
    return editText("ASK_SAVE_PENDING_EDIT",
                    "Modifiche non registrate: %s.\nRegistrarle? (Sì: registra, No: annulla le modifiche, "
                    "Annulla: resta nel programma)",
                    "Unsaved changes: %s.\nSave them? (Yes: save, No: discard the changes, Cancel: stay in the "
                    "program)");
}

} // namespace FGryphelNvEditMessages

using namespace FGryphelNvEditMessages;

// dsStateChange disables these grids while a record is edited or inserted, which keeps the user
// from scrolling away from it. A new object page with its own grid has to be added here to get the
// same lock.
QList<TPzXDbGrid*> TfmGryphelNv::EditedGrids() const
{
    return {dgTables, dgFields, dgLayouts, dgIndex, dgRelations, dgTriggers, dgStoredProc, dgViews, dgScripts};
}

// Connects the data module, the shared data-set actions and the named editors to this window. The
// handlers capture this window's pointer, so those on the data sources and data sets must be
// cleared by UnwireEditing before the window goes away. Without a data module nothing is wired.
void TfmGryphelNv::WireEditing()
{
    TdmTavorin* dm = dmTavorin;
    if (!dm)
        return;
    // The sources listed here and in UnwireEditing have to stay the same, or a source would keep a
    // handler that points to this window.
    for (TPzDataSource* source : {dm->dsTables, dm->dsFields, dm->dsIndex, dm->dsRelations, dm->dsLayouts,
                                  dm->dsTriggers, dm->dsStoredProc, dm->dsViews, dm->dsScripts, dm->dsModels})
        source->OnStateChange = [this](TObject* sender) { dsStateChange(sender); };
    dm->NotifyDataSetScroll = [this](TDataSet* d) { DataSetAfterScroll(d); };
    dm->NotifyDataSetPost = [this](TDataSet* d) { DataSetAfterPostOrDelete(d); };
    dm->NotifyDataSetDelete = [this](TDataSet* d) { DataSetAfterPostOrDelete(d); };
    // BeforeDelete runs while the record still exists, so DataSetBeforeDelete can refuse the
    // deletion by raising and can still read the fields it has to remember.
    for (TDataSet* dataSet :
         std::initializer_list<TDataSet*>{dm->tbTables, dm->tbFields, dm->tbIndex, dm->tbTriggers, dm->tbRelations,
                                          dm->tbLayouts, dm->tbViews, dm->tbScripts, dm->tbModels, dm->tbStoredProc})
        dataSet->BeforeDelete = [this](TDataSet* d) { DataSetBeforeDelete(d); };

    // The data-set actions act on what the user is looking at, whatever
    // control (a button, a tab) has the focus when they run.
    for (TCustomAction* a : {PzDataSetSearch, PzDataSetInsert, PzDataSetEdit, PzDataSetDelete, PzDataSetPost,
                             PzDataSetCancel, PzDataSetFirst, PzDataSetPrior, PzDataSetNext, PzDataSetLast}) {
        // The cast is unchecked: an action added to the list above must really be a
        // TDataSetAction.
        auto* dataSetAction = static_cast<TDataSetAction*>(a);
        // The source is looked up at the moment of execution, not at wiring time, so the same
        // action serves whichever page is open. With no source or no data set the action does
        // nothing.
        a->OnExecute = [this, dataSetAction](TObject*) {
            if (TDataSource* source = ActionDataSource(); source && source->DataSet())
                dataSetAction->ExecuteTarget(source);
        };
        // Enabling uses the same lookup as execution, so the state of the button describes the
        // data set the action would act on. Without a target the action is disabled outright,
        // since UpdateTarget has nothing to judge.
        a->OnUpdate = [this, dataSetAction](TObject*) {
            if (TDataSource* source = ActionDataSource(); source && source->DataSet())
                dataSetAction->UpdateTarget(source);
            else
                dataSetAction->SetEnabled(false);
        };
    }
    // The guard runs before the action touches the data, so a read-only module is reported before
    // an edit opens or a deletion is asked about.
    auto guard = [this](TObject*, TObject*) { CheckCurrentModuleWritable(); };
    static_cast<TPzDataSetEdit*>(PzDataSetEdit)->BeforeExecute = guard;
    static_cast<TPzDataSetDelete*>(PzDataSetDelete)->BeforeExecute = guard;
    // An insert is checked up front only for attributes. Inserts into the other table group data
    // sets are caught by dsStateChange, once the data set has entered the insert state.
    static_cast<TPzDataSetInsert*>(PzDataSetInsert)->BeforeExecute = [this](TObject*, TObject* target) {
        if (target == dmTavorin->dsFields)
            CheckCurrentModuleWritable();
    };
    // Pickers of the button edits.
    auto pick = [this](const char* name, std::function<void(TPzXDBButtonEdit*)> run) {
        // A name that matches no editor, or an editor of another type, is passed over silently.
        // The handler keeps the editor's pointer and its own copy of the picker function, since
        // both locals are gone when the user clicks.
        if (auto* edit = dynamic_cast<TPzXDBButtonEdit*>(EditorByName(QString::fromLatin1(name))))
            edit->OnButtonEditClick = [edit, run = std::move(run)](TObject*) { run(edit); };
    };
    for (const char* name : {"deRelMasterTable", "edScriptObject", "edFldLkTable"})
        pick(name, [](TPzXDBButtonEdit* edit) { SelectTableIntoEdit(edit); });
    pick("beLookup", [](TPzXDBButtonEdit* edit) { SelectClassIntoEdit(edit); });
    // A class is not its own parent.
    pick("edPARENTCLASSNAME", [](TPzXDBButtonEdit* edit) {
        // The name is read at the click, so the class excluded from the choice is the one current
        // then.
        SelectClassIntoEdit(edit, FieldText(dmTavorin->tbTables, "TabLgName"));
    });

    // The container is chosen among the fields of the class in FldLkClass, limited to the
    // container type. Both are read at the click, so the choice follows the lookup class of the
    // attribute on screen.
    pick("beContenitore", [](TPzXDBButtonEdit* edit) {
        SelectFieldIntoEdit(dmTavorin->icDictXML, FieldText(dmTavorin->tbFields, "FldLkClass"), edit,
                            TElencoCampiSelezionabili{TFieldType(DictFieldTypes::Container)});
    });
    // Names hold no blanks.
    for (const char* name : {"edMODNAME", "edCHILDUNITPREFIX", "deTabLgName", "deTabPhName", "deFldLgName",
                             "edPhysicalName", "beLookup", "beContenitore", "deKeyLgName", "deRelMasterTable",
                             "deRelName", "edNomeTrigger", "edPosition", "deProcName", "deViewName",
                             "deScriptName"})
        if (TControl* edit = EditorByName(QString::fromLatin1(name)))
            edit->OnKeyPress = [](TObject*, QChar& key) {
                // Setting the key to the null character swallows the blank before the editor
                // inserts it; the beep tells the user that the key was refused and not lost.
                if (key == u' ') {
                    key = QChar();
                    QApplication::beep();
                }
            };
    // Leaving one of these editors reruns CheckControls with the editor itself as sender, because
    // other controls depend on its value: cbUsePrimaryKey on the connection name, and the whole
    // attribute page on the type.
    for (const char* name : {"edConnectionName", "lcType"})
        if (TControl* edit = EditorByName(QString::fromLatin1(name)))
            edit->OnExit() = [this, edit](TObject*) { CheckControls(edit); };

    // A double click goes through the action and not straight to the data set, so the read-only
    // guard and the choice of target made in ActionDataSource apply here too.
    for (auto& [page, grid] : FGrids)
        grid->OnDblClick = [this](TObject*) { PzDataSetEdit->Execute(); };
    // The clicked column becomes the index field of the classes. The cursor guard shows the
    // hourglass until the handler ends, also when the sort raises.
    dgTables->OnTitleClick = [this](TColumn* column) {
        TCursorGuard cursor(crHourGlass);
        dmTavorin->SetCurrentTableIndexField(column->FieldName());
    };
    // The sort mark is derived from the data module's index field and not from the last click, so
    // it stays right when the order changes elsewhere. The comparison ignores case, and a column
    // without a field gets no mark.
    dgTables->OnSortedField = [](TPzXDbGrid*, TField* field, TPzSortOrder& sorted) {
        sorted = field && SameText(field->FieldName(), dmTavorin->CurrentTableIndexField()) ? TPzSortOrder::soAscending
                                                                                             : TPzSortOrder::soNone;
    };

    // Binds a named action to what it does and to the test that enables it. The result of
    // ActionByName is used unchecked, so the name must exist. The action is returned so that a
    // caller can replace the update handler, as the two filters do.
    auto on = [this](const char* name, std::function<void()> run, std::function<bool()> enabled) {
        TCustomAction* action = ActionByName(QString::fromLatin1(name));
        action->OnExecute = [run = std::move(run)](TObject*) { run(); };
        action->OnUpdate = [action, enabled = std::move(enabled)](TObject*) { action->SetEnabled(enabled()); };
        return action;
    };
    // FActiveContext is read through the window's pointer at each call, so an update handler
    // holding a copy of this lambda still sees the context of the moment.
    auto context = [this](const std::vector<TTavContext>& contexts) {
        for (TTavContext c : contexts)
            if (c == FActiveContext)
                return true;
        return false;
    };
    // Held by value in the update handlers, which run long after this
    // function has returned.
    const std::vector<TTavContext> objectContexts{TTavContext::cxTabelle, TTavContext::cxProcedure,
                                                  TTavContext::cxViste, TTavContext::cxScripts};

    on("RecordUp", [this] { RecordMove(true); }, [this] { return CheckRecordMove(true); });
    on("RecordDown", [this] { RecordMove(false); }, [this] { return CheckRecordMove(false); });

    // A click turns the check mark over first and then passes the new state to the data module;
    // the title follows because UpdateTitleLabel runs after the filter has changed.
    TCustomAction* filter = on(
        "acFiltraOggetti",
        [this] {
            TCustomAction* a = ActionByName(QStringLiteral("acFiltraOggetti"));
            a->SetChecked(!a->Checked());
            dmTavorin->SetModuleFilterEnabled(a->Checked());
            UpdateTitleLabel();
        },
        [=] { return context(objectContexts); });
    // Replaces the update handler that "on" has just set, to refresh the check mark as well. The
    // mark is read back from the data module, so a filter switched from elsewhere shows correctly
    // and the next click turns over the true state.
    filter->OnUpdate = [=](TObject*) {
        filter->SetEnabled(context(objectContexts));
        filter->SetChecked(dmTavorin->ModuleFilterEnabled());
    };
    TCustomAction* tableFilter = on(
        "acFilterTable",
        [this] {
            TCustomAction* a = ActionByName(QStringLiteral("acFilterTable"));
            a->SetChecked(!a->Checked());
            // The filter is the physical name of the class current at the click, and an empty
            // string means no filter. A class without a physical name therefore sets no filter,
            // and the next update clears the check mark again.
            dmTavorin->SetTableFilter(a->Checked() ? FieldText(dmTavorin->tbTables, "TabPhName") : QString());
        },
        [=] { return context({TTavContext::cxTabelle}); });
    tableFilter->OnUpdate = [=](TObject*) {
        tableFilter->SetEnabled(context({TTavContext::cxTabelle}));
        tableFilter->SetChecked(!dmTavorin->TableFilter().isEmpty());
    };
    on("acRefresh", [] { dmTavorin->RefreshData(); }, [] { return true; });

    on("actnModuloPrec", [this] { MoveModuleOrTable(false); }, [this] { return CanMoveModuleOrTable(false); });
    on("actnModuloSucc", [this] { MoveModuleOrTable(true); }, [this] { return CanMoveModuleOrTable(true); });

    on(
        "JumpToReference",
        [this] {
            // The history is prepared before the jump because JumpToClass only appends the
            // destination. From class A to class B with an empty history, this adds A and the jump
            // adds B, so JumpPrior can lead back to A.
            StartJumpHistory();
            JumpToClass(FieldText(dmTavorin->tbFields, "FldLkClass"));
        },
        [this] {
            // The jump needs a lookup class to go to and is held back while the attribute is being
            // edited, since jumping would leave the open record.
            return pcMain->ActivePage() == tsFields && !FieldText(dmTavorin->tbFields, "FldLkClass").isEmpty()
                   && !IsEditing(dmTavorin->tbFields);
        });
    on(
        "ActnGotoInherited",
        [this] {
            StartJumpHistory();
            JumpToClass(FieldText(dmTavorin->tbTables, "ParentClassName"));
        },
        [=] { return context({TTavContext::cxTabelle}) && dmTavorin->CurrentTable(); });
    // Both steps move within the existing history and so do not call StartJumpHistory, which would
    // cut off the entries ahead. With three entries and position 2, JumpPrior is enabled and
    // JumpNext is not.
    on("JumpPrior", [this] { JumpToEntry(JumpPosition - 1); }, [this] { return JumpPosition > 0; });
    on("JumpNext", [this] { JumpToEntry(JumpPosition + 1); },
       [this] { return JumpPosition < JumpList->Count() - 1; });
    on("ActnJump", [] {}, [] { return true; });

    on(
        "actnMoveClass", [this] { MoveObjectToModule(); },
        [=] { return dmTavorin->CurrentTable() && context(objectContexts); });
    on(
        "actnClone", [] { dmTavorin->CloneEditCurrentTable(); },
        [=] { return context({TTavContext::cxTabelle}) && dmTavorin->CurrentTable(); });
    WireFieldLists();
}

// Takes back the state and delete handlers set by WireEditing, so that a later change in the data
// module does not call into this window. It may run without a data module, in which case it does
// nothing.
void TfmGryphelNv::UnwireEditing()
{
    TdmTavorin* dm = dmTavorin;
    if (!dm)
        return;
    for (TPzDataSource* source : {dm->dsTables, dm->dsFields, dm->dsIndex, dm->dsRelations, dm->dsLayouts,
                                  dm->dsTriggers, dm->dsStoredProc, dm->dsViews, dm->dsScripts, dm->dsModels})
        source->OnStateChange = nullptr;
    for (TDataSet* dataSet :
         std::initializer_list<TDataSet*>{dm->tbTables, dm->tbFields, dm->tbIndex, dm->tbTriggers, dm->tbRelations,
                                          dm->tbLayouts, dm->tbViews, dm->tbScripts, dm->tbModels, dm->tbStoredProc})
        dataSet->BeforeDelete = nullptr;
    UnwireFieldLists();
}

// ---- State changes ----------------------------------------------------------

void TfmGryphelNv::dsStateChange(TObject* sender)
{
    TdmTavorin* dm = dmTavorin;
    // While the data module is computing, state changes are its own work and not the user's;
    // reacting to them would lock the grids and move the focus.
    if (!dm || dm->Computing)
        return;
    auto* source = dynamic_cast<TDataSource*>(sender);
    TDataSet* dataSet = source ? source->DataSet() : nullptr;
    if (!dataSet)
        return;
    const bool editing = IsEditing(dataSet);
    // For the class and its parts an insert counts as a change to the module, so both states are
    // checked. The modules' own data set is checked in dsEdit alone, because inserting a module
    // does not alter the current one.
    if ((editing && dm->isTableGroupDataSet(dataSet))
        || (dataSet == dm->tbModels && dataSet->State() == TDataSetState::dsEdit)) {
        const QString module = FieldText(dm->tbModels, "ModName");
        if (IsReadOnlyModule(module)) {
            // The cancel comes before the check because the check may raise: the record must
            // already be out of its edit when the message appears.
            dataSet->Cancel();
            CheckModuleNotReadOnly(module);
        }
    }
    for (TPzXDbGrid* grid : EditedGrids()) {
        grid->SetEnabled(!editing);
        // The row marker shows the new state at once.
        grid->Invalidate();
    }
    // The side bar has a second condition, an open dictionary directory, so the end of an edit
    // does not enable it by itself.
    SideBar->SetEnabled(!editing && !DictionaryDir().isEmpty());
    if (editing) {
        // The name rule is attached before the editors are set up and focused, so it is in place
        // for the first name typed.
        if (dataSet == dm->tbFields)
            GuardAttributeName();
        CheckControls(dataSet);
        FocusFirstEditor(dataSet->State());
    }
    // Conferma and Annulla follow the state without waiting for the idle
    // update.
    UpdateActions();
}

namespace {

// The page data sources, details first: a class's part is edited while its
// class browses.
QList<TDataSource*> PageSources(TdmTavorin* dm)
{
    return {dm->dsFields, dm->dsIndex, dm->dsRelations, dm->dsLayouts, dm->dsTriggers,
            dm->dsTables, dm->dsStoredProc, dm->dsViews, dm->dsScripts, dm->dsModels};
}

} // namespace

// Returns the first source in edit or insert, or null. The order of PageSources decides when a
// class and one of its parts are both open: the part is found first, and so is posted or cancelled
// before its class.
TDataSource* TfmGryphelNv::EditedDataSource() const
{
    TdmTavorin* dm = dmTavorin;
    if (!dm)
        return nullptr;
    for (TDataSource* source : PageSources(dm))
        if (TDataSet* dataSet = source->DataSet(); dataSet && dataSet->Active() && IsEditing(dataSet))
            return source;
    return nullptr;
}

// Chooses the target of the data-set actions in three steps: the record being edited, then the
// source of the focused control, then the grid of the open page. Null means that there is nothing
// to act on, and the actions are disabled.
TDataSource* TfmGryphelNv::ActionDataSource()
{
    TdmTavorin* dm = dmTavorin;
    if (!dm)
        return nullptr;
    // An open edit wins over the focus, so that posting and cancelling reach it even when the
    // focus is on another part of the window.
    if (TDataSource* edited = EditedDataSource())
        return edited;
    const QList<TDataSource*> sources = PageSources(dm);
    // The walk goes up through the parents because the focus may be in a control inside the one
    // that knows the source. A control that is not showing is skipped, as is a source outside the
    // page list, so a picker's own data is not taken for the target.
    for (TControl* c = ActiveControl(); c; c = c->Parent())
        if (auto* source = dynamic_cast<TDataSource*>(c->ActionTarget());
            source && c->Showing() && sources.contains(source))
            return source;
    if (TTabSheet* page = pcMain->ActivePage())
        if (TPzXDbGrid* grid = GridOf(page))
            return grid->DataSource();
    return nullptr;
}

// Gives a readable name for the current record, used in the save and delete questions. A part also
// names its class: attribute Code of class Customer becomes Attribute "Code" (Customer) in
// English. A data set not in the table gives an empty text.
QString TfmGryphelNv::DescribeCurrentObject(TDataSet* dataSet) const
{
    TdmTavorin* dm = dmTavorin;
    struct TKind
    {
        TDataSet* DataSet;
        QString (*Kind)();
        const char* NameField;
        // True for the objects that belong to a class, whose name alone would not tell which class
        // is meant.
        bool Part;
    };
    const TKind kinds[] = {
        {dm->tbModels, STR_KIND_MODULE, "ModName", false},
        {dm->tbTables, STR_KIND_CLASS, "TabLgName", false},
        {dm->tbFields, STR_KIND_ATTRIBUTE, "FldLgName", true},
        {dm->tbIndex, STR_KIND_INDEX, "KeyLgName", true},
        {dm->tbRelations, STR_KIND_RELATION, "RelName", true},
        {dm->tbTriggers, STR_KIND_TRIGGER, "TrgName", true},
        {dm->tbLayouts, STR_KIND_LAYOUT, "LayLgName", true},
        {dm->tbStoredProc, STR_KIND_PROCEDURE, "SpLgName", false},
        {dm->tbViews, STR_KIND_VIEW, "ViLgName", false},
        {dm->tbScripts, STR_KIND_SCRIPT, "ScLgName", false},
    };
    for (const TKind& kind : kinds) {
        if (kind.DataSet != dataSet)
            continue;
        QString text = Format(QStringLiteral("%s \"%s\""), {kind.Kind(), FieldText(dataSet, kind.NameField)});
        if (kind.Part)
            text += Format(QStringLiteral(" (%s)"), {FieldText(dm->tbTables, "TabLgName")});
        return text;
    }
    return QString();
}

void TfmGryphelNv::FormCloseQuery(bool& canClose)
{
    // One edit at a time: the grids and the side bar wait for it.
    while (TDataSource* source = EditedDataSource()) {
        TDataSet* dataSet = source->DataSet();
        // One question is asked for each open record. The loop then searches again, so the window
        // closes only when no edit is left.
        const TModalResult answer =
            MessageDlg(Format(ASK_SAVE_PENDING_EDIT(), {DescribeCurrentObject(dataSet)}), TMsgDlgType::mtConfirmation,
                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}, 0);
        if (answer == mrYes) {
            // A post that fails keeps the window and the edit: the failure
            // is shown as any other.
            canClose = false;
            dataSet->Post();
            // Reached only when the post has returned without raising. The next pass may still
            // find another open record and ask about it.
            canClose = true;
        } else if (answer == mrNo) {
            dataSet->Cancel();
        } else {
            // Any answer other than Yes or No, closing the dialog included, keeps both the window
            // and the edit as they are.
            canClose = false;
            return;
        }
    }
}

// Called at each start of an attribute edit, but sets the handler only when the field has none, so
// repeated calls cost nothing and an existing handler is kept.
void TfmGryphelNv::GuardAttributeName()
{
    // An attribute name becomes a name in the generated unit: it is refused
    // where it is typed, by the generator's own rule. Names that come in
    // otherwise (a structure import) are kept and reported by generation.
    if (TField* name = dmTavorin->tbFields->FindField(QStringLiteral("FldLgName")); name && !name->OnValidate)
        name->OnValidate = [](TField* field) {
            // DatabaseError raises inside the validation, so the refused name is not stored in the
            // field. The message starts with the field's label, so the user sees which value is
            // meant.
            if (const QString fault = UnitNameFault(field->AsString()); !fault.isEmpty())
                DatabaseError(Format(QStringLiteral("%s: %s"), {field->DisplayLabel(), fault}));
        };
}

void TfmGryphelNv::FocusFirstEditor(TDataSetState state)
{
    TControl* focused = ActiveControl();
    // An insert always moves the focus to the first editor. An edit moves it only from places
    // where nothing can be typed, such as a grid, the page control or a button; an edit begun by
    // typing in an editor keeps the cursor there.
    const bool away = state == TDataSetState::dsInsert || !focused || dynamic_cast<TPzXDbGrid*>(focused)
                      || focused == pcMain || dynamic_cast<TButtonControl*>(focused);
    if (!away)
        return;
    // The names belong to different pages, and CanFocus rejects the editors that are hidden or
    // disabled, so the first match is on the page in view. Within a page the order of the names
    // decides.
    for (const char* name : {"deIDHelp", "deFldLgName", "edHint", "cbPrimary", "deRelDesc", "cbTrigger",
                             "deProcName", "deViewName", "cbScriptType", "rgLayObject"})
        if (auto* editor = dynamic_cast<TWinControl*>(EditorByName(QString::fromLatin1(name)));
            editor && editor->CanFocus()) {
            editor->SetFocus();
            return;
        }
}

// Returns null when there is no current class or it names no module. Callers hold the result in a
// TPersaObjectPtr and test it before use; new callers should do the same.
TDictModule* TfmGryphelNv::ModuleOfCurrentTable() const
{
    const QString name = FieldText(dmTavorin->tbTables, "ModuleName");
    return name.isEmpty() ? nullptr : TDictModule::Retrieve(name, false, false, dmTavorin->icDictXML);
}

// Shows and enables the editors that depend on the current record. The sender, a data set or an
// editor that was just left, selects which group is refreshed; a sender that matches no group
// changes nothing.
void TfmGryphelNv::CheckControls(TObject* sender)
{
    TdmTavorin* dm = dmTavorin;
    auto control = [this](const char* name) { return EditorByName(QString::fromLatin1(name)); };
    auto show = [&](const char* name, bool visible) {
        if (TControl* c = control(name))
            ShowControlEx(visible, c);
    };
    auto enable = [&](const char* name, bool enabled) {
        if (TControl* c = control(name))
            EnableControlEx(enabled, c);
    };
    // A semicolon separates the languages, so its presence means at least two: "it" gives false
    // and "it;en" gives true. Either list is enough to show the second-language panels.
    const bool twoLanguages = GUILanguages.contains(u';') || DataLanguages.contains(u';');
    if (sender == dm->tbModels || sender == control("edConnectionName"))
        show("cbUsePrimaryKey", !FieldText(dm->tbModels, "ConnectionName").isEmpty());
    if (sender == dm->tbTables)
        show("paTable2", twoLanguages);
    if (sender == dm->tbIndex) {
        TPersaObjectPtr<TDictModule> module(ModuleOfCurrentTable());
        show("cbPrimary", module && module->UsePrimaryKey());
    }
    if (sender == dm->tbFields || sender == control("lcType")) {
        show("paAttrib2", twoLanguages);
        show("cbMultilingua", DataLanguages.contains(u';'));
        show("paNeonAttribute", NeonSupport);
        TDictField* field = CurrentField();
        // Without a current attribute there is nothing to ask for its abilities, so the editors
        // below keep their last state. The panels above depend on settings alone and are already
        // up to date.
        if (!field)
            return;
        TPersaObjectPtr<TDictModule> module(ModuleOfCurrentTable());
        const bool primaryKeys = module && module->UsePrimaryKey();
        // An inherited attribute is defined by the parent class, so its defining editors are
        // locked here. For example, deMin stays disabled even if the type has limits, while
        // edDispWidth still follows the type alone.
        const bool own = !dm->tbFields->FieldByName(QStringLiteral("FldInherited"))->AsBoolean();
        for (const char* name : {"meNumeroCampo", "edPhysicalName", "deFldLgName", "lcType", "deDefault", "lcKind"})
            if (TControl* c = control(name))
                c->SetEnabled(own);
        enable("deMin", own && field->HasMinMax());
        enable("deMax", own && field->HasMinMax());
        enable("beLookup", own && field->AllowsLookup());
        enable("beContenitore", own && field->AllowsContainer());
        enable("edLength", own && field->HasLength());
        enable("edValidChars", own && field->HasValidChars());
        enable("edEditMask", own && field->HasEditMask());
        enable("edPrecision", own && field->HasPrecision());
        enable("edDecimals", own && field->HasDecimals());
        // Being inherited does not matter here, but the attribute named Id is excluded even when
        // its type could be localized.
        enable("cbMultilingua", field->IsLocalizable() && field->FldLgName() != QLatin1String("Id"));
        show("rgContentType", own && field->IsMultiValue());
        show("rgCharCase", field->HasCharCase());
        enable("edDispWidth", field->HasDisplayWidth());
        show("cbIsPrimaryKey", primaryKeys);
        show("cbIsDescription", primaryKeys);
        show("edForeignKeys", primaryKeys && field->AllowsLookup());
    }
}

TDictField* TfmGryphelNv::CurrentField() const
{
    TDataSet* fields = dmTavorin->tbFields;
    if (!fields->Active() || fields->IsEmpty())
        return nullptr;
    // RecNo counts from 1 and the objects from 0, so record 1 is object 0. The range test covers a
    // position with no object behind it, and the cast gives null for an object of another type.
    const int index = fields->RecNo() - 1;
    if (index < 0 || index >= dmTavorin->tbFields->ObjectCount())
        return nullptr;
    return dynamic_cast<TDictField*>(dmTavorin->tbFields->Objects(index));
}

// Checks the module of the current class, or the current module itself, according to the context.
// In the other contexts it returns without a check.
void TfmGryphelNv::CheckCurrentModuleWritable()
{
    TdmTavorin* dm = dmTavorin;
    if (FActiveContext == TTavContext::cxTabelle)
        CheckModuleNotReadOnly(FieldText(dm->tbTables, "ModuleName"));
    else if (FActiveContext == TTavContext::cxModelli)
        CheckModuleNotReadOnly(FieldText(dm->tbModels, "ModName"));
}

void TfmGryphelNv::DataSetAfterScroll(TDataSet* dataSet)
{
    TdmTavorin* dm = dmTavorin;
    // Scrolls made while the data module computes are skipped, since they do not change what the
    // user is looking at.
    if (!dm || dm->Computing)
        return;
    CheckControls(dataSet);
    if (dataSet == dm->tbModels)
        RefreshModuleExplorer();
    UpdateTitleLabel();
    AggiornaListBoxes(dataSet);
}

void TfmGryphelNv::DataSetAfterPostOrDelete(TDataSet* dataSet)
{
    // The other pages depend on whether there is a current class, which a post or a deletion can
    // change; this matters only while the class list is the open page.
    if (dmTavorin && dataSet == dmTavorin->tbTables && pcMain->ActivePage() == tsTables)
        UpdatePagesForContext();
}

void TfmGryphelNv::DataSetBeforeDelete(TDataSet* dataSet)
{
    TdmTavorin* dm = dmTavorin;
    // An inherited attribute is refused before the question, so the user is not asked to confirm
    // something that cannot be done. The test also holds for deletions that run without a
    // question.
    if (dataSet == dm->tbFields && dataSet->FieldByName(QStringLiteral("FldInherited"))->AsBoolean())
        DatabaseError(ERR_DELETE_INHERITED_FIELD());
    // Deleting marks a deletion already under way in the data module, which must not ask again for
    // its records. Otherwise a refusal aborts here, and nothing below is remembered.
    if (!dm->Deleting)
        ConfirmOrAbort(CONFERMA_CANC() + QLatin1Char('\n') + DescribeCurrentObject(dataSet));
    // These values are read now because the record is gone once the deletion has been carried out.
    if (dataSet == dm->tbFields)
        dm->LastFldNumFld = dataSet->FieldByName(QStringLiteral("FldNumFld"))->AsInteger();
    else if (dataSet == dm->tbLayouts)
        dm->LastLayLgName = dataSet->FieldByName(QStringLiteral("LayLgName"))->AsString();
}

// ---- Moves ----------------------------------------------------------------------

TDataSet* TfmGryphelNv::MovableDataSet() const
{
    // Only classes and attributes can be reordered; on any other page the result is null, which
    // disables both moves.
    if (pcMain->ActivePage() == tsTables)
        return dmTavorin->tbTables;
    if (pcMain->ActivePage() == tsFields)
        return dmTavorin->tbFields;
    return nullptr;
}

bool TfmGryphelNv::CheckRecordMove(bool up) const
{
    TDataSet* dataSet = MovableDataSet();
    // A record moves only while browsing, as a move during an edit would mix with the pending
    // changes.
    if (!dataSet || !dataSet->Active() || dataSet->State() != TDataSetState::dsBrowse || dataSet->IsEmpty())
        return false;
    // The first record cannot go up nor the last one down. With five records, record 5 can move up
    // but not down, and a single record can do neither.
    return up ? dataSet->RecNo() != 1 : dataSet->RecNo() != dataSet->RecordCount();
}

void TfmGryphelNv::RecordMove(bool up)
{
    // The check is repeated because the action may be run before its enabled state has been
    // refreshed.
    if (TDataSet* dataSet = MovableDataSet(); dataSet && CheckRecordMove(up))
        dmTavorin->RecordMove(up, dataSet);
}

bool TfmGryphelNv::CanMoveModuleOrTable(bool next) const
{
    TdmTavorin* dm = dmTavorin;
    if (!dm || !dm->Connected())
        return false;
    // With the module filter on, the step goes from module to module; without it, from class to
    // class. In the modules context the filtered step is refused.
    if (dm->ModuleFilterEnabled()) {
        if (FActiveContext == TTavContext::cxModelli)
            return false;
        return next ? !dm->tbModels->Eof() && dm->tbModels->RecNo() < dm->tbModels->RecordCount()
                    : !dm->tbModels->Bof() && dm->tbModels->RecNo() > 1;
    }
    if (FActiveContext != TTavContext::cxTabelle)
        return false;
    return next ? !dm->tbTables->Eof() && dm->tbTables->RecNo() < dm->tbTables->RecordCount()
                : !dm->tbTables->Bof() && dm->tbTables->RecNo() > 1;
}

void TfmGryphelNv::MoveModuleOrTable(bool next)
{
    TdmTavorin* dm = dmTavorin;
    if (!CanMoveModuleOrTable(next))
        return;
    if (dm->ModuleFilterEnabled()) {
        next ? dm->tbModels->Next() : dm->tbModels->Prior();
        UpdatePagesForContext();
        return;
    }
    next ? dm->tbTables->Next() : dm->tbTables->Prior();
    dm->tbFields->Next();
}

void TfmGryphelNv::MoveObjectToModule()
{
    TdmTavorin* dm = dmTavorin;
    QString module;
    // An empty-handed return from the choice ends the move before anything is read or changed.
    if (!SelectModule(module))
        return;
    QString current;
    switch (FActiveContext) {
    case TTavContext::cxTabelle: current = FieldText(dm->tbTables, "ModuleName"); break;
    case TTavContext::cxProcedure: current = FieldText(dm->tbStoredProc, "ModuleName"); break;
    case TTavContext::cxViste: current = FieldText(dm->tbViews, "ModuleName"); break;
    case TTavContext::cxScripts: current = FieldText(dm->tbScripts, "ModuleName"); break;
    default: return;
    }
    // The comparison ignores case, so choosing "sales" for an object already in "Sales" changes
    // nothing.
    if (SameText(module, current))
        return;
    switch (FActiveContext) {
    case TTavContext::cxTabelle: dm->ChangeModuleOfCurrentTable(module); break;
    case TTavContext::cxProcedure: dm->ChangeModuleOfCurrentProcedure(module); break;
    case TTavContext::cxViste: dm->ChangeModuleOfCurrentViste(module); break;
    case TTavContext::cxScripts: dm->ChangeModuleOfCurrentScripts(module); break;
    default: break;
    }
}

// ---- Jumps ------------------------------------------------------------------------

void TfmGryphelNv::StartJumpHistory()
{
    // Jumping from the middle of the history drops the entries ahead. With A, B, C and position 1,
    // C is removed, and a jump to D then gives A, B, D with position 2. An empty history starts
    // with the class being left.
    if (JumpList->Count() > 0) {
        while (JumpList->Count() > JumpPosition + 1)
            JumpList->Delete(JumpList->Count() - 1);
    } else {
        JumpList->Add(FieldText(dmTavorin->tbTables, "TabLgName"));
        JumpPosition = JumpList->Count() - 1;
    }
}

void TfmGryphelNv::JumpToClass(const QString& className)
{
    // The history grows only after the jump has succeeded, so a class that cannot be reached
    // leaves no entry.
    if (dmTavorin->JumpToClass(className)) {
        JumpList->Add(className);
        JumpPosition = JumpList->Count() - 1;
        RebuildJumpMenus();
    }
}

void TfmGryphelNv::JumpToEntry(int index)
{
    // A menu item keeps the index it was built with, so the index is checked against the list as
    // it is now.
    if (index < 0 || index >= JumpList->Count())
        return;
    if (dmTavorin->JumpToClass(JumpList->Get(index))) {
        // Moving within the history changes the position and leaves the entries in place, so the
        // way forward stays open.
        JumpPosition = index;
        RebuildJumpMenus();
    }
}

void TfmGryphelNv::RebuildJumpMenus()
{
    pmJumpPrior->Items()->Clear();
    pmJumpNext->Items()->Clear();
    auto add = [this](TPopupMenu* menu, int index) {
        auto* item = new TMenuItem(this);
        item->SetCaption(JumpList->Get(index));
        item->SetTag(index);
        item->OnClick = [this, index](TObject*) { JumpToEntry(index); };
        menu->Items()->Add(item);
    };
    // Both menus start with the nearest entry. With A, B, C, D and position 2, the prior menu
    // lists B and then A, and the next menu lists D; the current class is in neither.
    for (int i = JumpPosition - 1; i >= 0; --i)
        add(pmJumpPrior, i);
    for (int i = JumpPosition + 1; i < JumpList->Count(); ++i)
        add(pmJumpNext, i);
}
