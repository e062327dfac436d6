/*
 * Keeps the data side of a dictionary stored as XML: one connector, the data sets over its objects
 * and the events that tie them together. The constructor creates and wires the components,
 * OpenXMLRepository connects to a folder, loads and translates the cached objects and opens the
 * data sets, and CloseXMLRepository lets them go again. In between, the current record leads: a
 * scroll in tbModels reopens the lists filtered by module, a scroll in tbTables points the detail
 * sets at the new table, and a posted or deleted detail stores that table.
 */
#include "DTavorin.h"

#include "CDSTranslatorVCL.h"
#include "DataSource.h"
#include "DictModel.h"
#include "FileUtils.h"
#include "Format.h"
#include "GryGlobal.h"
#include "ImgList.h"
#include "List.h"
#include "PersaQuery.h"
#include "PersaXML.h"
#include "PropValues.h"
#include "PzCommonMessages.h"
#include "PzLibMessages.h"
#include "PzDB.h"
#include "PzDbLib.h"
#include "PzPersaPresentation.h"
#include "PzPersaXML.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"

#include <QRegularExpression>

using namespace GryGlobal;

namespace {

// An empty folder stays empty, because adding a delimiter to it would give a lone delimiter, which
// names the root. Otherwise "/data/dict" and "/data/dict/" both give "/data/dict/", so that
// folders can be compared as text and file names appended directly.
QString DelimitedFolder(const QString& dir)
{
    return dir.isEmpty() ? QString() : IncludeTrailingPathDelimiter(NormalizePathDelimiters(dir));
}

// Makes a selector that is not usable yet: CreateComponents adds the connector, the command and
// the order, and ConnectEvents the handlers.
TPzPersaSelector* MakeSelector(TdmTavorin* owner, const char* name, const char* className)
{
    auto* selector = new TPzPersaSelector(owner);
    selector->SetName(QString::fromLatin1(name));
    selector->SetGetDictionaryAttributes(false);
    selector->SetObjectClassName(QString::fromLatin1(className));
    return selector;
}

// An exposer shows the objects in one container of a subject, here a list inside a table. No
// subject is set at this point; AttachDetails supplies the current table and opens the set.
TPzPersaExposer* MakeExposer(TdmTavorin* owner, const char* name, const char* container, const char* className)
{
    auto* exposer = new TPzPersaExposer(owner);
    exposer->SetName(QString::fromLatin1(name));
    exposer->SetGetDictionaryAttributes(false);
    exposer->SetMode(TPersaAccessMode::amContent);
    exposer->SetContainerName(QString::fromLatin1(container));
    exposer->SetObjectClassName(QString::fromLatin1(className));
    exposer->SetFieldOptions({TPersaExposerFieldOption::foObjects, TPersaExposerFieldOption::foThorough});
    return exposer;
}

// The text that the interface language gives a lookup entry; empty for an
// object that is no entry of the lookup lists.
QString LookupText(const TPersaObject* object)
{
    const QString id = object->Id();
    // Field types and kinds have ordinals as ids, trigger and script types have letter codes. An
    // id that is no number leaves ordinal at 0, and 0 can be a real kind, so number has to be
    // tested before the ordinal is used.
    bool number = false;
    const int ordinal = id.toInt(&number);
    if (dynamic_cast<const TDictFieldType*>(object))
        return number && IsAllowedFieldType(ordinal) ? GetFieldTypeDescription(TFieldType(ordinal)) : QString();
    if (dynamic_cast<const TDictFieldKind*>(object))
        return number && IsAllowedFieldKind(ordinal) ? GetFieldAccessDescription(ordinal) : QString();
    struct Entry
    {
        const char* Id;
        // A function instead of a text: the tables are built once, but the wording is fetched at
        // each lookup and so follows the interface language in force then.
        QString (*Text)();
    };
    static const Entry triggerTypes[] = {{"GEN", STR_TRG_GENERICO},
                                         {"ACF", STR_TRG_BIU_AUTOCLASSFIELD},
                                         {"SSA", STR_TRG_BIU_SERVERSIDEAUDIT},
                                         {"AMC", STR_TRG_AID_AUTOCONTAINERS}};
    static const Entry scriptTypes[] = {{"BCD", STR_SCRIPT_BEFORECREATEDB},
                                        {"ACD", STR_SCRIPT_AFTERCREATEDB},
                                        {"BCT", STR_SCRIPT_BEFORECREATETABLE},
                                        {"ACT", STR_SCRIPT_AFTERCREATETABLE}};
    // Each class searches its own table, so a code counts only for its own kind of object: "ACF"
    // on a trigger type gives the text of STR_TRG_BIU_AUTOCLASSFIELD, while the same id on a
    // script type gives an empty string.
    const auto find = [&id](const auto& entries) {
        for (const Entry& entry : entries)
            if (id == QLatin1String(entry.Id))
                return entry.Text();
        return QString();
    };
    if (dynamic_cast<const TDictTriggerType*>(object))
        return find(triggerTypes);
    if (dynamic_cast<const TDictScriptType*>(object))
        return find(scriptTypes);
    return QString();
}

// With AutoEdit on, a bound control can put the data set into edit state by itself when the user
// starts to type.
TPzDataSource* MakeSource(TdmTavorin* owner, const char* name, TDataSet* dataSet)
{
    auto* source = new TPzDataSource(owner);
    source->SetName(QString::fromLatin1(name));
    source->SetAutoEdit(true);
    source->SetDataSet(dataSet);
    return source;
}

TSvgIconImageList* MakeIcons(TdmTavorin* owner, const char* name, const QStringList& icons)
{
    auto* list = new TSvgIconImageList(owner);
    list->SetName(QString::fromLatin1(name));
    list->AddIcons(icons);
    return list;
}

// A missing field reads the same as an empty one. The filters and the is... tests rely on this, so
// they need no check of their own for a field that does not exist.
QString StringValue(const TDataSet* dataSet, const char* fieldName)
{
    TField* field = dataSet->FindField(QString::fromLatin1(fieldName));
    return field ? field->AsString() : QString();
}

} // namespace

const TClassInfo& TdmTavorin::ClassInfo()
{
    // Built on the first call and shared afterwards, so it does not depend on the order in which
    // static objects of other units are initialised. The factory takes the owner that the
    // constructor needs.
    static const TClassInfo info(
        TClassInfoBuilder<TdmTavorin>("TdmTavorin").Parent<TDataModule>().Factory<TComponent*>());
    return info;
}

