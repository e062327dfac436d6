/*
 * Turns the table dictionary into Markdown help pages. GenerateSchemaHelp drives a full run: it
 * renumbers the tables, makes table and stored procedure pages while collecting rows that link to
 * them, and writes the schema page at the end. The menu help instead enters through
 * GenerateFormHelp, which follows container fields from table to table and records finished pages
 * in a caller's list. A table's page number is its help id times 10000 in both, and an id of 0
 * generally means no link. Page text is gathered in string lists and handed to TMDHelpStructure
 * together with the shared HelpContextPrefix.
 */
#include "TavorinHelpGen.h"

#include "DateUtils.h"
#include "DictModel.h"
#include "Format.h"
#include "GryGlobal.h"
#include "Numbers.h"
#include "PersaConnector.h"
#include "PersaObjectReference.h"
#include "PersaQuery.h"
#include "PzCommonMessages.h"
#include "PzHelpMarkdown.h"
#include "PzStrUtils.h"
#include "StringList.h"

#include <algorithm>
#include <memory>

using namespace GryGlobal;

// When true, pages and field paragraphs leave out the line with the revision date. It has to be
// set before generation starts, as it is read while the lines are being made.
bool HelpMenuMode = false;
QString HelpContextPrefix;
// Replaces the current time in the generated pages when set, so that two runs can give the same
// text. Left empty, Now() is used.
std::function<TDateTime()> HelpGenClock;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString TAB = QStringLiteral("\t");

TDateTime GenerationTime()
{
    return HelpGenClock ? HelpGenClock() : Now();
}

// Builds a Markdown link whose target is a bare page number: the text A[1] with 120000 becomes
// [A\[1\]](120000). The text is escaped here, so callers pass it without link escapes.
QString Link(const QString& text, qint64 id)
{
    return QLatin1Char('[') + MarkdownLinkText(text) + QStringLiteral("](") + QString::number(id) +
           QLatin1Char(')');
}

// The caller owns the opened query and keeps it alive while it works with the objects read from
// it.
std::unique_ptr<TPersaQuery> OpenQuery(TPersaConnector* connector, const QString& command)
{
    std::unique_ptr<TPersaQuery> query(connector->CreateQuery());
    query->SetCommand(command);
    query->Open();
    return query;
}

// The closing lines of every page: the revision line unless the help-menu
// pages are generated.
void AddPageEnd(TStrings* lines, TDateTime revision)
{
    lines->Add(CRLF);
    if (!HelpMenuMode)
        lines->Add(CRLF + Format(CST_ULTIMA_VERSIONE(), {DateTimeToStr(revision)}));
    lines->Add(CRLF);
    lines->Add(QStringLiteral("..."));
}

QString SizeCell(const TDictField* field)
{
    // A length wins over a precision. Length 30 gives "30" here and a blank in DecimalsCell;
    // length 0 with precision 10 and 2 decimals gives "10" here and "2" there. With all three at 0
    // both cells hold one blank, which keeps the column in place.
    if (field->FldLen() != 0)
        return QString::number(field->FldLen());
    if (field->FldPrcsn() != 0 || field->FldDec() != 0)
        return QString::number(field->FldPrcsn());
    return QStringLiteral(" ");
}

QString DecimalsCell(const TDictField* field)
{
    if (field->FldLen() != 0)
        return QStringLiteral(" ");
    if (field->FldPrcsn() != 0 || field->FldDec() != 0)
        return QString::number(field->FldDec());
    return QStringLiteral(" ");
}

QString ReferenceCell(TDictTable* table, const TDictField* field)
{
    // The cell has three outcomes: no for a field without a lookup table, a link when the lookup
    // class is known and has a help id, and a plain yes for a lookup whose page cannot be linked.
    if (field->FldLkTable().isEmpty())
        return PzCommonMessages::STR_NO();
    int idHelp = 0;
    QString description, lgName;
    bool cached = false;
    if (GetTableInfo(table->Connector(), field->FldLkClass(), idHelp, description, lgName, cached, true) &&
        idHelp != 0)
        return Link(MarkdownCellText(lgName), qint64(idHelp) * 10000);
    return PzCommonMessages::STR_YES();
}

