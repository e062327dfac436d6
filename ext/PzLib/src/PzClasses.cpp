/*
 * Describes field layouts as lines of text and turns them into layout items, next to helpers for
 * colours, captions, field sizes and lists that own their objects. AddLayoutInfo writes a line and
 * the TPzLayoutInfo constructor reads it, so the order of parts must agree in both.
 * TPzCustomLayout rebuilds its items from the lines on a change; bulk operations hold this back
 * with FUpdating and rebuild once at the end. The CreateLayout methods produce one line per field,
 * carrying `top` and `left` from field to field through ComputeNextLayoutPosition.
 */
#include "PzClasses.h"

#include "DataSet.h"
#include "Exceptions.h"
#include "Fields.h"
#include "Format.h"
#include "Numbers.h"
#include "PzCommonMessages.h"
#include "PzDbLib.h"
#include "PzFields.h"
#include "PzStrUtils.h"
#include "PzTypInfo.h"
#include "Strings.h"

#include <cmath>
#include <memory>

// Red sits in the lowest byte of the colour and comes first in the text: 255 gives "FF0000".
QString ColorToHexRGB(int color)
{
    const unsigned value = unsigned(color);
    return IntToHex(int(value & 0xFF), 2) + IntToHex(int((value >> 8) & 0xFF), 2)
           + IntToHex(int((value >> 16) & 0xFF), 2);
}

int HexRGBToColor(const QString& text)
{
    if (Trim(text).size() != 6)
        return 0;
    // The pairs come from the text as given, blanks included.
    const int red = StrToInt(QStringLiteral("$") + text.mid(0, 2));
    const int green = StrToInt(QStringLiteral("$") + text.mid(2, 2));
    const int blue = StrToInt(QStringLiteral("$") + text.mid(4, 2));
    // The inverse of ColorToHexRGB: "FF8000" gives 255 + 128 * 256 = 33023.
    return red | (green << 8) | (blue << 16);
}

void ReadFileVersionInfo(const QString&, int& major, int& minor, int& release, int& build, TStrings*)
{
    major = 0;
    minor = 0;
    release = 0;
    build = 0;
}

// The index is cast to and from TPzXLabelPosition, so the order must match that type. The range
// tests below also need the three top positions first, followed by the three bottom ones.
const char* const LabelPositionNames[12] = {"TopLeft", "TopCenter", "TopRight", "BottomLeft",
                                            "BottomCenter", "BottomRight", "LeftTop", "LeftMiddle",
                                            "LeftBottom", "RightTop", "RightMiddle", "RightBottom"};
// Indexed by the ordinal of TAlignment, so the order must match it.
const char* const CaptionAlignmentNames[3] = {"LeftJustify", "RightJustify", "Center"};

// Takes the place of a caption width of 25 in the CreateLayout methods, so callers that pass 25
// get the value set here.
int DefaultCaptionWidth = 25;

namespace {

// The most parts a layout line may have.
constexpr int MaxLayoutParts = 101;

[[noreturn]] void LayoutDefinitionError()
{
    throw EPropertyError(PzCommonMessages::ERRORE_DEFINIZIONE_CAMPO());
}

// The added "0" lets an empty text count as zero without changing the outcome for numbers: "" is
// read as "0", "+0" as "+00" and "+1" as "+10".
bool ReadsAsZero(const QString& text)
{
    return StrToInt(text + QLatin1Char('0')) == 0;
}

} // namespace

// Ignores case, and an unknown name gives lpTopLeft instead of an error.
TPzXLabelPosition StrToLabelPosition(const QString& name)
{
    for (int i = 0; i < int(std::size(LabelPositionNames)); ++i)
        if (SameText(name, QLatin1String(LabelPositionNames[i])))
            return TPzXLabelPosition(i);
    return TPzXLabelPosition::lpTopLeft;
}

TAlignment StrToCaptionAlignment(const QString& name)
{
    for (int i = 0; i < int(std::size(CaptionAlignmentNames)); ++i)
        if (SameText(name, QLatin1String(CaptionAlignmentNames[i])))
            return TAlignment(i);
    return TAlignment::taLeftJustify;
}

