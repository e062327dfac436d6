#pragma once

// The structure of a Markdown page as the GitHub-flavoured parser with its
// table extension reads it: headings, tables and links.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

struct TParsedMarkdown {
    // "<level> <text>" per heading.
    QStringList Headings;
    // Per table: the cell count of each row, header first.
    std::vector<std::vector<int>> TableRowCells;
    // Per table: the text of the first column of each row.
    std::vector<QStringList> TableFirstCells;
    QStringList LinkTargets;
    QStringList LinkTexts;
    // Nesting depth of every list item.
    std::vector<int> ListItemDepths;
};

TParsedMarkdown ParseMarkdown(const QByteArray& text);