void AddFieldRows(TDictTable* table, TStrings* lines)
{
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* field = table->GetDictFields(i);
        if (field->Id_help() == 0)
            continue;
        // The ten cells must stay in the order and number of the heading and of the separator row
        // that GenerateTableHelp writes. Free texts pass through MarkdownCellText, because a bar
        // or a line break inside one would split the row.
        const QStringList cells{
            QStringLiteral("**") + MarkdownCellText(field->FldLgName()) + QStringLiteral("**"),
            MarkdownCellText(field->FldPhName()),
            MarkdownCellText(field->DesType()),
            ReferenceCell(table, field),
            SizeCell(field),
            QString::number(field->FldDispWidth()),
            DecimalsCell(field),
            BoolToYesNo(field->FldRqd()),
            BoolToYesNo(field->FldLocalized()),
            MarkdownCellText(field->TranslatedDescription()),
        };
        lines->Add(QLatin1Char('|') + cells.join(QLatin1Char('|')) + QLatin1Char('|'));
    }
}

// A column header of the index, relation, trigger, procedure and view lists.
QString ColumnHeader(const QString& message)
{
    // The same four arguments serve several messages: a line break, a tab, an empty text and a
    // second tab.
    return Format(message, {CRLF, TAB, QString(), TAB});
}

void AddPredefinedRecords(TDictTable* table, TStrings* lines)
{
    // The column positions are written as RTF tab stops: \pard resets the paragraph and each \tx
    // sets one stop. The same prefix is repeated before the names and before every record.
    QString tabs = QStringLiteral("\\pard");
    QString names = QStringLiteral(" ");
    int width = 0;
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* field = table->GetDictFields(i);
        if (SameText(field->FldLgName(), QStringLiteral("UpdateTimeStamp")))
            continue;
        // A column is as wide as its display width, at most 50, or as its name if that is longer,
        // and the stops add up. Widths 3 and 80 with the names "Id" and "Description" give totals
        // 3 and 53, hence stops 400, the minimum, and 6360.
        const int w = std::min(field->FldDispWidth(), 50);
        width += std::max(w, int(field->FldLgName().length()));
        tabs += QStringLiteral("\\tx") + QString::number(std::max(width * 120, 400));
        names += field->FldLgName() + TAB;
    }
    lines->Add(CRLF + tabs + names);
    TStringList records;
    // One line of TimRecords is one record, with its values separated by bars.
    records.SetText(table->TimRecords());
    for (int i = 0; i < records.Count(); ++i) {
        QStringList values;
        SplitByChar(QLatin1Char('|'), records[i], values);
        // Values beyond the 255th are dropped.
        if (values.size() > 255)
            values = values.mid(0, 255);
        QString line = QStringLiteral(" ");
        for (const QString& value : values)
            line += value + TAB;
        lines->Add(CRLF + tabs + line);
    }
}

// One class section of the schema page; false when the progress callback
// asked to stop.
bool AddTableKindSection(TPersaConnector* connector, int kind, const QString& heading, TStrings* lines,
                         TMDHelpStructure* help, const TPzProgressEvent& progress)
{
    help->AddContextIndex(2, TableKindName(kind), HelpContextPrefix, 0);
    lines->Add(CRLF);
    lines->Add(Format(heading, {CRLF, QStringLiteral("#### ")}));
    lines->Add(Format(CST_TABELLA_NOME_CLASSE_DES(), {CRLF, QString(), TAB, TAB, TAB, TAB}));
    // The query reads all tables for each section and the loop picks those of the wanted kind, so
    // the rows of a section are sorted by description.
    auto query = OpenQuery(connector, QStringLiteral("SELECT * FROM TDictTable ORDER BY Description"));
    for (int i = 0; i < query->ObjectCount(); ++i) {
        auto* table = dynamic_cast<TDictTable*>(query->Objects(i));
        if (!table || table->Id_help() == 0 || table->GetTableKind() != kind)
            continue;
        // Asked before the index entry and page of this table are made, so a stop leaves no entry
        // without its page.
        if (progress && !progress(Format(MSG_CREA_HELP_TABELLA(), {table->TabLgName()}), 1))
            return false;
        const qint64 pageId = qint64(table->Id_help()) * 10000;
        help->AddContextIndex(3, MarkdownLinkText(table->TabLgName() + QStringLiteral(" - ") + table->TranslatedDescription()),
                              HelpContextPrefix, int(pageId));
        GenerateTableHelp(table, int(pageId), help);
        // The row collected here becomes part of the schema page, which the caller writes after
        // the sections are done.
        AddTableListRow(table, table->TabPhName(), table->TabLgName(), lines);
    }
    return true;
}

} // namespace