bool IsTopLabelPosition(TPzXLabelPosition position)
{
    return int(position) <= int(TPzXLabelPosition::lpTopRight);
}

bool IsBottomLabelPosition(TPzXLabelPosition position)
{
    return int(position) >= int(TPzXLabelPosition::lpBottomLeft)
           && int(position) <= int(TPzXLabelPosition::lpBottomRight);
}

bool IsTopOrBottomLabelPosition(TPzXLabelPosition position)
{
    return IsTopLabelPosition(position) || IsBottomLabelPosition(position);
}

// Accepts an empty or "+0" position as zero too, whereas AddLayoutInfo uses its short form only
// for the exact text "0".
bool IsGroupLineValues(const QString& fieldName, const QString& top, const QString& left, int width, int height)
{
    return !fieldName.isEmpty() && ReadsAsZero(top) && ReadsAsZero(left) && width == 0 && height == 0;
}

// On entry `top` and `left` hold the previous field's position, on return the next one's. Both
// empty means that this is the first field. The old values are not added up; beyond the test for
// emptiness they have no influence on the result.
void ComputeNextLayoutPosition(QString& top, QString& left, bool notBoolean, TPzXLabelPosition labelPosition,
                               bool hasCaption, int captionWidth)
{
    const QString rowDown = notBoolean ? QStringLiteral("+1") : QStringLiteral("+0");
    if (top.isEmpty() && left.isEmpty()) {
        if (IsTopLabelPosition(labelPosition)) {
            top = rowDown;
            left = QStringLiteral("0");
        } else {
            top = QStringLiteral("+0");
            left = IntToStr(captionWidth);
        }
    } else if (!hasCaption) {
        top = QStringLiteral("-1");
        left = QStringLiteral("+1");
    } else if (IsTopOrBottomLabelPosition(labelPosition)) {
        top = rowDown;
        left = QStringLiteral("0");
    } else {
        top = QStringLiteral("+0");
        left = IntToStr(captionWidth);
    }
}

// Deletes the attached objects, so nobody else may own them. Each slot is set to null right after
// the delete, so that code reacting to the list's changes does not meet a freed object.
void FreeStringsObjects(TStrings* list)
{
    if (!list)
        return;
    for (int i = 0; i < list->Count(); ++i) {
        delete list->Objects(i);
        list->SetObjects(i, nullptr);
        list->SetStrings(i, QString());
    }
    list->Clear();
}

TPzObjectList::~TPzObjectList()
{
    // The base destructor can no longer reach this class's Clear, and without the call the items
    // would leak.
    Clear();
}

void TPzObjectList::Clear()
{
    // The list owns its items, so the same object must not be added twice: it would be deleted
    // twice.
    for (int i = 0; i < Count(); ++i)
        delete Items(i);
    TList::Clear();
}

TPzObjectStringList::~TPzObjectStringList()
{
    Clear();
}

void TPzObjectStringList::Clear()
{
    for (int i = 0; i < Count(); ++i) {
        delete Objects(i);
        PutObject(i, nullptr);
    }
    TStringList::Clear();
}

TObject* TPzObjectStringList::FindObject(const QString& name) const
{
    int i = 0;
    return Find(name, i) ? Objects(i) : nullptr;
}