void RegisterWorkspaceClasses()
{
    RegisterClass(TdmTavorin::ClassInfo());
}

// The first module constructed puts itself here; a later one leaves it alone, and only the module
// it points to resets it.
TdmTavorin* dmTavorin = nullptr;

TdmTavorin::TdmTavorin(TComponent* owner) :
    TDataModule(owner), FLogMessages(std::make_unique<TStringList>()),
    FDictCacheList(std::make_unique<TObjectList>(false)), FCurrentTableIndexField(QStringLiteral("Id_Help"))
{
    if (!dmTavorin)
        dmTavorin = this;
    // The order is fixed: ConnectEvents assigns handlers through the pointers that
    // CreateComponents fills in, and ReadState should find the components in place.
    CreateComponents();
    ConnectEvents();
    ReadState(QStringLiteral("dmTavorin"));
    // A validation message names a field as the page shows it.
    DictAttributeCaption = [this](const TPersaObject* object, const QString& attributeName) {
        // The list is put together at each call and so reads the data set pointers as they are
        // then. A TDictField with attribute FldLgName gives the label of that field in tbFields; a
        // class that is not listed, or an attribute without a field, gives an empty caption.
        const std::pair<const char*, TDataSet*> sets[] = {
            {"TDictTable", tbTables},     {"TDictField", tbFields},       {"TDictIndex", tbIndex},
            {"TDictRelation", tbRelations}, {"TDictTrigger", tbTriggers}, {"TDictLayout", tbLayouts},
            {"TDictModule", tbModels},    {"TDictView", tbViews},         {"TDictStoredProc", tbStoredProc},
            {"TDictScript", tbScripts}};
        for (const auto& [className, dataSet] : sets)
            if (dataSet && object->ClassName() == QLatin1String(className))
                if (TField* field = dataSet->FindField(attributeName))
                    return field->DisplayLabel();
        return QString();
    };
}

TdmTavorin::~TdmTavorin()
{
    if (dmTavorin == this)
        dmTavorin = nullptr;
    // The handler holds a pointer to this module, so it has to go before the data sets that it
    // looks into.
    DictAttributeCaption = nullptr;
    try {
        CloseXMLRepository();
    } catch (...) {
        // Closing cannot be reported from a destructor; the objects go anyway.
    }
    // The data sets let go of their objects before the connector goes.
    for (TDataSet* dataSet : std::initializer_list<TDataSet*>{tbFields, tbIndex, tbRelations, tbTriggers, tbLayouts,
                                                              tbTables, tbStoredProc, tbViews, tbScripts, tbModels,
                                                              tbTpTrigger, tbtpScripts, tbType, tbKind})
        delete dataSet;
    delete icDictXML;
}

void TdmTavorin::ReadState(const QString& name)
{
    TDataModule::ReadState(name);
    // Runs after the inherited call, so the translator is given the name that the module has once
    // its state is read.
    FormTranslatorVCL()->AddForm(this, Name());
}

void TdmTavorin::AfterConstruction()
{
    // The texts are translated before the inherited step, so whatever that step sets off finds
    // them in the interface language.
    FormTranslatorVCL()->DoFormTranslation();
    TDataModule::AfterConstruction();
}

TFormTranslatorVCL* TdmTavorin::FormTranslatorVCL()
{
    // Created on first use, because ReadState already asks for it while the constructor is
    // running. The module is its owner.
    if (!FFormTranslatorVCL)
        FFormTranslatorVCL = new TFormTranslatorVCL(this);
    return FFormTranslatorVCL;
}

void TdmTavorin::CreateComponents()
{
    faDictXML = new TPzXMLFilesAccessor(this);
    faDictXML->SetName(QStringLiteral("faDictXML"));
    // OpenXMLRepository replaces this root with the dictionary's folder before it connects.
    faDictXML->SetRootFolder(QStringLiteral("/"));
    icDictXML = new TPersaXMLConnector(this);
    icDictXML->SetName(QStringLiteral("icDictXML"));
    icDictXML->SetAccessor(faDictXML);
    TPersaConnector* connector = icDictXML;
    // The accessor asks this handler where an object of a given class and id is stored, and the
    // answer comes back through storageName. It captures the connector pointer alone, not the
    // module.
    faDictXML->XMLStorageInfo = [connector](const QString& className, const QString& id, QString& storageName) {
        DictXMLStorageInfo(connector, className, id, storageName);
    };

    tbModels = MakeSelector(this, "tbModels", "TDictModule");
    tbTables = MakeSelector(this, "tbTables", "TDictTable");
    tbStoredProc = MakeSelector(this, "tbStoredProc", "TDictStoredProc");
    tbViews = MakeSelector(this, "tbViews", "TDictView");
    tbScripts = MakeSelector(this, "tbScripts", "TDictScript");
    tbKind = MakeSelector(this, "tbKind", "TDictFieldKind");
    tbType = MakeSelector(this, "tbType", "TDictFieldType");
    tbTpTrigger = MakeSelector(this, "tbTpTrigger", "TDictTriggerType");
    tbtpScripts = MakeSelector(this, "tbtpScripts", "TDictScriptType");
    // These three are ordered by their command on Id_Help. The tables get no such clause, because
    // their order can change at run time and is worked out by TablesCompare.
    for (TPzPersaSelector* selector : {tbStoredProc, tbViews, tbScripts}) {
        selector->SetOrderByClause(QStringLiteral("Id_Help"));
        selector->SetSorted(true);
    }
    tbTables->SetSorted(true);
    for (TPzPersaSelector* selector : {tbScripts, tbKind, tbType, tbTpTrigger, tbtpScripts})
        selector->SetFieldOptions({TPersaExposerFieldOption::foObjects, TPersaExposerFieldOption::foThorough});
    for (TPzPersaSelector* selector : {tbModels, tbTables, tbStoredProc, tbViews, tbScripts, tbKind, tbType,
                                       tbTpTrigger, tbtpScripts})
        selector->SetConnector(icDictXML);
    if (tbModels->Command()->Text().isEmpty())
        tbModels->SetCommand(QStringLiteral("SELECT * FROM TDictModule"));
    tbTables->SetCommand(QStringLiteral("SELECT * FROM TDictTable"));
    tbKind->SetCommand(QStringLiteral("SELECT * FROM TDictFieldKind"));
    tbType->SetCommand(QStringLiteral("SELECT * FROM TDictFieldType"));
    tbTpTrigger->SetCommand(QStringLiteral("SELECT * FROM TDictTriggerType"));
    tbtpScripts->SetCommand(QStringLiteral("SELECT * FROM TDictScriptType"));
    tbModels->SetCommand(QStringLiteral("SELECT * FROM TDictModule"));

    // The second text names the container in TDictTable that the set exposes, the third the class
    // of the objects in it. They show the details of one table at a time.
    tbFields = MakeExposer(this, "tbFields", "DictFields", "TDictField");
    tbIndex = MakeExposer(this, "tbIndex", "DictIndexes", "TDictIndex");
    tbRelations = MakeExposer(this, "tbRelations", "DictRelations", "TDictRelation");
    tbTriggers = MakeExposer(this, "tbTriggers", "DictTriggers", "TDictTrigger");
    tbLayouts = MakeExposer(this, "tbLayouts", "DictLayouts", "TDictLayout");

    dsModels = MakeSource(this, "dsModels", tbModels);
    dsTables = MakeSource(this, "dsTables", tbTables);
    dsStoredProc = MakeSource(this, "dsStoredProc", tbStoredProc);
    dsViews = MakeSource(this, "dsViews", tbViews);
    dsScripts = MakeSource(this, "dsScripts", tbScripts);
    dsFields = MakeSource(this, "dsFields", tbFields);
    dsIndex = MakeSource(this, "dsIndex", tbIndex);
    dsRelations = MakeSource(this, "dsRelations", tbRelations);
    dsTriggers = MakeSource(this, "dsTriggers", tbTriggers);
    dsLayouts = MakeSource(this, "dsLayouts", tbLayouts);
    dsTbKind = MakeSource(this, "dsTbKind", tbKind);
    dsTbType = MakeSource(this, "dsTbType", tbType);
    dsTpTrigger = MakeSource(this, "dsTpTrigger", tbTpTrigger);
    dstpScripts = MakeSource(this, "dstpScripts", tbtpScripts);

    // The windows fill the action and page collections with the icons
    // they show; the side bar and the language flags are fixed.
    SVGIconImageAction = MakeIcons(this, "SVGIconImageAction", {});
    SVGIconImagePages = MakeIcons(this, "SVGIconImagePages", {});
    // An icon is found by its exact registered name. Several of these, and the six language codes
    // below, are keys in the tables of WorkbenchIcons.cpp, so a renaming there has to be repeated
    // here.
    SVGIconImageSideBar = MakeIcons(this, "SVGIconImageSideBar",
                                    {QStringLiteral("shape"), QStringLiteral("table-large"),
                                     QStringLiteral("database-sync"), QStringLiteral("database-search"),
                                     QStringLiteral("database-edit")});
    LanguageListCollection =
        MakeIcons(this, "LanguageListCollection",
                  {QStringLiteral("it"), QStringLiteral("gb"), QStringLiteral("de"), QStringLiteral("es"),
                   QStringLiteral("fr"), QStringLiteral("pt")});
}