QString MarkdownCellText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    // Keeps a text within one table cell. A bar is escaped, and a break becomes one blank whether
    // it is CR, LF or the pair, so "a|b", CRLF, "c" turns into "a\|b c".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('|'))
            result += QStringLiteral("\\|");
        else if (c == QLatin1Char('\r')) {
            result += QLatin1Char(' ');
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n'))
            result += QLatin1Char(' ');
        else
            result += c;
    }
    return result;
}

QString MarkdownLinkText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Brackets would end the link text early, and a backslash of the text itself would be
        // taken for an escape, so the three get a backslash in front.
        if (c == QLatin1Char('\\') || c == QLatin1Char('[') || c == QLatin1Char(']'))
            result += QLatin1Char('\\');
        result += c;
    }
    return result;
}

bool ReassignHelpIds(TPersaConnector* connector, const TPzProgressEvent& progress)
{
    auto query = OpenQuery(connector, QStringLiteral("SELECT * FROM TDictTable"));
    // Runs before the pages are made, because page numbers and links are computed from the stored
    // ids. Tables handled before a stop keep their new ids.
    for (int i = 0; i < query->ObjectCount(); ++i) {
        auto* table = dynamic_cast<TDictTable*>(query->Objects(i));
        if (!table)
            continue;
        if (progress && !progress(Format(MSG_ASSEGNA_HELP_ID(), {table->TabLgName()}), 1))
            return false;
        table->CalcIdHelp();
        // With caFail a conflict with another change of the table is reported as a failure and not
        // settled silently.
        table->Store(TPersaConflictAction::caFail);
    }
    return true;
}

void AddNoteParagraph(TStrings* lines, const QString& note, bool withHeading)
{
    // An empty note leaves no trace, neither the heading nor the line break before it.
    if (note.isEmpty())
        return;
    lines->Add(CRLF);
    if (withHeading)
        lines->Add(Format(CST_NOTE(), {CRLF, QString()}));
    TStringList noteLines;
    noteLines.SetText(note);
    // The line break in front of each entry keeps the lines of the note apart, whereas
    // AddTextLines copies lines unchanged.
    for (int i = 0; i < noteLines.Count(); ++i)
        lines->Add(CRLF + QLatin1Char(' ') + noteLines[i]);
}

void AddTextLines(const QString& text, TStrings* lines)
{
    TStringList textLines;
    textLines.SetText(text);
    for (int i = 0; i < textLines.Count(); ++i)
        lines->Add(textLines[i]);
}

void AddTableListRow(TDictTable* table, const QString& physicalName, const QString& className,
                     TStrings* lines)
{
    // Shorter names are filled up to 30 characters; longer ones are kept whole.
    const QString padded = physicalName.leftJustified(30, QLatin1Char(' '));
    int idHelp = 0;
    QString description, lgName;
    bool cached = false;
    // A class the dictionary does not know is listed by its names alone. A known one also gets its
    // description, and its name becomes a link just when it has a help id to point to.
    if (!GetTableInfo(table->Connector(), className, idHelp, description, lgName, cached, true))
        lines->Add(CRLF + className + TAB + padded);
    else if (idHelp != 0)
        lines->Add(CRLF + Link(className, qint64(idHelp) * 10000) + TAB + padded + TAB + description);
    else
        lines->Add(CRLF + className + TAB + padded + TAB + description);
}