// Reads name, width, then up to three parts for top, left and height until a quoted caption
// appears; after it come label position, caption width and alignment. In
// Name|-1|+1|0|"DisplayLabel"|TopLeft|25 the height is left out, so the fifth part is the caption
// and the seventh its width.
TPzLayoutInfo::TPzLayoutInfo(int index, const QString& line) : index(index)
{
    if (line.isEmpty())
        LayoutDefinitionError();
    QStringList parts;
    // A line without "|" is a field name alone, and the other members keep their defaults.
    if (SplitByChar(QLatin1Char('|'), line, parts) == 0) {
        FieldName = line;
        return;
    }
    if (parts.size() > MaxLayoutParts || parts[0].isEmpty())
        LayoutDefinitionError();
    int captionPart = 0;
    for (int p = 1; p <= parts.size(); ++p) {
        const QString& part = parts[p - 1];
        if (p == 1) {
            FieldName = part;
        } else if (p == 2) {
            Width = StrToInt(Trim(part));
        } else if (captionPart == 0) {
            // The opening quote marks the caption, from the third part on. The first and the last
            // character are dropped, so a closing quote is expected. A "|" cannot occur inside a
            // caption, because the line is split before quotes are looked at.
            if (part.startsWith(QLatin1Char('"'))) {
                Caption = part.mid(1, part.size() - 2);
                captionPart = p;
            } else if (p == 3) {
                Top = part;
            } else if (p == 4) {
                Left = part;
            } else if (p == 5) {
                Height = StrToInt(Trim(part));
            } else {
                // Reached when the sixth part is still no caption, as only top, left and height
                // may stand before it.
                LayoutDefinitionError();
            }
        } else if (p == captionPart + 1) {
            CaptionPosition = StrToLabelPosition(part);
        } else if (p == captionPart + 2) {
            CaptionWidth = StrToInt(Trim(part));
        } else if (p == captionPart + 3) {
            CaptionAlignment = StrToCaptionAlignment(part);
        }
    }
}

bool TPzLayoutInfo::IsGroupLine() const
{
    return IsGroupLineValues(FieldName, Top, Left, Width, Height);
}

TPzCustomLayout::TPzCustomLayout() = default;

TPzCustomLayout::~TPzCustomLayout()
{
    // The items go first; the lines hold no objects of the layout.
    FLayoutInfo.Clear();
}

