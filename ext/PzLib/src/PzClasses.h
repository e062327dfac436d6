#pragma once

#include "Alignment.h"
#include "List.h"
#include "StringList.h"

#include <QString>
#include <functional>

class TDataSet;
class TField;
class TStrings;

// A colour value as six upper-case hexadecimal digits: red (lowest byte),
// green, blue; the highest byte is ignored.
QString ColorToHexRGB(int color);
// The colour of six hexadecimal digits (red, green, blue); 0 when the text,
// trimmed, is not six characters long. A pair that is not hexadecimal
// raises EConvertError.
int HexRGBToColor(const QString& text);

// The file version of a program file's version resource and, with `info`,
// thirteen version strings appended to it. Files here carry no version
// resource: the four numbers are 0 and `info` is left untouched.
void ReadFileVersionInfo(const QString& fileName, int& major, int& minor, int& release, int& build,
                         TStrings* info);

// What the values of a multi-value field are.
enum class TMultiValueContentType { mcReference, mcDate, mcInteger, mcCurrency, mcFloat, mcString };
TAVORIN_ENUM_NAMES(TMultiValueContentType, "mcReference", "mcDate", "mcInteger", "mcCurrency", "mcFloat",
    "mcString");

// Character case of a text field's input.
enum class TPzCharCase { ccNormal, ccUpperCase, ccLowerCase };
TAVORIN_ENUM_NAMES(TPzCharCase, "ccNormal", "ccUpperCase", "ccLowerCase");

// Progress of a long operation: a False answer stops it.
using TPzProgressEvent = std::function<bool(const QString& operation, int step)>;

// Where the caption label of a field's control stands: three top, three
// bottom and six side positions.
enum class TPzXLabelPosition {
    lpTopLeft, lpTopCenter, lpTopRight, lpBottomLeft, lpBottomCenter, lpBottomRight,
    lpLeftTop, lpLeftMiddle, lpLeftBottom, lpRightTop, lpRightMiddle, lpRightBottom
};
TAVORIN_ENUM_NAMES(TPzXLabelPosition, "lpTopLeft", "lpTopCenter", "lpTopRight", "lpBottomLeft",
    "lpBottomCenter", "lpBottomRight", "lpLeftTop", "lpLeftMiddle", "lpLeftBottom", "lpRightTop",
    "lpRightMiddle", "lpRightBottom");

// Names of the layout text.
extern const char* const LabelPositionNames[12];
extern const char* const CaptionAlignmentNames[3];

// Caption width that the layout generators take as "the default".
extern int DefaultCaptionWidth;

TPzXLabelPosition StrToLabelPosition(const QString& name);
TAlignment StrToCaptionAlignment(const QString& name);
bool IsTopLabelPosition(TPzXLabelPosition position);
bool IsBottomLabelPosition(TPzXLabelPosition position);
bool IsTopOrBottomLabelPosition(TPzXLabelPosition position);
// Texts that read as zero: the text with "0" appended converts to 0.
bool IsGroupLineValues(const QString& fieldName, const QString& top, const QString& left, int width,
                       int height);
// The position of the next generated layout item (Top and Left carry over).
void ComputeNextLayoutPosition(QString& top, QString& left, bool notBoolean, TPzXLabelPosition labelPosition,
                               bool hasCaption, int captionWidth);
// Frees the objects attached to the lines, then clears the list.
void FreeStringsObjects(TStrings* list);

// A list that owns its objects: Clear (and so the destructor) frees them;
// removing one entry does not.
class TPzObjectList : public TList
{
public:
    TPzObjectList() = default;
    ~TPzObjectList() override;
    int Add(TObject* item) { return TList::Add(item); }
    TObject* Items(int index) const { return static_cast<TObject*>(TList::Items(index)); }
    void Clear() override;
};

// A string list that owns the objects attached to its lines.
class TPzObjectStringList : public TStringList
{
public:
    TPzObjectStringList() = default;
    ~TPzObjectStringList() override;
    void Clear() override;
    // The object of `name` by the sorted lookup; nullptr when absent.
    TObject* FindObject(const QString& name) const;
};

// One item of a field layout.
class TPzLayoutInfo : public TObject
{
public:
    // Parses one line of a layout text; EPropertyError for a line that is
    // not a layout item, EConvertError for a number part that is no integer.
    TPzLayoutInfo(int index, const QString& line);
    static TPzLayoutInfo* CreateFromLine(int index, const QString& line) { return new TPzLayoutInfo(index, line); }
    bool IsGroupLine() const;

    QString FieldName;
    int index = 0;
    QString Left;
    QString Top;
    int Width = 0;
    int Height = 0;
    QString Caption;
    TPzXLabelPosition CaptionPosition = TPzXLabelPosition::lpTopLeft;
    int CaptionWidth = -1;
    TAlignment CaptionAlignment = TAlignment::taRightJustify;
};

// The stored layout of the fields of a data set: one text line per item,
// with the parsed items kept beside the lines and rebuilt on every change.
class TPzCustomLayout : public TStringList
{
public:
    TPzCustomLayout();
    ~TPzCustomLayout() override;

    void Assign(const TPersistent* source) override;

    // nullptr when index is not below ItemCount; a negative index raises.
    TPzLayoutInfo* GetLayoutItem(int index) const;
    // The last item of that name (ASCII case ignored), nullptr when none.
    TPzLayoutInfo* GetLayoutInfo(const QString& fieldName) const;
    bool isEmpty() const { return ItemCount() == 0; }
    int ItemCount() const { return FLayoutInfo.Count(); }

    void AddLayoutInfo(const QString& fieldName, const QString& top, const QString& left, int width, int height,
                       const QString& caption, TPzXLabelPosition captionPosition, int captionWidth,
                       TAlignment captionAlignment);
    void CreateLayoutFromDataSet(TDataSet* dataSet, TPzXLabelPosition labelPosition,
                                 const QString& captionPropertyName, TAlignment captionAlignment, int captionWidth);
    void CreateLayoutFromFieldList(TDataSet* dataSet, const QString& fieldList, QChar delimiter,
                                   TPzXLabelPosition labelPosition, const QString& captionPropertyName,
                                   TAlignment captionAlignment, int captionWidth);

protected:
    void Changed() override;

private:
    void RebuildLayoutItems();
    void AddFieldLayoutInfo(TField* field, QString& top, QString& left, TPzXLabelPosition labelPosition,
                            const QString& captionPropertyName, TAlignment captionAlignment, int captionWidth);

    bool FUpdating = false;
    TPzObjectList FLayoutInfo;
};

// Captions and room of a field in a layout.
// With a layout item: the field's string property named by the item's
// Caption, else that Caption text; without one: the property `propName`,
// else DisplayLabel.
QString GetFieldCaption(const TField* field, const TPzLayoutInfo* layoutItem, const QString& propName);
bool IsMultiRowField(const TField* field);
// DisplayWidth (or an integer Origin), completed by type.
int GetFieldDisplayWidth(const TField* field);
void GetFieldLayoutSize(const TField* field, int& width, int& height);
void SquareLayoutSize(int characters, int& width, int& height);