void GenerateTableHelp(TDictTable* table, int pageId, TMDHelpStructure* help)
{
    const QString k0 = TableKindName(0);
    TStringList lines;
    lines.Add(QStringLiteral("##  ") + k0 + QLatin1Char(' ') + table->TabLgName() + QStringLiteral(" (") +
              table->TabPhName() + QLatin1Char(')'));
    lines.Add(CRLF + QStringLiteral("###  ") + table->TranslatedDescription() + CRLF + QStringLiteral("---"));
    lines.Add(CRLF);
    lines.Add(Format(CST_TITOLETTO_STRUTTURA(), {CRLF, QStringLiteral("#### "), k0}));
    const QString bar = QStringLiteral("|");
    // Eleven bars enclose ten columns, which must agree with the separator row below and with the
    // cells of AddFieldRows.
    lines.Add(Format(CST_STRUTTURA_CAMPI(), {bar, bar, bar, bar, bar, bar, bar, bar, bar, bar, bar}));
    lines.Add(QStringLiteral("|-|-|-|-|-|-|-|-|-|-|"));
    AddFieldRows(table, &lines);
    lines.Add(CRLF);
    if (table->TabCache())
        lines.Add(Format(CST_TAB_CACHE(), {CRLF, QString()}));
    if (table->TabInMem())
        lines.Add(Format(CST_TAB_MEMORIA(), {CRLF, QString()}));
    // The sections for indexes, relations and triggers are built alike: heading and column titles
    // appear when the table has at least one entry, and entries with help id 0 are then passed
    // over.
    if (table->DictIndexeCount() > 0) {
        lines.Add(CRLF);
        lines.Add(Format(CST_TITOLETTO_INDICI(), {CRLF, QStringLiteral("#### "), k0}));
        lines.Add(ColumnHeader(CST_STRUTT_INDICI_CAMPI()));
        lines.Add(ColumnHeader(CST_STRUTT_INDICI_DESC()));
        for (int i = 0; i < table->DictIndexeCount(); ++i) {
            TDictIndex* index = table->GetDictIndexes(i);
            if (index->Id_Help() == 0)
                continue;
            // The help ids of indexes, relations and triggers are link targets as they stand; the
            // factor 10000 is applied to table ids alone.
            lines.Add(CRLF + QStringLiteral("\t ") + Link(index->KeyLgName(), index->Id_Help()) + TAB +
                      index->KeyFlds());
            lines.Add(CRLF + QStringLiteral("\t\t") + index->Description());
        }
    }
    if (table->DictRelationCount() > 0) {
        lines.Add(CRLF);
        lines.Add(Format(CST_TITOLETTO_RELAZIONI(), {CRLF, QStringLiteral("#### ")}));
        lines.Add(ColumnHeader(CST_STRUTT_REL_NOME()));
        lines.Add(ColumnHeader(CST_STRUTT_REL_TAB_CAMPI()));
        for (int i = 0; i < table->DictRelationCount(); ++i) {
            TDictRelation* relation = table->GetDictRelations(i);
            if (relation->Id_Help() == 0)
                continue;
            lines.Add(CRLF + QStringLiteral("\t ") + Link(relation->RelName(), relation->Id_Help()) + TAB +
                      relation->RelLgTFlds());
            lines.Add(CRLF + QStringLiteral("\t ") + relation->RelLookTab() + TAB + relation->RelLkTFlds());
            lines.Add(CRLF);
        }
    }
    if (table->DictTriggerCount() > 0) {
        lines.Add(CRLF);
        lines.Add(Format(CST_TITOLETTO_TRIGGERS(), {CRLF, QStringLiteral("#### ")}));
        lines.Add(ColumnHeader(CST_TRIGGERS_NOME_DESC()));
        lines.Add(ColumnHeader(CST_TRIGGERS_TAB_CAMPI()));
        for (int i = 0; i < table->DictTriggerCount(); ++i) {
            TDictTrigger* trigger = table->GetDictTriggers(i);
            if (trigger->Id_Help() == 0)
                continue;
            lines.Add(CRLF + QStringLiteral("\t ") + Link(trigger->TrgName(), trigger->Id_Help()) + TAB +
                      trigger->Description());
            lines.Add(CRLF + QStringLiteral("\t ") + trigger->TrgStLgTab() + TAB + trigger->TrgStFld());
            lines.Add(CRLF);
        }
    }
    // The records come from text held in the dictionary entry, so no data table is read for them.
    if (!table->TimRecords().isEmpty()) {
        lines.Add(CRLF);
        lines.Add(Format(CST_TITOLETTO_TAB_MEMORIA(), {CRLF, QStringLiteral("#### ")}));
        AddPredefinedRecords(table, &lines);
    }
    AddNoteParagraph(&lines, table->Note(), true);
    // Table pages carry the time of generation, while a stored procedure's page carries the time
    // stamp of the procedure.
    AddPageEnd(&lines, GenerationTime());
    // The description is cut to 50 characters for the search words, which are separated by
    // semicolons; the page itself shows it in full.
    help->CreateHelpPage(pageId, lines, HelpContextPrefix, k0.toUpper() + QLatin1Char('_') + table->TabLgName(),
                         table->TabLgName() + QLatin1Char(';') + table->TranslatedDescription().left(50),
                         QString());
}