void TdmTavorin::ConnectEvents()
{
    tbModels->AfterScroll = [this](TDataSet* d) { ModulesAfterScroll(d); };
    tbTables->AfterScroll = [this](TDataSet* d) { TablesAfterScroll(d); };
    tbTables->AfterPost = [this](TDataSet* d) {
        // Once the clone is posted there is nothing to go back to. If the id stayed, a later
        // cancel could jump to a table that has nothing to do with it.
        FCloneSourceId.clear();
        if (NotifyDataSetPost)
            NotifyDataSetPost(d);
    };
    tbTables->AfterDelete = [this](TDataSet* d) {
        if (NotifyDataSetDelete)
            NotifyDataSetDelete(d);
    };
    // The highest number is taken before the new record exists, and AfterInsert adds one: with
    // tables numbered 1 and 4 the new one gets 5. While Inserting is set the count starts from 0,
    // so the number is 1.
    tbTables->BeforeInsert = [this](TDataSet*) { FLastTableNumber = Inserting ? 0 : LastTableNumber(); };
    tbTables->AfterInsert = [this](TDataSet* d) {
        if (TField* field = d->FindField(QStringLiteral("Id_help")))
            field->SetAsInteger(FLastTableNumber + 1);
    };
    tbTables->SetOnCompare([this](TObject* s, TObject* a, TObject* b, int& c) { TablesCompare(s, a, b, c); });
    tbTables->SetOnFilterRecord([this](TDataSet* d, bool& accept) { TablesFilterRecord(d, accept); });
    for (TPzPersaSelector* selector : {tbTables, tbStoredProc, tbViews, tbScripts})
        selector->BeforePost = [this](TDataSet* d) { BeforePostModuleObject(d); };
    // Takes the place of the handler that the loop above gave tbTables, so it must stay after that
    // loop. The name is checked first, so that nobody is asked for a module for a table that is
    // then refused.
    tbTables->BeforePost = [this](TDataSet* d) {
        CheckUnstoredTableName();
        BeforePostModuleObject(d);
    };
    // A cancelled table that was never stored would otherwise remain in the list.
    tbTables->AfterCancel = [this](TDataSet*) { DropUnstoredTable(); };
    for (TPzPersaSelector* selector : {tbStoredProc, tbViews, tbScripts}) {
        selector->AfterScroll = [this](TDataSet* d) { OtherAfterScroll(d); };
        selector->SetOnFilterRecord([this](TDataSet* d, bool& accept) { ModuleObjectsFilterRecord(d, accept); });
    }
    tbScripts->AfterDelete = [this](TDataSet* d) {
        if (NotifyDataSetDelete)
            NotifyDataSetDelete(d);
    };
    for (TPzPersaExposer* exposer : {tbFields, tbIndex, tbRelations, tbTriggers, tbLayouts}) {
        exposer->AfterPost = [this](TDataSet* d) { AfterDetailPost(d); };
        exposer->AfterDelete = [this](TDataSet* d) { AfterDetailDelete(d); };
        exposer->AfterScroll = [this](TDataSet* d) { OtherAfterScroll(d); };
    }
    tbRelations->BeforeInsert = [this](TDataSet* d) {
        // The value has to be read here, because after the insert the new record is the current
        // one. Last() moves the cursor on purpose; with no relations the value stays 0.
        IDHelpRel = 0;
        if (d->IsEmpty())
            return;
        d->Last();
        if (TField* field = d->FindField(QStringLiteral("Id_Help")))
            IDHelpRel = field->AsInteger();
    };
    tbRelations->AfterInsert = [this](TDataSet* d) {
        if (TField* field = d->FindField(QStringLiteral("Id_Help")))
            field->SetAsInteger(IDHelpRel);
    };
    // Starting values for a new layout; "M" is the value that isLayoutObjectMappa tests for.
    tbLayouts->AfterInsert = [](TDataSet* d) {
        if (TField* field = d->FindField(QStringLiteral("LayStdType")))
            field->SetAsString(QStringLiteral("L"));
        if (TField* field = d->FindField(QStringLiteral("LayObject")))
            field->SetAsString(QStringLiteral("M"));
    };
}

