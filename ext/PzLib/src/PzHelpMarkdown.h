#pragma once

// The Markdown help set: the pages (topics) and index entries that the help
// generators produce, the text of the content file, and the writing of the
// whole set into one folder (a page file per topic named by its id, an index
// file and the content file).

#include "Exceptions.h"
#include "Object.h"

#include <QString>
#include <memory>
#include <vector>

class TStrings;
class TStringList;

// A page asked for that the set does not hold.

// One entry of the index file.
class TMDHelpIndex : public TObject
{
    TAVORIN_CLASS_INFO

public:
    TMDHelpIndex(int level, const QString& description, const QString& context, int linkId);

    int Level = 0;
    QString Description;
    // Kept for the callers; written to no file.
    QString Context;
    // The page the entry links to; 0 for a heading without a page.
    int LinkID = 0;
};

// One page.
class TMDHelpTopic : public TObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TMDHelpTopic(int topicId);
    ~TMDHelpTopic() override;

    int TopicId = 0;
    // The caller's context string followed by the page id.
    QString Context;
    QString Title;
    QString Keywords;
    QString BrowseSequence;
    QString Status;
    // The page text, one entry per line.
    TStringList* Lines() const { return FLines.get(); }

private:
    std::unique_ptr<TStringList> FLines;
};

class TMDHelpStructure : public TObject
{
    TAVORIN_CLASS_INFO

public:
    TMDHelpStructure();
    ~TMDHelpStructure() override;

    // Folder of the last content file saved, with a trailing delimiter, and
    // its "Images" folder; empty until the first SaveToFile.
    QString OutputPath;
    QString ImagesPath;
    TStringList* HelpContent() const { return FHelpContent.get(); }
    const std::vector<std::unique_ptr<TMDHelpTopic>>& Topics() const { return FTopics; }
    const std::vector<std::unique_ptr<TMDHelpIndex>>& Indexes() const { return FIndexes; }

    // The content becomes the text of the file (UTF-8, a leading byte-order
    // mark skipped), line by line. The file exceptions pass on.
    void ReadHelpFile(const QString& fileName);
    // Puts a page into the set: a page of the same id is replaced in place
    // (its lines and values), another is appended. The caller keeps `rows`.
    void CreateHelpPage(int pageId, const TStrings& rows, const QString& contextString,
                        const QString& title, const QString& keywords,
                        const QString& browseSequence);
    // `lines` becomes the page's lines; EStringListError ERR_TOPIC for a page
    // the set does not hold (and `lines` stays as it was).
    void GetHelpPage(int topicId, TStrings& lines) const;
    // Appends an index entry, owned by the set.
    TMDHelpIndex* AddContextIndex(int level, const QString& description,
                                  const QString& contextString, int linkId);
    // Writes the pages (in page-id order, each "<id>.md" in the folder of
    // `fileName`), then the index file, then the content file, each through
    // an atomic write; no folder is made. A failure raises the file
    // exception naming the file; the files written before it stay.
    void SaveToFile(const QString& fileName, const QString& indexFileName);
    // The text of the index file (no final line break).
    QString IndexText() const;

private:
    TMDHelpTopic* FindTopic(int topicId) const;

    std::unique_ptr<TStringList> FHelpContent;
    std::vector<std::unique_ptr<TMDHelpTopic>> FTopics;
    std::vector<std::unique_ptr<TMDHelpIndex>> FIndexes;
};