void GenerateStoredProcHelp(TDictStoredProc* proc, int pageId, TMDHelpStructure* help)
{
    TStringList lines;
    lines.Add(Format(CST_STORED_PROC(), {QString(), QStringLiteral("## "), proc->SpLgName()}));
    lines.Add(CRLF + QStringLiteral("###  ") + proc->Description() + CRLF + QStringLiteral("---"));
    lines.Add(CRLF);
    // Pairs each database's source text with its heading, in the order of output. A procedure
    // written for two databases gets two blocks, and the empty texts are skipped.
    const std::pair<QString, QString> dialects[] = {
        {proc->SpMsSql(), CST_STORED_PROC_SQL()},
        {proc->SpOracle(), CST_STORED_PROC_ORACLE()},
        {proc->SpDb2(), CST_STORED_PROC_DB2()},
        {proc->SpIB(), CST_STORED_PROC_IB()},
    };
    for (const auto& [text, heading] : dialects) {
        if (text.isEmpty())
            continue;
        lines.Add(Format(heading, {CRLF, QString(), CRLF}));
        AddTextLines(text, &lines);
        lines.Add(CRLF);
    }
    AddPageEnd(&lines, proc->UpdateTimeStamp());
    help->CreateHelpPage(pageId, lines, HelpContextPrefix, proc->SpLgName(), proc->SpLgName(), QString());
}