// ---- Repository ---------------------------------------------------------------------------------------

bool TdmTavorin::Connected() const
{
    return icDictXML->Connected();
}

QString TdmTavorin::DictionaryDir() const
{
    // The scope operator is needed: without it the name would mean this method and not the global
    // that holds the folder.
    return ::DictionaryDir;
}

void TdmTavorin::SetDictionaryDir(const QString& value)
{
    // Brought into the stored form first, so that the same folder given without its last delimiter
    // counts as unchanged and its settings are not loaded again.
    const QString dir = DelimitedFolder(value);
    if (dir == ::DictionaryDir)
        return;
    ::DictionaryDir = dir;
    // The settings must be loaded before the next line, which takes over the table order that
    // applies to the new folder.
    LoadDictionarySettings(dir);
    SetCurrentTableIndexField(DefaultClassOrder);
}

void TdmTavorin::OpenXMLRepository(const QString& dictionaryDir)
{
    const QString dir = DelimitedFolder(dictionaryDir);
    // The old dictionary is closed before the new folder is looked at, so a failed open leaves no
    // dictionary open, not the previous one.
    CloseXMLRepository();
    // Either of the two settings files marks a folder as a dictionary. Only when both are missing
    // is the open refused, and the message then names the current file name, not the old one.
    if (!FileExists(dir + QLatin1String(DictionarySettingsFileName)) &&
        !FileExists(dir + QLatin1String(OldDictionarySettingsFileName)))
        throw EPersaAccessError(Format(ERR_OPEN_DICTIONARY(),
                                       {dir, Format(PzLibMessages::FILE_NOT_FOUND(),
                                                    {dir + QLatin1String(DictionarySettingsFileName)})}));
    FOpenWarnings.clear();
    try {
        if (!FFieldsCreated) {
            CreatePersistentFields();
            ApplyTableOrder();
        }
        // The folder must be set before the connection is made, and old warnings cleared, so that
        // those gathered later belong to this open alone.
        faDictXML->SetRootFolder(dir);
        faDictXML->ClearWarnings();
        icDictXML->SetConnected(true);
        LoadDictionaryObjects(icDictXML, FDictCacheList.get(), true);
        // Comes after the load, which fills the cache it walks, and before the data sets open, so
        // that they show the translated descriptions from the start.
        TranslateStoredLookups();
        QStringList lookupNotes;
        InitDictionaryLookupTables(icDictXML, FDictCacheList.get(), &lookupNotes);
        FOpenWarnings << lookupNotes;
        // tbModels is opened before tbTables because, without a table filter, TablesFilterRecord
        // rejects each record while tbModels is closed.
        for (TDataSet* dataSet : std::initializer_list<TDataSet*>{tbKind, tbType, tbTpTrigger, tbtpScripts,
                                                                  tbStoredProc, tbViews, tbScripts, tbModels,
                                                                  tbTables})
            dataSet->Open();
        CollectOpenWarnings();
    } catch (const std::exception& e) {
        // The cause is taken down before the close below, which may raise an error of its own. The
        // library's exceptions hand over their text as a QString; others give bytes, which are
        // read as UTF-8.
        const QString cause = dynamic_cast<const Exception*>(&e) ? static_cast<const Exception&>(e).Message()
                                                                 : QString::fromUtf8(e.what());
        // A second error while closing is dropped, so that the caller learns why the open failed.
        try {
            CloseXMLRepository();
        } catch (...) {
        }
        throw EPersaAccessError(Format(ERR_OPEN_DICTIONARY(), {dir, cause}));
    }
}

void TdmTavorin::CollectOpenWarnings()
{
    // The objects the open has just loaded are those the check would query
    // the store for again.
    for (const QString& text : CheckDictionaryFolder(icDictXML, FDictCacheList.get()) + faDictXML->Warnings())
        if (!FOpenWarnings.contains(text))
            FOpenWarnings << text;
    // The texts have been copied into FOpenWarnings, where each appears once. The log is replaced
    // only if there is something to report; a clean open leaves earlier messages standing.
    faDictXML->ClearWarnings();
    if (FOpenWarnings.isEmpty())
        return;
    ClearLogMessages();
    for (const QString& text : FOpenWarnings)
        AddLogError(text);
}

void TdmTavorin::TranslateStoredLookups()
{
    // The script types are held as well, so that they keep the text given
    // here for as long as the dictionary is open.
    std::unique_ptr<TPersaQuery> query(icDictXML->CreateQuery());
    query->SetCommand(QStringLiteral("SELECT * FROM TDictScriptType"));
    query->Open();
    for (int i = 0; i < query->ObjectCount(); ++i)
        if (auto* object = dynamic_cast<TPersaObject*>(query->Objects(i)))
            AddObjectReferenced(object, FDictCacheList.get());
    // The query is let go before the objects are changed; the references taken in the loop above
    // keep the script types alive without it.
    query.reset();
    // Goes over the whole cache, not only the script types. Objects for which LookupText has no
    // text, such as tables, keep the description they were stored with.
    for (int i = 0; i < FDictCacheList->Count(); ++i) {
        auto* object = dynamic_cast<TPzPersaObject*>(FDictCacheList->Items(i));
        const QString text = object ? LookupText(object) : QString();
        if (!text.isEmpty())
            object->SetDescription(text);
    }
}

void TdmTavorin::CloseXMLRepository()
{
    // The details go first, since they show lists inside tables that the next steps release. The
    // cache is emptied after the data sets are closed, and the connector is disconnected last,
    // when nothing here uses its objects any more.
    DetachDetails();
    for (TDataSet* dataSet : std::initializer_list<TDataSet*>{tbTables, tbStoredProc, tbViews, tbScripts, tbModels,
                                                              tbTpTrigger, tbtpScripts, tbType, tbKind})
        dataSet->Close();
    ClearDictionaryObjects(FDictCacheList.get());
    icDictXML->SetConnected(false);
}