void TPzCustomLayout::Assign(const TPersistent* source)
{
    // While the flag is set, Changed does not rebuild items from a partly copied list. After an
    // error the flag is reset, but the items are not rebuilt.
    FUpdating = true;
    try {
        TStringList::Assign(source);
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
    RebuildLayoutItems();
}

// A malformed line makes the rebuild throw, so the error comes out of the call that changed the
// lines.
void TPzCustomLayout::Changed()
{
    TStringList::Changed();
    RebuildLayoutItems();
}

TPzLayoutInfo* TPzCustomLayout::GetLayoutItem(int index) const
{
    if (index < 0)
        static_cast<const TList&>(FLayoutInfo).Items(index); // raises the list's index error
    // An index past the end gives null, unlike a negative one. Items are counted without the empty
    // lines, so an index here is not a line index.
    if (index >= ItemCount())
        return nullptr;
    return static_cast<TPzLayoutInfo*>(FLayoutInfo.Items(index));
}

// Ignores case and does not stop at the first match: if a field occurs twice, its last item is
// returned.
TPzLayoutInfo* TPzCustomLayout::GetLayoutInfo(const QString& fieldName) const
{
    TPzLayoutInfo* result = nullptr;
    const QString wanted = UpperCase(fieldName);
    for (int i = 0; i < ItemCount(); ++i) {
        auto* item = static_cast<TPzLayoutInfo*>(FLayoutInfo.Items(i));
        if (UpperCase(item->FieldName) == wanted)
            result = item;
    }
    return result;
}

void TPzCustomLayout::AddLayoutInfo(const QString& fieldName, const QString& top, const QString& left, int width,
                                    int height, const QString& caption, TPzXLabelPosition captionPosition,
                                    int captionWidth, TAlignment captionAlignment)
{
    QString line;
    if (!fieldName.isEmpty() && top == QLatin1String("0") && left == QLatin1String("0") && width == 0
        && height == 0) {
        line = fieldName;
    } else {
        line = fieldName + QLatin1Char('|') + IntToStr(width) + QLatin1Char('|') + top + QLatin1Char('|') + left;
        if (height != 0)
            line += QLatin1Char('|') + IntToStr(height);
        line += QStringLiteral("|\"") + caption + QLatin1Char('"');
        // The parts after the caption are read by position, so a later one forces those before it
        // to be written. A centred caption of width -1 at the top left thus ends in
        // |TopLeft|-1|Center, while the same with right alignment writes none of the three.
        const bool alignmentSet = captionAlignment != TAlignment::taRightJustify;
        const bool widthSet = captionWidth != -1 || alignmentSet;
        if (captionPosition != TPzXLabelPosition::lpTopLeft || widthSet)
            line += QLatin1Char('|') + QLatin1String(LabelPositionNames[int(captionPosition)]);
        if (widthSet)
            line += QLatin1Char('|') + IntToStr(captionWidth);
        if (alignmentSet)
            line += QLatin1Char('|') + QLatin1String(CaptionAlignmentNames[int(captionAlignment)]);
    }
    Add(line);
}

void TPzCustomLayout::RebuildLayoutItems()
{
    if (FUpdating)
        return;
    FLayoutInfo.Clear();
    int counter = 1;
    for (int i = 0; i < Count(); ++i) {
        const QString line = Strings(i);
        if (line.isEmpty())
            continue;
        std::unique_ptr<TPzLayoutInfo> item;
        try {
            item = std::make_unique<TPzLayoutInfo>(counter, line);
        } catch (const EPropertyError& e) {
            throw EPropertyError(Format(QStringLiteral("%s (line %d: %s)"), {e.Message(), i + 1, line}));
        } catch (const EConvertError& e) {
            throw EConvertError(Format(QStringLiteral("%s (line %d: %s)"), {e.Message(), i + 1, line}));
        }
        // Released only after Add has succeeded; if Add throws, the unique_ptr still frees the
        // item. From then on FLayoutInfo owns it.
        FLayoutInfo.Add(item.get());
        item.release();
        ++counter;
    }
}

void TPzCustomLayout::AddFieldLayoutInfo(TField* field, QString& top, QString& left, TPzXLabelPosition labelPosition,
                                         const QString& captionPropertyName, TAlignment captionAlignment,
                                         int captionWidth)
{
    const QString& name = field->FieldName();
    // Nested data sets and update time stamps get no line, and `top` and `left` stay as the
    // previous field left them.
    if (dynamic_cast<TDataSetField*>(field) || SameText(name, QStringLiteral("UpdateTimeStamp"))
        || name.contains(QStringLiteral(".UpdateTimeStamp")))
        return;

    bool hasCaption = true;
    int indent = 0;
    // Fields with a dotted name are indented by depth. "Customer.Id" gets 0, "Customer.City" 2 and
    // "Customer.Address.City" 2 + 2 * (2 - 1) = 4. A ".Description" field has no caption and is
    // not indented.
    if (name.contains(QLatin1Char('.'))) {
        if (SameText(name.right(3), QStringLiteral(".Id"))) {
            hasCaption = true;
        } else if (SameText(name.right(12), QStringLiteral(".Description"))) {
            hasCaption = false;
        } else {
            indent = 2;
        }
        if (hasCaption)
            indent += 2 * (CharCount(QLatin1Char('.'), name) - 1);
    }

    ComputeNextLayoutPosition(top, left, !dynamic_cast<TBooleanField*>(field), labelPosition, hasCaption,
                              captionWidth);
    if (indent != 0) {
        // With a caption width of 25 and an indent of 4, `left` becomes "29". The indent does not
        // pile up, since the next field's position is computed afresh.
        const int leftValue = StrToIntDef(left, -1);
        if (leftValue >= 0)
            left = IntToStr(leftValue + indent);
    }

    QString caption;
    int passedWidth = 0;
    // What is stored is the name of a property, not its text; GetFieldCaption reads the property
    // from the field later. DisplayLabel is used when the requested property is empty or absent.
    if (IsTopOrBottomLabelPosition(labelPosition) || hasCaption) {
        caption = GetStrPropIfExists(*field, captionPropertyName).isEmpty() ? QStringLiteral("DisplayLabel")
                                                                            : captionPropertyName;
        passedWidth = captionWidth;
    }
    AddLayoutInfo(name, top, left, -1, -1, caption, labelPosition, passedWidth, captionAlignment);
}

void TPzCustomLayout::CreateLayoutFromDataSet(TDataSet* dataSet, TPzXLabelPosition labelPosition,
                                              const QString& captionPropertyName, TAlignment captionAlignment,
                                              int captionWidth)
{
    if (captionWidth == 25)
        captionWidth = DefaultCaptionWidth;
    if (!dataSet)
        return;
    FUpdating = true;
    try {
        // A data set without fields leaves the existing layout as it is.
        if (dataSet->Fields().Count() > 0)
            Clear();
        QString top, left;
        for (TField* field : dataSet->Fields())
            AddFieldLayoutInfo(field, top, left, labelPosition, captionPropertyName, captionAlignment, captionWidth);
    } catch (...) {
        // The lines added before the error remain, so the items are rebuilt to match them.
        FUpdating = false;
        RebuildLayoutItems();
        throw;
    }
    FUpdating = false;
    RebuildLayoutItems();
}

void TPzCustomLayout::CreateLayoutFromFieldList(TDataSet* dataSet, const QString& fieldList, QChar delimiter,
                                                TPzXLabelPosition labelPosition, const QString& captionPropertyName,
                                                TAlignment captionAlignment, int captionWidth)
{
    if (captionWidth == 25)
        captionWidth = DefaultCaptionWidth;
    if (!dataSet)
        return;
    FUpdating = true;
    try {
        // Clears even if none of the names is found. The lines follow the order of the list, and
        // names without a field are skipped.
        Clear();
        TStringList names;
        names.SetDelimiter(delimiter);
        names.SetDelimitedText(fieldList);
        QString top, left;
        for (int i = 0; i < names.Count(); ++i)
            if (TField* field = dataSet->Fields().FindField(names[i]))
                AddFieldLayoutInfo(field, top, left, labelPosition, captionPropertyName, captionAlignment,
                                   captionWidth);
    } catch (...) {
        FUpdating = false;
        RebuildLayoutItems();
        throw;
    }
    FUpdating = false;
    RebuildLayoutItems();
}

QString GetFieldCaption(const TField* field, const TPzLayoutInfo* layoutItem, const QString& propName)
{
    if (!field)
        return {};
    // The item's caption is tried as a property name first; if that gives nothing, the caption
    // itself is the text. `propName` matters only without a layout item.
    if (layoutItem) {
        const QString value = GetStrPropIfExists(*field, layoutItem->Caption);
        return value.isEmpty() ? layoutItem->Caption : value;
    }
    const QString value = GetStrPropIfExists(*field, propName);
    return value.isEmpty() ? field->DisplayLabel() : value;
}

bool IsMultiRowField(const TField* field)
{
    if (!field)
        return false;
    if (dynamic_cast<const TBlobField*>(field))
        return true;
    const TExtFieldType type = GetFieldExtFieldType(field);
    return type == TExtFieldType::xftRadioGroup || type == TExtFieldType::xftImageLink
           || type == TExtFieldType::xftMultiValue;
}

int GetFieldDisplayWidth(const TField* field)
{
    if (!field)
        return 0;
    int width = field->DisplayWidth();
    // Origin is read by name: a field class that publishes no Origin has none.
    const QString origin = GetStrPropIfExists(*field, QStringLiteral("Origin"));
    // An Origin that is a whole number, such as "40", replaces the display width; other text is
    // ignored.
    int originWidth = 0;
    if (!origin.isEmpty() && TryStrToInt(origin, originWidth))
        width = originWidth;
    return GetDefaultFieldWidth(field->DataType(), width);
}

// Finds a box about four times as wide as high for the given number of characters: 1000 has the
// root 31 and gives 62 by 15. Negative counts are taken as 0, and neither side falls below 1.
void SquareLayoutSize(int characters, int& width, int& height)
{
    const int root = int(std::sqrt(double(std::max(0, characters))));
    width = 2 * root;
    height = root / 2;
    if (width == 0)
        width = 1;
    if (height == 0)
        height = 1;
}

void GetFieldLayoutSize(const TField* field, int& width, int& height)
{
    width = 0;
    height = 0;
    if (!field)
        return;
    width = GetFieldDisplayWidth(field);
    if (IsMultiRowField(field)) {
        // Without a known width 200 characters are assumed, which gives 28 by 7.
        if (width == 0)
            width = 200;
        // Passing `width` as both count and result works because the count is taken by value.
        SquareLayoutSize(width, width, height);
    } else {
        height = 1;
    }
}