bool GenerateSchemaHelp(TPersaConnector* connector, int pageId, const QString& helpName,
                        TMDHelpStructure* help, const TPzProgressEvent& progress)
{
    // The index file writes every description as the text of a link.
    help->AddContextIndex(1, MarkdownLinkText(helpName), HelpContextPrefix, 0);
    help->AddContextIndex(2, QStringLiteral("Schema database"), HelpContextPrefix, 1000);
    TStringList lines;
    lines.Add(QStringLiteral("##  ") + helpName + QLatin1Char(' '));
    lines.Add(Format(CST_DEF_SCHEMA_DB(), {CRLF, QStringLiteral("### "), CRLF + QStringLiteral("---")}));
    lines.Add(CRLF);
    // Must come before the sections, which build their links and page numbers from the ids. A stop
    // here returns before the schema page is written.
    if (!ReassignHelpIds(connector, progress))
        return false;
    // A stop within a table section is remembered and not acted on at once: the following sections
    // are still entered, and the result is false at the end. A stop among the procedures or views
    // returns immediately, without the schema page.
    bool result = true;
    if (!AddTableKindSection(connector, 0, CST_TITOLETTO_ARCHIVI(), &lines, help, progress))
        result = false;
    if (!AddTableKindSection(connector, 1, CST_TITOLETTO_TAB_MEM(), &lines, help, progress))
        result = false;
    if (!AddTableKindSection(connector, 2, CST_TITOLETTO_TAB_SYS(), &lines, help, progress))
        result = false;
    lines.Add(CRLF);
    {
        // The block closes this query before the one for the views is opened.
        auto query = OpenQuery(connector, QStringLiteral("SELECT * FROM TDictStoredProc"));
        if (query->ObjectCount() > 0) {
            lines.Add(Format(CST_TITOLETTO_STORED_PROC(), {CRLF, QStringLiteral("#### ")}));
            lines.Add(ColumnHeader(CST_STORED_PROC_DES()));
            for (int i = 0; i < query->ObjectCount(); ++i) {
                auto* proc = dynamic_cast<TDictStoredProc*>(query->Objects(i));
                if (!proc)
                    continue;
                if (progress && !progress(Format(MSG_CREA_HELP_PROCEDURE(), {proc->SpLgName()}), 1))
                    return false;
                // Checked after the progress call, so a procedure without a page still counts as a
                // step.
                if (proc->Id_Help() == 0)
                    continue;
                help->AddContextIndex(3, MarkdownLinkText(proc->SpLgName() + QStringLiteral(" - ") + proc->Description()),
                                      HelpContextPrefix, proc->Id_Help());
                GenerateStoredProcHelp(proc, proc->Id_Help(), help);
                lines.Add(CRLF + Link(proc->SpLgName(), proc->Id_Help()) + TAB + proc->Description());
            }
        }
    }
    lines.Add(CRLF);
    {
        auto query = OpenQuery(connector, QStringLiteral("SELECT * FROM TDictView"));
        if (query->ObjectCount() > 0) {
            lines.Add(Format(CST_TITOLETTO_VISTE_LOGICHE(), {CRLF, QStringLiteral("#### ")}));
            lines.Add(ColumnHeader(CST_VISTE_NOME_DESCRIZIONE()));
            for (int i = 0; i < query->ObjectCount(); ++i) {
                auto* view = dynamic_cast<TDictView*>(query->Objects(i));
                if (view && progress && !progress(Format(MSG_CREA_HELP_VISTA(), {view->ViLgName()}), 1))
                    return false;
            }
        }
    }
    // The schema page is completed last because its rows are collected while the single pages are
    // being made.
    AddPageEnd(&lines, GenerationTime());
    help->CreateHelpPage(pageId, lines, HelpContextPrefix, DEFAULT_DICTIONARY_NAME(),
                         helpName + QLatin1Char(';') + STR_ARCHIVIO() + QLatin1Char(';') + STR_TABELLE() +
                             QLatin1Char(';') + STR_SCHEMA(),
                         QString());
    return result;
}

// ---- Form pages of the help menu -------------------------------------------------------------------