void TdmTavorin::DetachDetails()
{
    for (TPzPersaExposer* exposer : {tbFields, tbIndex, tbRelations, tbTriggers, tbLayouts}) {
        // Without its subject the set no longer refers to the table, so it cannot show the details
        // of a table that has been left.
        exposer->SetSubject(nullptr);
        exposer->Close();
    }
}

void TdmTavorin::AttachDetails()
{
    // With no current table the details stay closed, as DetachDetails left them.
    TDictTable* table = CurrentTable();
    if (!table)
        return;
    for (TPzPersaExposer* exposer : {tbFields, tbIndex, tbRelations, tbTriggers, tbLayouts}) {
        exposer->SetSubject(table);
        exposer->Open();
    }
}

void TdmTavorin::ClearLogMessages()
{
    FLogMessages->Clear();
}

void TdmTavorin::AddLogError(const QString& text)
{
    FLogMessages->Add(text);
}

// ---- Current objects -------------------------------------------------------------------------------------

TDictTable* TdmTavorin::CurrentTable() const
{
    // Null when the set is closed or has no current table. The pointer brings no reference of its
    // own for the caller, so code that moves the cursor and still needs the object must hold it,
    // as RecordMove does.
    return tbTables->Active() ? dynamic_cast<TDictTable*>(tbTables->CurrentObject()) : nullptr;
}

TDictModule* TdmTavorin::CurrentModule() const
{
    return tbModels->Active() ? dynamic_cast<TDictModule*>(tbModels->CurrentObject()) : nullptr;
}

TDictStoredProc* TdmTavorin::CurrentProc() const
{
    return tbStoredProc->Active() ? dynamic_cast<TDictStoredProc*>(tbStoredProc->CurrentObject()) : nullptr;
}

TDictView* TdmTavorin::CurrentView() const
{
    return tbViews->Active() ? dynamic_cast<TDictView*>(tbViews->CurrentObject()) : nullptr;
}

TDictScript* TdmTavorin::CurrentScripts() const
{
    return tbScripts->Active() ? dynamic_cast<TDictScript*>(tbScripts->CurrentObject()) : nullptr;
}

QString TdmTavorin::CurrentModuleName() const
{
    TDictModule* module = CurrentModule();
    return module ? module->ModName() : QString();
}

// ---- Master and details ------------------------------------------------------------------------------

void TdmTavorin::ModulesAfterScroll(TDataSet* dataSet)
{
    if (NotifyDataSetScroll)
        NotifyDataSetScroll(dataSet);
    for (TPzPersaSelector* selector : {tbTables, tbStoredProc, tbViews, tbScripts}) {
        if (!selector->Active())
            continue;
        // The filters compare with the name of the current module, so the lists have to be read
        // again when that changes. Sets that are closed stay closed, which matters while a
        // dictionary is being opened.
        selector->Close();
        selector->Open();
    }
}

void TdmTavorin::TablesAfterScroll(TDataSet* dataSet)
{
    // The details are switched before the listeners are told, so a listener that looks at them
    // sees those of the new table. Detaching first also covers the case in which no table is
    // current.
    DetachDetails();
    AttachDetails();
    if (NotifyDataSetScroll)
        NotifyDataSetScroll(dataSet);
}

void TdmTavorin::OtherAfterScroll(TDataSet* dataSet)
{
    if (NotifyDataSetScroll)
        NotifyDataSetScroll(dataSet);
}

void TdmTavorin::AfterDetailPost(TDataSet*)
{
    // A detail is kept as part of its table, so posting one field or index means storing the whole
    // table.
    if (TDictTable* table = CurrentTable())
        table->Store(TPersaConflictAction::caFail);
}

void TdmTavorin::AfterDetailDelete(TDataSet* dataSet)
{
    if (TDictTable* table = CurrentTable())
        table->Store(TPersaConflictAction::caFail);
    // A number other than 0 names the field to return to after the delete. It is used once and
    // reset, so that the next delete does not jump to the same place; the layouts do the same with
    // a name.
    if (dataSet == tbFields && LastFldNumFld != 0) {
        tbFields->Locate(QStringLiteral("FldNumFld"), Variant(LastFldNumFld), {});
        LastFldNumFld = 0;
    } else if (dataSet == tbLayouts && !LastLayLgName.isEmpty()) {
        tbLayouts->Locate(QStringLiteral("LayLgName"), Variant(LastLayLgName), {});
        LastLayLgName.clear();
    }
}

// ---- Filters -------------------------------------------------------------------------------------------------

void TdmTavorin::TablesFilterRecord(TDataSet* dataSet, bool& accept)
{
    const QString module = StringValue(dataSet, "ModuleName");
    // A closed tbModels matches nothing. With the filter "ORDERS" and the module filter on, the
    // table orders is accepted only in the current module; with the module filter off it is
    // accepted in any module; with no table filter the module alone decides. Case does not count.
    const bool moduleMatches = tbModels->Active() && SameText(module, CurrentModuleName());
    if (FTableFilter.isEmpty())
        accept = moduleMatches;
    else if (FModuleFilterEnabled)
        accept = SameText(StringValue(dataSet, "TabPhName"), FTableFilter) && moduleMatches;
    else
        accept = SameText(StringValue(dataSet, "TabPhName"), FTableFilter);
}

void TdmTavorin::ModuleObjectsFilterRecord(TDataSet* dataSet, bool& accept)
{
    accept = tbModels->Active() && SameText(StringValue(dataSet, "ModuleName"), CurrentModuleName());
}

void TdmTavorin::ReapplyFilter(TDataSet* dataSet, bool filtered)
{
    if (!dataSet->Active())
        return;
    dataSet->SetFiltered(filtered);
    // Setting the flag is not enough: when the table filter goes from one name to another, the
    // flag is true before and after, and only reopening runs the records through the new
    // condition.
    dataSet->Close();
    dataSet->Open();
}

void TdmTavorin::SetModuleFilterEnabled(bool value)
{
    if (value == FModuleFilterEnabled)
        return;
    FModuleFilterEnabled = value;
    // The tables stay filtered as long as one of the two conditions is in use, whereas the other
    // lists know only the module filter.
    ReapplyFilter(tbTables, FModuleFilterEnabled || !FTableFilter.isEmpty());
    for (TPzPersaSelector* selector : {tbStoredProc, tbViews, tbScripts})
        ReapplyFilter(selector, FModuleFilterEnabled);
}

void TdmTavorin::SetTableFilter(const QString& value)
{
    if (value == FTableFilter)
        return;
    FTableFilter = value;
    ReapplyFilter(tbTables, FModuleFilterEnabled || !FTableFilter.isEmpty());
}

