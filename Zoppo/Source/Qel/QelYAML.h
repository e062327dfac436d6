#pragma once

#include "QelTree.h"

#include "Streams.h"

#include <QList>
#include <QStringList>

// Nodes nest at most this deep in a YAML file: the reader refuses deeper
// lines, and the writer a deeper tree.
inline constexpr int MaxYAMLDepth = 256;

enum class TQelYAMLValueType { vtSingleLine, vtMultiLineWithNL, vtMultiLineWithSpace };
inline constexpr const char* TQelYAMLValueTypeNames[] = {"vtSingleLine", "vtMultiLineWithNL",
                                                         "vtMultiLineWithSpace"};

// Splits one line of the framework's YAML subset at a time and tracks the
// indentation levels seen so far.
class TQelYAMLParser : public TObject
{
public:
    TQelYAMLParser();
    void Reset();
    // True for a name line and for a line inside a block; false for a comment
    // or blank line, which goes to LastAnnotations instead.
    bool ParseLine(const QString& ALine, QString& AName, QString& AValue);

    QStringList& LastAnnotations() { return FLastAnnotations; }
    TQelYAMLValueType LastValueType() const { return FLastValueType; }
    int LastIndentIncrement() const { return FLastIndentIncrement; }
    bool LastValueQuoted() const { return FLastValueQuoted; }
    // Number of lines parsed since the last Reset.
    int LineNumber() const { return FLineNumber; }

private:
    [[noreturn]] void SyntaxError(const QString& AFormat, const QString& ALine) const;
    void CheckIndentation(int AIndent, const QString& ALine);
    // Position of the width in FIndents, -1 when it is not there.
    int IndentLevel(int AIndent) const;

    QStringList FLastAnnotations;
    QList<int> FIndents;
    int FPrevIndent = 0;
    TQelYAMLValueType FLastValueType = TQelYAMLValueType::vtSingleLine;
    int FLastIndentIncrement = 0;
    TQelYAMLValueType FNextValueType = TQelYAMLValueType::vtSingleLine;
    int FMultiLineFirstLineIndent = -1;
    bool FLastValueQuoted = false;
    int FLineNumber = 0;
};

class TQelYAMLReader : public TObject
{
public:
    TQelYAMLReader();
    ~TQelYAMLReader() override;
    TQelYAMLParser* Parser();

    void LoadTreeFromStream(TQelTree* ATree, TStream* AStream);
    void LoadTreeFromFile(TQelTree* ATree, const QString& AFileName);
    void LoadTreeFromString(TQelTree* ATree, const QString& AString);
    // Reads text already decoded.
    void LoadTreeFromText(TQelTree* ATree, QStringView AText);

    static TQelTree* LoadTree(const QString& AFileName);
    static void LoadTree(TQelTree* ATree, const QString& AFileName);
    template <class T>
    static T* LoadTypedTree(T* ATree, const QString& AFileName)
    {
        LoadTree(ATree, AFileName);
        return ATree;
    }
    static TQelTree* LoadTreeFromStringNew(const QString& AString);
    static void ReadTree(TQelTree* ATree, const QString& AString);

    // The settings plain and quoted values are typed with: fixed, invariant
    // settings, so a file reads the same on every machine.
    static const TFormatSettings& YAMLFormatSettings();

private:
    std::unique_ptr<TQelYAMLParser> FParser;
};

class TQelYAMLWriter : public TObject
{
public:
    TQelYAMLWriter() = default;
    void SaveTreeToStream(TQelTree* ATree, TStream* AStream);
    void SaveTreeToFile(TQelTree* ATree, const QString& AFileName);
    // The lines of the tree, without byte-order mark.
    QString TreeText(TQelTree* ATree);

    static void SaveTree(TQelTree* ATree, const QString& AFileName);
    static QString TreeAsString(TQelTree* ATree);

    int IndentChars() const { return FIndentChars; }
    int SpacingChars() const { return FSpacingChars; }

private:
    void WriteNode(QString& AOut, TQelNode* ANode, int AIndent, int ADepth);
    const int FIndentChars = 2;
    const int FSpacingChars = 1;
};