namespace {

// The field type of a container of detail objects.
constexpr int ContainerFieldType = DictFieldTypes::Container;

void AddFieldTitle(TDictField* field, TStrings* lines, bool descriptionInOneEntry)
{
    lines->Add(Format(CST_TITOLO_CAMPO(), {QStringLiteral("### "), field->FldEditCap()}));
    // A description equal to the caption is not repeated.
    if (field->Description() != field->FldEditCap()) {
        // Both ways give the same texts. The flag decides whether the line break and the
        // description form one entry of the list or two.
        if (descriptionInOneEntry)
            lines->Add(CRLF + Format(CST_TITOLO_CAMPO(), {QString(), field->Description()}));
        else {
            lines->Add(CRLF);
            lines->Add(Format(CST_TITOLO_CAMPO(), {QString(), field->Description()}));
        }
    }
    AddFieldHelpParagraph(field, lines);
}

void AddFormRecords(TDictTable* table, TStrings* lines)
{
    QString tabs = QStringLiteral("\\pard");
    QString names = QStringLiteral(" ");
    int width = 0;
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* field = table->GetDictFields(i);
        // Here the field length counts, without an upper limit, and the time stamp field is not
        // left out as in AddPredefinedRecords. Lengths 4 and 20 with four-letter names give totals
        // 4 and 24, hence stops at 680 and 4080.
        width += std::max(field->FldLen(), int(field->FldLgName().length()));
        tabs += QStringLiteral("\\tx") + QString::number(width * 170);
        names += field->FldLgName() + TAB;
    }
    lines->Add(CRLF + tabs + names);
    TStringList records;
    records.SetText(table->TimRecords());
    for (int i = 0; i < records.Count(); ++i) {
        QStringList values;
        SplitByChar(QLatin1Char('|'), records[i], values);
        // The same limit of 255 values applies as in AddPredefinedRecords.
        if (values.size() > 255)
            values = values.mid(0, 255);
        QString line = QStringLiteral(" ");
        for (const QString& value : values)
            line += value + TAB;
        lines->Add(CRLF + tabs + line);
    }
}

} // namespace

void AddFieldHelpParagraph(TDictField* field, TStrings* lines)
{
    // The note comes first and without a heading, since the field's title already stands above it.
    AddNoteParagraph(lines, field->Note(), false);
    if (!field->FldLkTable().isEmpty()) {
        int idHelp = 0;
        QString description, lgName;
        bool cached = false;
        // A lookup is mentioned just when its table has a page to go to; the wording then depends
        // on whether the field names a container.
        if (GetTableInfo(field->Connector(), field->FldLkClass(), idHelp, description, lgName, cached, true) &&
            idHelp != 0) {
            const QString message = field->FldContainer().isEmpty() ? CST_FUNC_CAMPO() : CST_FUNC_OWNER();
            lines->Add(Format(message, {CRLF, TAB, Link(CST_GO(), qint64(idHelp) * 10000)}));
        }
    }
    // Numbers reach the messages as decimal text.
    const int length = field->FldLen() != 0 ? field->FldLen() : field->FldPrcsn();
    // The precision stands in for a missing length. A read-only field gets no such line, because
    // nothing can be typed into it.
    if (length != 0 && !field->FldRdOnly())
        lines->Add(Format(CST_LUNGHEZZA_CAMPO(), {CRLF, TAB, QString::number(length)}));
    if (field->FldRqd())
        lines->Add(Format(CST_CAMPO_OBBLIGATORIO(), {CRLF, TAB}));
    if (field->FldLocalized())
        lines->Add(Format(CST_CAMPO_TRADOTTO(), {CRLF, TAB}));
    if (!field->FldDflVal().isEmpty())
        lines->Add(Format(CST_VALORE_CAMPO_DEFAULT(), {CRLF, TAB, field->FldDflVal()}));
    // Both limits at 0 mean that no range is set. A range from 0 to 100 is shown, since one of its
    // limits differs from 0.
    if (field->FldMinVal() != 0 || field->FldMaxVal() != 0)
        lines->Add(Format(CST_VALORE_CAMPO_MINMAX(),
                          {CRLF, TAB, FloatToStr(field->FldMinVal()), FloatToStr(field->FldMaxVal())}));
    lines->Add(CRLF);
    if (!HelpMenuMode)
        lines->Add(CRLF + Format(CST_ULTIMA_VERSIONE(), {DateTimeToStr(field->UpdateTimeStamp())}));
    lines->Add(CRLF);
}

void AddMenuTableLine(TPersaConnector* connector, const QString& physicalName, const QString& className,
                      const QString& description, TStrings* lines, const QString& indent)
{
    int idHelp = 0;
    QString tableDescription, lgName;
    bool cached = false;
    // An unknown class leaves just the physical name, without indent. Otherwise the menu item's
    // description is shown, as a link when the table has a help id. `tableDescription` and
    // `lgName` are filled by the call and not used.
    if (!GetTableInfo(connector, className, idHelp, tableDescription, lgName, cached, true))
        lines->Add(CRLF + physicalName + TAB);
    else if (idHelp != 0)
        lines->Add(CRLF + indent + QStringLiteral(" - ") + Link(description, qint64(idHelp) * 10000));
    else
        lines->Add(CRLF + indent + QStringLiteral(" - ") + TAB + description);
}