// ---- Ordering of tables ------------------------------------------------------------------------------

void TdmTavorin::SetCurrentTableIndexField(const QString& value)
{
    if (value == FCurrentTableIndexField)
        return;
    FCurrentTableIndexField = value;
    // The order changes while the set is closed, so reopening reads the objects in the new order.
    // A set that was closed is not opened here.
    const bool wasActive = tbTables->Active();
    tbTables->Close();
    ApplyTableOrder();
    if (wasActive)
        tbTables->Open();
}

// Works out how tbTables is ordered from the type of its field named by
// CurrentTableIndexField. The fields exist only once a dictionary has been
// opened, so an order chosen before (the folder's DEFAULTCLASSORDER, or the
// one set at creation) is worked out again when the fields are made.
void TdmTavorin::ApplyTableOrder()
{
    // Reset first, so that an unknown field, or one of a type that cannot be compared, leaves the
    // tables unsorted and not sorted by the previous type.
    FCompareByType = false;
    FCompareDataType = TFieldType::ftUnknown;
    static const TFieldType comparable[] = {TFieldType::ftString,   TFieldType::ftSmallint, TFieldType::ftInteger,
                                            TFieldType::ftWord,     TFieldType::ftDate,     TFieldType::ftTime,
                                            TFieldType::ftDateTime, TFieldType::ftMemo,     TFieldType::ftFmtMemo,
                                            TFieldType::ftFixedChar};
    if (TField* field = tbTables->FindField(FCurrentTableIndexField)) {
        for (TFieldType type : comparable)
            if (field->DataType() == type) {
                FCompareDataType = type;
                FCompareByType = true;
            }
    }
    tbTables->SetSorted(FCompareByType);
}

void TdmTavorin::TablesCompare(TObject*, TObject* object1, TObject* object2, int& compare)
{
    // compare is left as it came in when there is no usable order or an object is missing.
    if (!FCompareByType || !object1 || !object2)
        return;
    const Variant v1 = GetPropValue(*object1, FCurrentTableIndexField, false);
    const Variant v2 = GetPropValue(*object2, FCurrentTableIndexField, false);
    switch (FCompareDataType) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftFixedChar:
        // Compares by character code, so case counts: "Zone" comes before "area".
        compare = CompareStr(v1.ToString(), v2.ToString());
        break;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
        // The sign gives the order: 3 against 7 gives -4, so the first object comes first.
        compare = v1.ToInteger() - v2.ToInteger();
        break;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: {
        // Only the sign of the difference is used. Six hours are 0.25 of a day, and as a whole
        // number that would be 0, making two different times equal.
        const double d = v1.ToDouble() - v2.ToDouble();
        compare = d < 0 ? -1 : (d > 0 ? 1 : 0);
        break;
    }
    default:
        break;
    }
}

// ---- Defaults when posting ----------------------------------------------------------------------------

void TdmTavorin::BeforePostModuleObject(TDataSet* dataSet)
{
    TField* field = dataSet->FindField(QStringLiteral("ModuleName"));
    // A module that is already filled in is never replaced.
    if (!field || !field->AsString().isEmpty())
        return;
    // With the module filter on, the user sees one module only, so its name is used without
    // asking. Otherwise OnSelectModule is offered the current module as its starting value; with
    // no handler, or when it returns false, the field stays empty.
    if (FModuleFilterEnabled) {
        field->SetAsString(CurrentModuleName());
        return;
    }
    QString chosen = CurrentModuleName();
    if (OnSelectModule && OnSelectModule(chosen))
        field->SetAsString(chosen);
}

// ---- Properties ----------------------------------------------------------------------------------------------

QString TdmTavorin::ProjectName() const
{
    const QString dir = DictionaryDir();
    if (dir.isEmpty())
        return QString();
    static const QRegularExpression separators(QStringLiteral("[\\\\/ ]"));
    const QStringList parts = dir.split(separators);
    // Takes the third part from the end. "/work/Shop/Dict/" splits into "", "work", "Shop", "Dict"
    // and "", where the last part comes from the closing delimiter, so the result is "Shop", the
    // folder above the dictionary. With fewer than three parts it is empty.
    return parts.size() > 2 ? parts.at(parts.size() - 3) : QString();
}

int TdmTavorin::LastTableNumber() const
{
    // Starts at 0, so the first table of all gets number 1 from the insert handler.
    int result = 0;
    if (!tbTables->Active())
        return 0;
    for (int i = 0; i < tbTables->ObjectCount(); ++i)
        if (auto* table = dynamic_cast<TDictTable*>(tbTables->Objects(i)))
            result = std::max(result, table->Id_help());
    return result;
}

bool TdmTavorin::isUpdatesPending() const
{
    // The detail sets need not be asked, because a posted or deleted detail is stored with its
    // table straight away.
    for (TPzPersaSelector* selector : {tbModels, tbTables, tbStoredProc, tbViews, tbScripts})
        if (selector->ChangeCount() > 0)
            return true;
    return false;
}

bool TdmTavorin::isTableGroupDataSet(const TDataSet* dataSet) const
{
    return dataSet && (dataSet == tbTables || dataSet == tbFields || dataSet == tbIndex || dataSet == tbRelations ||
                       dataSet == tbTriggers || dataSet == tbLayouts);
}

bool TdmTavorin::isXMLRepositoryEmpty() const
{
    // A closed table list counts as empty too.
    return !(tbTables->Active() && !tbTables->IsEmpty());
}

bool TdmTavorin::isTriggerAuto() const
{
    // Anything but "GEN" counts as automatic, including an empty value or a missing field.
    return StringValue(tbTriggers, "TrgAuto.Id") != QLatin1String("GEN");
}

bool TdmTavorin::isLayoutObjectElenco() const
{
    return StringValue(tbLayouts, "LayObject") == QLatin1String("E");
}

bool TdmTavorin::isLayoutObjectMappa() const
{
    return StringValue(tbLayouts, "LayObject") == QLatin1String("M");
}

QString TdmTavorin::DecodeTrueFalse(bool trueFalse)
{
    return trueFalse ? PzCommonMessages::STR_YES() : PzCommonMessages::STR_NO();
}

