/*
 * Writes the help of an application's menu from two sources: the menu items of a repository opened
 * for the run, and the table dictionary behind the given connector. CreaHelpMenu first renumbers
 * the dictionary, then sorts the root items and lets WalkMenu descend through them, gathering list
 * lines, index entries and detail pages in one TMenuHelpRun. Tables whose page is not yet in
 * DoneList get a table page afterwards, and the menu page is written last. A stop from the
 * progress callback ends the run before that page.
 */
#include "DPersaHelpFunzioniNv.h"

#include "CVModel.h"
#include "DictModel.h"
#include "Format.h"
#include "GryGlobal.h"
#include "PersaConnector.h"
#include "PersaObjectReference.h"
#include "PersaQuery.h"
#include "PersaXML.h"
#include "PzHelpMarkdown.h"
#include "PzStrUtils.h"
#include "Reflection.h"
#include "StringList.h"
#include "TavorinHelpGen.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace GryGlobal;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// One run over the menu: the dictionary, the pages and the progress.
struct TMenuHelpRun {
    TObjectList* DictCacheList = nullptr;
    TPersaConnector* Connector = nullptr;
    TMDHelpStructure* Help = nullptr;
    TPzProgressEvent Progress;
    TStringList Lines;
    // Numbers of the form pages already made, as decimal text. GenerateFormHelp reads and extends
    // the list, and the closing pass over the tables skips what it holds.
    TStringList DoneList;
    bool Stopped = false;

    // Describes the sub-items of `item`, not `item` itself, and calls itself for the level below.
    // `depth` is 0 under a root item and sets both the indent and the index level.
    void WalkMenu(TCVMenuItem* item, const QString& path, int depth);
};

TCVFunction* FunctionOf(TCVMenuItem* item)
{
    // The cast stays inside the try because reading the function can itself raise. A function of
    // another class also gives null.
    try {
        return dynamic_cast<TCVFunction*>(item->GetID_Function());
    } catch (const Exception&) {
        // An unreadable function counts as none.
        return nullptr;
    }
}

void TMenuHelpRun::WalkMenu(TCVMenuItem* item, const QString& path, int depth)
{
    const QString indent(2 * depth, QLatin1Char(' '));
    for (int i = 0; i < item->GetSubItemsCount() && !Stopped; ++i) {
        auto* sub = dynamic_cast<TCVMenuItem*>(item->GetSubItems(i));
        if (!sub)
            continue;
        TCVFunction* function = FunctionOf(sub);
        if (!function)
            continue;
        if (Progress && !Progress(Format(MSG_CREA_HELP_VOCE_MENU(), {sub->Description()}), 1)) {
            // A stop ends the whole run, not only this level.
            Stopped = true;
            return;
        }
        QString className = function->GetPOClassName();
        TPersaObjectPtr<TDictTable> table(FindOrRetrieveDictTable(Connector, DictCacheList, className));
        // An item whose function names no known table is left out with its
        // own sub-items; its siblings are still described.
        if (!table)
            continue;
        const int helpContext = function->GetHelpContext();
        // A help context of the function wins; otherwise the number comes from the table. Context
        // 0 with table help id 12 gives 120000, the number the closing pass uses for that table's
        // page.
        const qint64 pageId = helpContext != 0 ? helpContext : qint64(table->Id_help()) * 10000;
        // Levels 1 and 2 are taken by the help name and the root items, so depth 0 starts at 3.
        Help->AddContextIndex(depth + 3, MarkdownLinkText(sub->Description()), HelpContextPrefix, int(pageId));
        if (helpContext != 0) {
            Lines.Add(CRLF + indent + QStringLiteral(" - [") + MarkdownLinkText(sub->Description()) +
                      QStringLiteral("](") + QString::number(pageId) + QLatin1Char(')'));
            // With detailsOnly true this call makes pages for the table's details and does not
            // enter the table's own number in DoneList.
            GenerateFormHelp(table.get(), int(pageId), Help, QStringLiteral("Menu: ") + path, true, &DoneList);
        } else {
            GenerateFormHelp(table.get(), int(pageId), Help, QStringLiteral("Menu: ") + path, true, &DoneList);
            AddMenuTableLine(Connector, table->TabPhName(), function->GetPOClassName(), sub->Description(), &Lines,
                             indent);
        }
        if (sub->GetSubItemsCount() > 0) {
            // A second entry with context 0 heads the sub-items, which follow one level deeper.
            Help->AddContextIndex(depth + 3, MarkdownLinkText(sub->Description()), HelpContextPrefix, 0);
            WalkMenu(sub, QStringLiteral(" - ") + sub->Description(), depth + 1);
        }
    }
}

} // namespace

const TClassInfo& TdmPersaHelpFunzioni::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TdmPersaHelpFunzioni>("TdmPersaHelpFunzioni")
                                     .Parent<TDataModule>()
                                     .Factory<TComponent*>());
    return info;
}

