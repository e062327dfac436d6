/*
 * Parses Markdown with cmark-gfm and its table extension, then walks the node tree once and copies
 * headings, links, tables and list depths into Qt and standard containers. The walk follows
 * document order, so results keep the order of the page. The helpers read straight from the tree,
 * which has to live until the walk is over.
 */
#include "MarkdownParse.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstring>

namespace {

QString PlainText(cmark_node* node)
{
    QString text;
    // Nested markup is flattened by recursion: a link holding bold "a", a line break and plain "b"
    // gives "a b".
    for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
        const cmark_node_type type = cmark_node_get_type(child);
        if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE)
            text += QString::fromUtf8(cmark_node_get_literal(child));
        else if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK)
            text += QLatin1Char(' ');
        else
            text += PlainText(child);
    }
    return text;
}

// Table nodes belong to the extension and are told apart by their type string here.
bool IsType(cmark_node* node, const char* name)
{
    const char* typeName = cmark_node_get_type_string(node);
    return typeName && std::strcmp(typeName, name) == 0;
}

// Counts the lists above the node: an item of an outermost list has depth 1, an item of a list
// inside that one has depth 2.
int ListDepth(cmark_node* node)
{
    int depth = 0;
    for (cmark_node* p = cmark_node_parent(node); p; p = cmark_node_parent(p))
        if (cmark_node_get_type(p) == CMARK_NODE_LIST)
            ++depth;
    return depth;
}

} // namespace

TParsedMarkdown ParseMarkdown(const QByteArray& text)
{
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension("table"));
    cmark_parser_feed(parser, text.constData(), size_t(text.size()));
    cmark_node* document = cmark_parser_finish(parser);

    TParsedMarkdown result;
    cmark_iter* iter = cmark_iter_new(document);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
        // Nodes with children are met again on the way out and would be counted twice.
        if (event != CMARK_EVENT_ENTER)
            continue;
        cmark_node* node = cmark_iter_get_node(iter);
        const cmark_node_type type = cmark_node_get_type(node);
        if (type == CMARK_NODE_HEADING)
            result.Headings << QString::number(cmark_node_get_heading_level(node)) + QLatin1Char(' ') +
                                   PlainText(node).trimmed();
        else if (type == CMARK_NODE_LINK) {
            result.LinkTargets << QString::fromUtf8(cmark_node_get_url(node));
            result.LinkTexts << PlainText(node);
        } else if (type == CMARK_NODE_ITEM)
            result.ListItemDepths.push_back(ListDepth(node));
        else if (IsType(node, "table")) {
            // Both vectors grow together, so back() in the row branch means this table in each.
            result.TableRowCells.emplace_back();
            result.TableFirstCells.emplace_back();
        } else if (IsType(node, "table_row") || IsType(node, "table_header")) {
            int cells = 0;
            cmark_node* first = cmark_node_first_child(node);
            for (cmark_node* cell = first; cell; cell = cmark_node_next(cell))
                ++cells;
            if (!result.TableRowCells.empty()) {
                result.TableRowCells.back().push_back(cells);
                result.TableFirstCells.back() << (first ? PlainText(first) : QString());
            }
        }
    }
    cmark_iter_free(iter);
    cmark_node_free(document);
    cmark_parser_free(parser);
    return result;
}