void TdmTavorin::FLAGGetText(TField* sender, QString& text, bool displayText)
{
    // The field's own text is needed for editing, so only the display form is turned into words. A
    // value other than "T" or "F" is shown unchanged.
    if (!displayText) {
        text = sender->AsString();
        return;
    }
    text = sender->AsString();
    if (text == QLatin1String("T"))
        text = PzCommonMessages::STR_YES();
    else if (text == QLatin1String("F"))
        text = PzCommonMessages::STR_NO();
}

void TdmTavorin::tbTriggersFldChange(TField* sender)
{
    // Reacts only to a change of the trigger type, which makes the table and field entered for the
    // previous type obsolete.
    if (!sender || sender->FieldName() != QLatin1String("TrgAuto.Id"))
        return;
    for (const char* name : {"TrgStLgTab", "TrgStFld"}) {
        TField* field = tbTriggers->FindField(QString::fromLatin1(name));
        if (!field)
            continue;
        const TFieldNotifyEvent saved = field->OnChange;
        // Clearing a field is a change as well, so its handler is taken off meanwhile. It is put
        // back on both ways out, since an exception would otherwise leave the field without one.
        field->OnChange = nullptr;
        try {
            field->SetAsString(QString());
        } catch (...) {
            field->OnChange = saved;
            throw;
        }
        field->OnChange = saved;
    }
}

QString TdmTavorin::GetClassName(const QString& tableName) const
{
    // A query of its own, so the filters and the cursor of tbTables play no part. The caller owns
    // the query, and the name is copied into the result before the query is released.
    std::unique_ptr<TPersaQuery> query(icDictXML->CreateQuery());
    query->SetCommand(QStringLiteral("SELECT * FROM TDictTable"));
    query->Open();
    for (int i = 0; i < query->ObjectCount(); ++i)
        if (auto* table = dynamic_cast<TDictTable*>(query->Objects(i)); table && SameText(table->TabPhName(), tableName))
            return table->TabLgName();
    return QString();
}

bool TdmTavorin::GetTableDXLength(const QString& tableName, int& dxLength) const
{
    // Set first so that it has a value in each case: false with 0 when there is no such table, and
    // true with 0 when the table lacks the field.
    dxLength = 0;
    TPersaObjectPtr<TDictTable> table(TDictTable::Retrieve(tableName, false, false, icDictXML));
    if (!table)
        return false;
    if (TDictField* field = table->GetFieldByPhName(QStringLiteral("FldPhName")))
        dxLength = field->FldDispWidth();
    return true;
}

// ---- Editing and navigation ----------------------------------------------------------------------------

void TdmTavorin::FullDisableControls()
{
    // Has to be paired with FullEnableControls, which goes through the same data sets; a set added
    // to one list belongs in the other too.
    for (TDataSet* dataSet : std::initializer_list<TDataSet*>{tbFields, tbIndex, tbRelations, tbTriggers,
                                                              tbStoredProc, tbViews, tbScripts, tbModels, tbTables})
        dataSet->DisableControls();
}

void TdmTavorin::FullEnableControls()
{
    for (TDataSet* dataSet : std::initializer_list<TDataSet*>{tbFields, tbIndex, tbRelations, tbTriggers,
                                                              tbStoredProc, tbViews, tbScripts, tbModels, tbTables})
        dataSet->EnableControls();
}

void TdmTavorin::RefreshData()
{
    for (TPzPersaSelector* selector : {tbTables, tbStoredProc, tbViews, tbScripts, tbModels})
        if (selector->Active() && !selector->IsEmpty())
            selector->RefreshCurrentObject();
}

void TdmTavorin::RecordMove(bool up, TDataSet* dataSet)
{
    if (dataSet == tbTables) {
        tbTables->DisableControls();
        try {
            TDictTable* first = CurrentTable();
            if (first) {
                // The smart pointer takes over a reference and releases it at the end, so one is
                // added beforehand. It keeps the first table alive while the cursor moves to its
                // neighbour.
                first->AddRef();
                TPersaObjectPtr<TDictTable> hold(first);
                const int firstNumber = first->Id_help();
                if (up)
                    tbTables->Prior();
                else
                    tbTables->Next();
                TDictTable* second = CurrentTable();
                // At either end of the list the cursor does not move and both pointers are the
                // same, so nothing is swapped. Otherwise the two trade numbers: 3 and 5 become 5
                // and 3, and both are stored.
                if (second && second != first) {
                    first->SetId_help(second->Id_help());
                    second->SetId_help(firstNumber);
                    first->Store(TPersaConflictAction::caFail);
                    second->Store(TPersaConflictAction::caFail);
                }
            }
        } catch (...) {
            tbTables->EnableControls();
            throw;
        }
        tbTables->EnableControls();
        tbFields->Close();
        tbFields->Open();
        return;
    }
    if (dataSet == tbFields) {
        TDictTable* table = CurrentTable();
        if (!table || tbFields->IsEmpty())
            return;
        const int number = tbFields->FieldByName(QStringLiteral("FldNumFld"))->AsInteger();
        // FldNumFld counts from 1, the list from 0. Field 3 has index 2, so up goes to 3 - 2 = 1
        // and down to 3. Field 1 moving up gives -1, and the last of five moving down gives 5;
        // both are refused.
        const int target = up ? number - 2 : number;
        if (target < 0 || target >= table->DictFieldCount())
            return;
        const TBookmark bookmark = tbFields->Bookmark();
        table->_DictFields->Move(number - 1, target);
        table->Store(TPersaConflictAction::caFail);
        tbFields->Refresh();
        // The refresh may have made the bookmark invalid, so it is tested before use.
        if (tbFields->BookmarkValid(bookmark))
            tbFields->GotoBookmark(bookmark);
    }
}

void TdmTavorin::CloneEditCurrentTable()
{
    TDictTable* current = CurrentTable();
    if (!current)
        return;
    TPersaObjectPtr<TDictTable> copy(TPersaObject::Create<TDictTable>(icDictXML));
    copy->Assign(current);
    // The copy must not share the original's physical name or its number, so both are cleared.
    copy->SetTabPhName(QString());
    copy->SetId_help(0);
    // Only the id is kept; DropUnstoredTable retrieves the original with it if the edit is
    // cancelled, and a post clears it.
    FCloneSourceId = current->Id();
    tbTables->AddObject(copy.get());
    tbTables->Edit();
}

void TdmTavorin::CheckUnstoredTableName()
{
    TDictTable* table = CurrentTable();
    // A stored table would find itself under its own id, so only new ones are checked. Finding
    // this same object is no clash either.
    if (!table || table->IsPersistent() || table->Id().isEmpty())
        return;
    TPersaObjectPtr<TDictTable> other(TDictTable::Retrieve(table->Id(), false, false, icDictXML));
    if (other && other.get() != table)
        throw EPersaError(ERR_NOME_TABELLA_ESISTENTE(), {table->TabLgName()});
}