void GenerateFormHelp(TDictTable* table, int pageId, TMDHelpStructure* help, const QString& heading,
                      bool detailsOnly, TStrings* doneList)
{
    // The list holds page numbers as text, so the number is converted once for both the search and
    // the entry.
    const QString pageName = QString::number(pageId);
    // Covers both modes: a page in the list was made by a full call, which also goes through the
    // details, so nothing is left to do.
    if (doneList->IndexOf(pageName) >= 0)
        return;
    TStringList lines;
    if (!detailsOnly) {
        // Entered before the details are visited. If A has the detail B and B has the detail A,
        // the second visit to A returns at once; entered later, the calls would not end.
        doneList->Add(pageName);
        lines.Add(QStringLiteral("## \t") + table->TranslatedDescription());
        lines.Add(CRLF + QStringLiteral("###  ") + heading + CRLF + QStringLiteral("---"));
        AddNoteParagraph(&lines, table->Note(), false);
        lines.Add(CRLF);
        lines.Add(Format(CST_TITOLETTO_DATI(), {CRLF, QStringLiteral("#### ")}));
        lines.Add(CRLF);
        for (int i = 0; i < table->DictFieldCount(); ++i) {
            TDictField* field = table->GetDictFields(i);
            // Containers are left for the details part below; hidden fields and fields without a
            // help id get no paragraph here.
            if (field->FldHidden() || field->FieldType() == ContainerFieldType || field->Id_help() == 0)
                continue;
            lines.Add(CRLF);
            AddFieldTitle(field, &lines, true);
        }
        lines.Add(CRLF);
        if (table->TabInMem())
            lines.Add(Format(CST_TAB_SISTEMA(), {CRLF, QString()}));
        if (table->TabInMem() && !table->TimRecords().isEmpty()) {
            lines.Add(CRLF);
            lines.Add(Format(CST_TITOLETTO_TAB_MEMORIA(), {CRLF, QStringLiteral("#### ")}));
            AddFormRecords(table, &lines);
        }
    }
    QStringList details;
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* field = table->GetDictFields(i);
        if (field->FieldType() != ContainerFieldType)
            continue;
        // The names are collected in both modes, because a call with detailsOnly still has to make
        // the pages of the details.
        details << field->FldLkTable();
        if (detailsOnly)
            continue;
        // The name was just added, so a size of 1 means the first container, and the heading
        // appears once.
        if (details.size() == 1) {
            lines.Add(Format(CST_DETTAGLI(), {CRLF, QStringLiteral("#### ")}));
            lines.Add(CRLF);
        }
        AddFieldTitle(field, &lines, false);
    }
    for (const QString& name : details) {
        TPersaObjectPtr<TDictTable> detail(TDictTable::GetTableByPhName(table->Connector(), name));
        // Unlike an unknown table of a menu item, a missing detail table ends the run with an
        // exception, before the page of this table is written.
        if (!detail)
            throw EDictionaryError(Format(ERR_TABELLA_NON_TROVATA(), {name}));
        // A detail gets a full page under its own description, even when the outer call asked for
        // details alone, and its own details follow in the same way.
        GenerateFormHelp(detail.get(), int(qint64(detail->Id_help()) * 10000), help,
                         detail->TranslatedDescription(), false, doneList);
    }
    // With detailsOnly no lines were gathered and no page is made. Otherwise the table's page
    // follows those of its details.
    if (!detailsOnly) {
        lines.Add(CRLF);
        lines.Add(QStringLiteral("..."));
        help->CreateHelpPage(pageId, lines, HelpContextPrefix, table->TranslatedDescription(),
                             table->TranslatedDescription(), QString());
    }
}