TdmPersaHelpFunzioni::TdmPersaHelpFunzioni(TComponent* owner) : TDataModule(owner) {}

TdmPersaHelpFunzioni::~TdmPersaHelpFunzioni() = default;

bool TdmPersaHelpFunzioni::CreaHelpMenu(TObjectList* dictCacheList, TPersaConnector* connector,
                                        const QString& dictionaryDir, int id, const QString& helpName,
                                        TMDHelpStructure* helpPrjOptions, const TPzProgressEvent& progressEvent)
{
    // The repository, open for this run only; closed also on an exception.
    TPersaXMLConnector menuConnector;
    auto* accessor = new TXMLFilesAccessor(&menuConnector);
    // The folder is formed by plain joining, so dictionaryDir must end in a delimiter:
    // "/app/Dict/" gives "/app/Dict/../Config/".
    accessor->SetRootFolder(dictionaryDir + QStringLiteral("../Config/"));
    menuConnector.SetAccessor(accessor);
    // Declared after the connector and before the menu query, so on leaving the query goes first,
    // then the stores are cleared, then the connector is destroyed.
    struct TCloseRepository {
        TPersaXMLConnector& Connector;
        ~TCloseRepository() { Connector.ObjectStores()->Clear(); }
    } closeRepository{menuConnector};

    TMenuHelpRun run;
    run.DictCacheList = dictCacheList;
    run.Connector = connector;
    run.Help = helpPrjOptions;
    run.Progress = progressEvent;

    helpPrjOptions->AddContextIndex(1, MarkdownLinkText(helpName), HelpContextPrefix, 0);
    helpPrjOptions->AddContextIndex(
        2, MarkdownLinkText(Format(CST_TITOLETTO_MENU(), {QString(), QString(), DictionaryName})), HelpContextPrefix,
        1000);
    run.Lines.Add(QStringLiteral("##  ") + helpName + QLatin1Char(' '));
    run.Lines.Add(Format(CST_ELENCO_FUNZIONI(), {CRLF, QStringLiteral("### "), CRLF + QStringLiteral("---")}));
    run.Lines.Add(CRLF);
    // Page numbers are computed from the help ids, so these must be settled before the first page
    // or link is made.
    if (!ReassignHelpIds(connector, progressEvent))
        return false;

    std::unique_ptr<TPersaQuery> menu(menuConnector.CreateQuery());
    menu->SetCommand(QStringLiteral("SELECT * FROM TCVMenuItem"));
    menu->Open();
    // The pointers come from `menu`, which has to stay open until the walk is over.
    std::vector<TCVMenuItem*> roots;
    for (int i = 0; i < menu->ObjectCount(); ++i)
        if (auto* item = dynamic_cast<TCVMenuItem*>(menu->Objects(i)); item && item->GetRootIndex() != 0)
            roots.push_back(item);
    // The main menu in its order; items of one position by their id.
    std::stable_sort(roots.begin(), roots.end(), [](TCVMenuItem* a, TCVMenuItem* b) {
        // Root index 2 with id 7, 1 with id 9 and 2 with id 3 come out as ids 9, 3, 7.
        if (a->GetRootIndex() != b->GetRootIndex())
            return a->GetRootIndex() < b->GetRootIndex();
        return a->Id() < b->Id();
    });
    for (TCVMenuItem* item : roots) {
        run.Lines.Add(Format(CST_TITOLETTO_MENU(), {CRLF, QStringLiteral("#### "), item->Description()}));
        helpPrjOptions->AddContextIndex(2, MarkdownLinkText(item->Description()), HelpContextPrefix, 0);
        run.WalkMenu(item, item->Description(), 0);
        if (run.Stopped)
            return false;
        run.Lines.Add(CRLF);
    }

    std::unique_ptr<TPersaQuery> tables(connector->CreateQuery());
    tables->SetCommand(QStringLiteral("SELECT * FROM TDictTable ORDER BY Description"));
    tables->Open();
    for (int i = 0; i < tables->ObjectCount(); ++i) {
        auto* table = dynamic_cast<TDictTable*>(tables->Objects(i));
        if (!table || table->Id_help() == 0 || SameText(table->TabPhName(), QStringLiteral("PZPO")))
            continue;
        const qint64 pageId = qint64(table->Id_help()) * 10000;
        // A detail of a menu table already has a form page under this number, and a table page
        // would take the number a second time.
        if (run.DoneList.IndexOf(QString::number(pageId)) >= 0)
            continue;
        GenerateTableHelp(table, int(pageId), helpPrjOptions);
    }
    run.Lines.Add(CRLF);
    run.Lines.Add(CRLF);
    run.Lines.Add(QStringLiteral("..."));
    // Made when its lines are complete; a stopped run has returned before this point.
    helpPrjOptions->CreateHelpPage(id, run.Lines, HelpContextPrefix, QStringLiteral("MENU"),
                                   helpName + QStringLiteral(";Struttura del menù pricipale"), QString());
    return true;
}