void TdmTavorin::DropUnstoredTable()
{
    TDictTable* table = CurrentTable();
    if (!table || table->IsPersistent())
        return;
    tbTables->RemoveObject(table);
    // Retrieved before the id is cleared. Without a clone source the pointer is null and the
    // cursor stays where the removal left it.
    TPersaObjectPtr<TDictTable> source(
        FCloneSourceId.isEmpty() ? nullptr : TDictTable::Retrieve(FCloneSourceId, false, false, icDictXML));
    FCloneSourceId.clear();
    if (source)
        tbTables->GotoObject(source.get());
}

void TdmTavorin::ChangeModuleOfCurrentTable(const QString& newModuleName)
{
    ChangeModuleOfCurrent(tbTables, newModuleName);
}

void TdmTavorin::ChangeModuleOfCurrentProcedure(const QString& newModuleName)
{
    ChangeModuleOfCurrent(tbStoredProc, newModuleName);
}

void TdmTavorin::ChangeModuleOfCurrentViste(const QString& newModuleName)
{
    ChangeModuleOfCurrent(tbViews, newModuleName);
}

void TdmTavorin::ChangeModuleOfCurrentScripts(const QString& newModuleName)
{
    ChangeModuleOfCurrent(tbScripts, newModuleName);
}

void TdmTavorin::ChangeModuleOfCurrent(TPzPersaSelector* selector, const QString& newModuleName)
{
    auto* object = dynamic_cast<TPersaObject*>(selector->Active() ? selector->CurrentObject() : nullptr);
    if (!object)
        return;
    {
        // The target is looked up before anything changes, so an unknown name leaves the object
        // untouched. The block releases the module again before the move begins.
        TPersaObjectPtr<TDictModule> module(TDictModule::Retrieve(newModuleName, false, false, icDictXML));
        if (!module)
            RaiseDictionaryErrorFmt(ERR_MODULO_NON_TROVATO(), {newModuleName});
    }
    // The model's member upkeep moves it: its file is written in the new
    // module's folder first, then the new module lists it, then the old one
    // lets it go, and the old file is removed last.
    const QString oldModule = GetPropValue(*object, QStringLiteral("ModuleName")).ToString();
    // A name that differs only in case is the same module, so nothing is written.
    if (SameText(oldModule, newModuleName))
        return;
    SetPropValue(*object, QStringLiteral("ModuleName"), Variant(newModuleName));
    try {
        object->Store(TPersaConflictAction::caFail);
    } catch (...) {
        // Back to the old module: its name, and the member lists as stored.
        SetPropValue(*object, QStringLiteral("ModuleName"), Variant(oldModule));
        // A failure of the undo is swallowed, so that the rethrow below passes on the error of the
        // Store.
        try {
            UndoModuleMove(object, oldModule, newModuleName);
        } catch (...) {
        }
        throw;
    }
    selector->RefreshCurrentObject();
}

bool TdmTavorin::JumpToClass(const QString& className)
{
    // Retrieved from the store, not from tbTables, whose filter may hide it. The pointer keeps the
    // table alive while the lists are reopened underneath.
    TPersaObjectPtr<TDictTable> table(TDictTable::Retrieve(className, false, false, icDictXML));
    if (!table)
        DatabaseError(Format(ERR_CLASSE_NON_TROVATA(), {className}));
    // The module has to be found first: scrolling to it reopens tbTables with that module's
    // tables, and only then can the class be located there. Failures raise an exception, so the
    // method returns true or not at all.
    if (!tbModels->Locate(QStringLiteral("ModName"), Variant(table->ModuleName()),
                          {TLocateOption::loCaseInsensitive}))
        DatabaseError(Format(ERR_MODULO_NON_TROVATO(), {table->ModuleName()}));
    if (!tbTables->Locate(QStringLiteral("TabLgName"), Variant(table->TabLgName()),
                          {TLocateOption::loCaseInsensitive}))
        DatabaseError(Format(ERR_CLASSE_NON_TROVATA(), {table->TabLgName()}));
    return true;
}

void TdmTavorin::AssignIdHelp()
{
    if (TDictTable* table = CurrentTable()) {
        table->CalcIdHelp();
        table->Store(TPersaConflictAction::caFail);
    }
}

void TdmTavorin::AggiornaIdproperty()
{
    if (!tbFields->Active())
        return;
    tbFields->First();
    while (!tbFields->Eof()) {
        TField* name = tbFields->FieldByName(QStringLiteral("FldLgName"));
        // An exact comparison, so an "Id" already in the right form is not posted again. Each Post
        // also stores the table through AfterDetailPost.
        if (name->AsString() == QLatin1String("ID")) {
            tbFields->Edit();
            name->SetAsString(QStringLiteral("Id"));
            tbFields->Post();
        }
        tbFields->Next();
    }
}

bool TdmTavorin::UpdateContainersToVirtual(const TPzProgressEvent& progressEvent)
{
    std::unique_ptr<TPersaQuery> query(icDictXML->CreateQuery());
    query->SetCommand(QStringLiteral("SELECT * FROM TDictTable ORDER BY Description"));
    query->Open();
    // The kind with id "1" is fetched once and shared by the fields that need it. If it does not
    // exist, no field is changed.
    TPersaObjectPtr<TDictFieldKind> readOnly(TDictFieldKind::Retrieve(QStringLiteral("1"), false, false, icDictXML));
    for (int i = 0; i < query->ObjectCount(); ++i) {
        auto* table = dynamic_cast<TDictTable*>(query->Objects(i));
        if (!table)
            continue;
        // When the callback returns false the run ends here, and the tables handled before this
        // one have already been stored.
        if (progressEvent && !progressEvent(Format(MSG_ELABORA_TABELLA(), {table->TabPhName()}), 1))
            return false;
        for (int f = 0; f < table->DictFieldCount(); ++f) {
            TDictField* field = table->GetDictFields(f);
            // Only container fields whose kind is still 0 are changed, so a second run finds
            // nothing more to convert. A field without a kind is left as it is.
            if (field->FieldType() == DictFieldTypes::Container && field->FldKind() && field->FieldKind() == 0 &&
                readOnly)
                field->SetFldKind(readOnly.get());
        }
        table->Store(TPersaConflictAction::caFail);
    }
    return true;
}
