/*
 * Decides whether a model field or detail reference already matches a dictionary column, and
 * builds the texts on which that decision rests. The column side is turned into what a field
 * should hold, such as a data type name, labels, a size and a foreign key name, and the model side
 * is read back for comparison. A field's type, size, required mark and key mark live in one spec
 * text, so SetFieldSpec composes it and ModelFieldSpec parses it. Foreign key names come from two
 * shared format settings, which are checked before use and raise EConvertError when invalid. The
 * rest are small edits that add or remove child nodes and rename a model.
 */
#include "ZoppoMetadataHelpers.h"

#include "DictModel.h"
#include "GryGlobal.h"
#include "PzDbLib.h"
#include "QelLocalization.h"
#include "ZoppoMetadataModels.h"

#include "Exceptions.h"
#include "Format.h"
#include "Strings.h"

#include <QHash>
#include <QSet>

namespace {

// The label nodes the field actions write, with the column values they
// come from.
struct TPlannedLabels
{
    // DisplayLabel holds the caption even when it is empty. The other two stay empty when they
    // would only repeat it, and an empty entry is not compared.
    QString DisplayLabel, DisplayLabelGrid, Hint;
};

TPlannedLabels plannedLabels(const QString& AEditCaption, const QString& AColumnTitle, const QString& ADescription)
{
    TPlannedLabels labels;
    labels.DisplayLabel = AEditCaption;
    // With caption "Name", column title "Name" and description "Customer name", the grid label
    // stays empty and the hint becomes "Customer name".
    if (AColumnTitle != AEditCaption)
        labels.DisplayLabelGrid = AColumnTitle;
    if (ADescription != AEditCaption)
        labels.Hint = ADescription;
    return labels;
}

// A label the actions write only when it is not empty: an empty planned
// label leaves whatever the field holds.
bool sameLabel(TZModelField* AField, const QString& ANodeName, const QString& APlanned)
{
    return APlanned.isEmpty() || AField->GetString(ANodeName) == APlanned;
}

bool sameLabels(TZModelField* AField, TDictField* AColumn)
{
    const TPlannedLabels first = plannedLabels(AColumn->FldEditCap(), AColumn->FldColTit(), AColumn->Description());
    if (!sameLabel(AField, QStringLiteral("DisplayLabel"), first.DisplayLabel) ||
        !sameLabel(AField, QStringLiteral("DisplayLabel_Grid"), first.DisplayLabelGrid) ||
        !sameLabel(AField, QStringLiteral("Hint"), first.Hint))
        return false;
    // The second language texts count only in a multi-language dictionary; otherwise a difference
    // there does not make the field unequal.
    if (!IsMultiLanguageDictionary())
        return true;
    const TPlannedLabels second =
        plannedLabels(AColumn->FldEditCap2(), AColumn->FldColTit2(), AColumn->Description2());
    return sameLabel(AField, QStringLiteral("DisplayLabel2"), second.DisplayLabel) &&
           sameLabel(AField, QStringLiteral("DisplayLabel_Grid2"), second.DisplayLabelGrid) &&
           sameLabel(AField, QStringLiteral("Hint2"), second.Hint);
}

// The flags the actions write: only IsReadOnly True and IsVisible False.
bool sameFlags(TZModelField* AField, TDictField* AColumn)
{
    // The test runs one way: a read-only column needs a read-only field, but a read-only field
    // also passes for a writable column. The defaults passed here mean that a missing IsReadOnly
    // node reads as False and a missing IsVisible node as True.
    if (AColumn->FldRdOnly() && !AField->GetBoolean(QStringLiteral("IsReadOnly"), false))
        return false;
    if (!IsFieldVisible(AColumn) && AField->GetBoolean(QStringLiteral("IsVisible"), true))
        return false;
    return true;
}

// An Integer column has no size in the model, so its dictionary length is ignored. IsSameField
// uses the result as the width that needs no DisplayWidth node.
int plannedSize(TDictField* AColumn)
{
    return AColumn->FieldType() == DictFieldTypes::Integer ? 0 : AColumn->FldLen();
}

// Counts the directives of a format text; true when it holds exactly two
// and both are "%s" (with or without index and width).
bool hasTwoTextPlaceholders(const QString& AFormat)
{
    // "%s_%s" gives 2 and passes. "FK_%%_%s" gives 1 and fails, because the escaped percent sign
    // is not counted.
    int count = 0;
    for (qsizetype i = 0; i < AFormat.size(); ++i) {
        if (AFormat.at(i) != u'%')
            continue;
        // Both characters of "%%" are skipped; otherwise the second one would be taken as the
        // start of a directive.
        if (i + 1 < AFormat.size() && AFormat.at(i + 1) == u'%') {
            ++i;
            continue;
        }
        // Steps over index, width and precision characters to reach the type letter, so "%1:s" and
        // "%-20s" are accepted as text directives.
        qsizetype j = i + 1;
        while (j < AFormat.size() && (AFormat.at(j).isDigit() || AFormat.at(j) == u':' || AFormat.at(j) == u'-' ||
                                      AFormat.at(j) == u'.' || AFormat.at(j) == u'*'))
            ++j;
        // A percent sign at the end of the text or a directive of another type, such as "%d",
        // rejects the whole format at once, whatever the count so far.
        if (j >= AFormat.size() || AFormat.at(j).toLower() != u's')
            return false;
        ++count;
        i = j;
    }
    return count == 2;
}

void checkFormat(const char* ASetting, const QString& AFormat)
{
    // The message passes through Format itself, so its "%%s" is shown to the user as "%s".
    if (!hasTwoTextPlaceholders(AFormat))
        throw EConvertError(Format(QStringLiteral("Format '%s' of the setting %s is invalid: it must hold two %%s "
                                                  "placeholders, for the table and the column name."),
                                   {AFormat, QString::fromLatin1(ASetting)}));
}

// The check comes first, so a wrong number or type of placeholders is reported with the name of
// the setting. "FK_%s_%s" with ORDERS and CUSTOMER gives "FK_ORDERS_CUSTOMER".
QString foreignKeyName(const char* ASetting, const QString& AFormat, const QString& ATable, const QString& AColumn)
{
    checkFormat(ASetting, AFormat);
    return Format(AFormat, {ATable, AColumn});
}

// An empty detail setting falls back to the general one, so both kinds of foreign key then share a
// format.
QString detailFormat()
{
    return DetailForeignKeyFormat.isEmpty() ? ForeignKeyFormat : DetailForeignKeyFormat;
}

} // namespace

namespace {

// The dictionary's name of a field type, before it is matched with the
// types the framework reads.
QString dictionaryTypeName(int AFieldType)
{
    // Several type numbers borrow the name of type 3 or type 1. The recursion ends after one step,
    // because neither 3 nor 1 has a case of its own.
    switch (AFieldType) {
    case 2:
    case 25:
        return dictionaryTypeName(3);
    case 13:
    case 27:
    case 30:
    case 31:
        return dictionaryTypeName(1);
    case 17:
        return QStringLiteral("Blob");
    case 18:
        return QStringLiteral("HTMLMemo");
    default:
        break;
    }
    // The range is tested before the cast to TFieldType. "Unknown" appears in neither table of
    // ZoppoDataTypeName, so such a number ends there as an empty name.
    if (AFieldType < 0 || AFieldType > int(TFieldType::ftSingle))
        return QStringLiteral("Unknown");
    return PzDbLib::FieldTypeToStr(TFieldType(AFieldType));
}

} // namespace

// Works in two stages: the number becomes a dictionary name, then that name is kept if the
// framework reads it or replaced by its nearest match. "WideString" becomes "String", while "Date"
// stays as it is. Callers must expect an empty result.
QString ZoppoDataTypeName(int AFieldType)
{
    const QString name = dictionaryTypeName(AFieldType);
    // The framework reads a model field only through a data type it has:
    // a platform type it lacks gets the nearest one it reads; one with no
    // counterpart at all gets none (the field is left out, with a log line).
    static const QHash<QString, QString> nearest = {
        {QStringLiteral("WideMemo"), QStringLiteral("HTMLMemo")}, // the dictionary's HTML memo
        {QStringLiteral("FmtMemo"), QStringLiteral("Memo")},
        {QStringLiteral("HugeClob"), QStringLiteral("Memo")},
        {QStringLiteral("FixedChar"), QStringLiteral("String")},
        {QStringLiteral("WideString"), QStringLiteral("String")},
        {QStringLiteral("FixedWideChar"), QStringLiteral("String")},
        {QStringLiteral("Guid"), QStringLiteral("String")},
        {QStringLiteral("ParadoxOle"), QStringLiteral("Blob")},
        {QStringLiteral("dBaseOle"), QStringLiteral("Blob")},
        {QStringLiteral("Graphic"), QStringLiteral("Blob")},
        {QStringLiteral("TypedBinary"), QStringLiteral("Blob")},
        {QStringLiteral("Bytes"), QStringLiteral("Blob")},
        {QStringLiteral("VarBytes"), QStringLiteral("Blob")},
        {QStringLiteral("HugeBlob"), QStringLiteral("Blob")},
        {QStringLiteral("Word"), QStringLiteral("Integer")},
        {QStringLiteral("AutoInc"), QStringLiteral("Integer")},
        {QStringLiteral("LargeInt"), QStringLiteral("Integer")},
        {QStringLiteral("LongWord"), QStringLiteral("Integer")},
        {QStringLiteral("ShortInt"), QStringLiteral("Integer")},
        {QStringLiteral("Byte"), QStringLiteral("Integer")},
        {QStringLiteral("BCD"), QStringLiteral("Decimal")},
        {QStringLiteral("FMTBcdField"), QStringLiteral("Decimal")},
        {QStringLiteral("Extended"), QStringLiteral("Float")},
        {QStringLiteral("Single"), QStringLiteral("Float")},
        {QStringLiteral("SQLTimeStamp"), QStringLiteral("DateTime")},
        {QStringLiteral("SQLTimeStampOffset"), QStringLiteral("DateTime")},
    };
    static const QSet<QString> read = {
        QStringLiteral("String"),   QStringLiteral("Memo"),     QStringLiteral("Blob"),
        QStringLiteral("Integer"),  QStringLiteral("Date"),     QStringLiteral("Time"),
        QStringLiteral("DateTime"), QStringLiteral("Boolean"),  QStringLiteral("Float"),
        QStringLiteral("Currency"), QStringLiteral("Decimal"),  QStringLiteral("HTMLMemo"),
        QStringLiteral("Reference"),
    };
    if (read.contains(name))
        return name;
    // A name without an entry gives an empty string, which is how a type with no counterpart is
    // signalled.
    return nearest.value(name);
}

QString ZoppoColumnDataTypeName(TDictField* AColumn)
{
    Assert(AColumn != nullptr, QStringLiteral("ZoppoColumnDataTypeName: Assigned(AColumn)"));
    // A reference or container column that is a plain field holds its object
    // (a class kept in the owner's row) as a blob.
    const int type = AColumn->FieldType();
    // Tested before the general mapping, so these two column types never reach the type number
    // lookup.
    if (type == DictFieldTypes::Reference || type == DictFieldTypes::Container)
        return QStringLiteral("Blob");
    return ZoppoDataTypeName(type);
}

// Removes at most one letter and ignores its case: "TCustomer" gives "Customer" and "TTable" gives
// "Table". An empty name comes back unchanged.
QString StripTypePrefix(const QString& AName)
{
    if (!AName.isEmpty() && (AName.at(0) == u'T' || AName.at(0) == u't'))
        return AName.mid(1);
    return AName;
}

// Replaces the whole spec text, so a caller must pass the parts it wants to keep as well. Typical
// results are "String(30) not null", "Decimal(10, 2)" and "Reference(Customer)".
void SetFieldSpec(TZModelField* AField, const QString& ATypeName, int ASize, int AScale, bool ANotNull, bool AIsKey,
                  const QString& AReferencedModelName)
{
    Assert(AField != nullptr, QStringLiteral("SetFieldSpec: Assigned(AField)"));
    QString text = ATypeName;
    // The parentheses hold either a model name or a size. A referenced model wins over a size, and
    // the scale is written only beside a nonzero size.
    if (!AReferencedModelName.isEmpty())
        text += u'(' + AReferencedModelName + u')';
    else if (ASize != 0) {
        text += u'(' + QString::number(ASize);
        if (AScale != 0)
            text += QStringLiteral(", ") + QString::number(AScale);
        text += u')';
    }
    if (ANotNull)
        text += QStringLiteral(" not null");
    if (AIsKey)
        text += QStringLiteral(" primary key");
    AField->SetAsString(text);
}

// Parses the spec and, on failure, adds the model and field names to the message, since the
// parser's error alone may not tell which field is meant.
TZFieldSpec ModelFieldSpec(TZModelField* AField)
{
    Assert(AField != nullptr, QStringLiteral("ModelFieldSpec: Assigned(AField)"));
    try {
        return ParseFieldSpec(AField);
    } catch (Exception& e) {
        // The exception is caught by reference and thrown on with a bare throw, so it keeps its
        // own type along with the longer message. A field without a model is reported with an
        // empty model name.
        TZModel* model = AField->Model();
        e.SetMessage(e.Message() + Format(TranslateText(QStringLiteral(" (model %s, field %s)")),
                                          {model ? model->ModelName() : QString(), AField->FieldName()}));
        throw;
    }
}

// The key mark is part of the spec text, so the text is parsed and written again with the other
// parts carried over. If parsing raises, nothing has been written yet.
void SetIsKey(TZModelField* AField, bool AIsKey)
{
    Assert(AField != nullptr, QStringLiteral("SetIsKey: Assigned(AField)"));
    const TZFieldSpec spec = ModelFieldSpec(AField);
    SetFieldSpec(AField, spec.TypeName, spec.Size, spec.Scale, spec.IsRequired, AIsKey, spec.ReferencedModelName);
}

// True when the field needs no update from the column. Names are compared without regard to case,
// but the data type name must match exactly. A null argument gives False, while an unreadable spec
// raises instead of counting as a difference.
bool IsSameField(TZModelField* AField, TDictField* AColumn)
{
    if (!AColumn || !AField)
        return false;
    if (!SameText(AField->FieldName(), AColumn->FldLgName()) || !SameText(AField->DBColumnName(), AColumn->FldPhName()))
        return false;
    // The type is compared by its name as written, so a name no data type
    // knows compares as well as any other.
    const TZFieldSpec spec = ModelFieldSpec(AField);
    if (spec.TypeName != ZoppoColumnDataTypeName(AColumn))
        return false;
    // An Integer field must have no size. For other types a missing size is accepted too: with a
    // column length of 30, sizes 30 and 0 pass and 20 fails.
    if (AColumn->FieldType() == DictFieldTypes::Integer ? spec.Size != 0
                                                        : (spec.Size != AColumn->FldLen() && spec.Size != 0))
        return false;
    if (spec.IsRequired != AColumn->FldRqd())
        return false;
    if (!sameLabels(AField, AColumn) || !sameFlags(AField, AColumn))
        return false;
    const int size = plannedSize(AColumn);
    // A DisplayWidth node is required only when the width differs from the planned size. With
    // length 30, width 30 needs no node, but width 20 needs one reading "20". For an Integer
    // column the planned size is 0, so any other width needs the node.
    if (AColumn->FldDispWidth() != size) {
        TQelNode* width = AField->FindChild(QStringLiteral("DisplayWidth"));
        if (!width || width->AsString() != QString::number(AColumn->FldDispWidth()))
            return false;
    }
    // A column without a default value puts no demand on the field, so a default set in the model
    // alone is not a difference.
    if (!AColumn->FldDflVal().isEmpty() && AField->GetString(QStringLiteral("DefaultValue")) != AColumn->FldDflVal())
        return false;
    return true;
}

// The reference counterpart of IsSameField. The field's own database name is compared with the
// foreign key name, and the real columns are looked for in its two child fields.
bool IsSameReferenceField(TZModelField* AField, TDictField* AColumn)
{
    if (!AColumn || !AField)
        return false;
    if (!SameText(AField->FieldName(), AColumn->FldLgName()) ||
        !SameText(AField->DBColumnName(), ReferenceForeignKeyName(AColumn)))
        return false;
    // Must come before the loop below, which reads exactly the children 0 and 1.
    if (AField->FieldCount() != 2)
        return false;
    // A column OWNER is expected to be stored as OWNERCLASS and OWNERID.
    const QString classColumn = AColumn->FldPhName() + QStringLiteral("CLASS");
    const QString idColumn = AColumn->FldPhName() + QStringLiteral("ID");
    // One flag per column lets the children stand in either order and still rejects a pair in
    // which both carry the same name.
    bool hasClass = false, hasId = false;
    for (int i = 0; i < 2; ++i) {
        const QString name = AField->GetField(i)->DBColumnName();
        hasClass = hasClass || name == classColumn;
        hasId = hasId || name == idColumn;
    }
    if (!hasClass || !hasId)
        return false;
    // What the reference actions write: the value, the required mark and
    // the key of the automatic fields.
    const TZFieldSpec spec = ModelFieldSpec(AField);
    // The dictionary stores a class name and the model a model name, so "TCustomer" has to match
    // "Customer". A reference carrying a size or a key mark is different.
    if (spec.TypeName != QLatin1String("Reference") || spec.ReferencedModelName != StripTypePrefix(AColumn->FldLkClass()) ||
        spec.Size != 0 || spec.IsKey)
        return false;
    if (spec.IsRequired != AColumn->FldRqd())
        return false;
    // The AutoAddFields node must exist with an empty value of its own, and its Id must follow the
    // field name: "Customer" requires "Customer_Id".
    TQelNode* autoAdd = AField->FindChild(QStringLiteral("AutoAddFields"));
    if (!autoAdd || !autoAdd->AsString().isEmpty() ||
        autoAdd->GetString(QStringLiteral("Id")) != AField->FieldName() + QStringLiteral("_Id"))
        return false;
    return sameLabels(AField, AColumn) && sameFlags(AField, AColumn);
}

// The foreign key name alone decides, so changing the detail format makes existing detail
// references compare as different.
bool IsSameDetailReference(TZModelDetailReference* ADetailReference, TDictField* AColumn)
{
    if (!AColumn || !ADetailReference)
        return false;
    return SameText(ADetailReference->DBForeignKeyName(), DetailForeignKeyName(AColumn));
}

QString ReferenceForeignKeyName(TDictField* AColumn)
{
    Assert(AColumn != nullptr, QStringLiteral("ReferenceForeignKeyName: Assigned(AColumn)"));
    TDictTable* table = AColumn->OwnerTable();
    const QString tableName = table ? table->TabPhName() : QString();
    // A column with a container belongs to a master-detail relation and takes the detail format.
    // For the same table and column this gives the same text as DetailForeignKeyName, so both ends
    // of the relation can agree. Without an owner table the table part is empty.
    if (!AColumn->FldContainer().isEmpty())
        return foreignKeyName("DETAILFOREIGNKEYFORMAT", detailFormat(), tableName, AColumn->FldPhName());
    return foreignKeyName("FOREIGNKEYFORMAT", ForeignKeyFormat, tableName, AColumn->FldPhName());
}

// Names the key from the master's side: the table is the linked detail table, and the column is
// the one in it that refers back to the master.
QString DetailForeignKeyName(TDictField* AColumn)
{
    Assert(AColumn != nullptr, QStringLiteral("DetailForeignKeyName: Assigned(AColumn)"));
    TDictTable* table = AColumn->OwnerTable();
    QString lgName, phName;
    // The search needs the owner table's connector and logical name. Without an owner it is
    // skipped and the column part of the name stays empty. Of the two names it fills, only the
    // physical one is used.
    if (table)
        TDictTable::FindMasterReferenceField(table->Connector(), table->TabLgName(), AColumn->FldLkClass(),
                                             AColumn->FldPhName(), lgName, phName);
    return foreignKeyName("DETAILFOREIGNKEYFORMAT", detailFormat(), AColumn->FldLkTable(), phName);
}

// Raises on the first invalid format. The general setting is checked first, so a bad text that the
// detail format merely inherits is reported under FOREIGNKEYFORMAT.
void CheckForeignKeyFormats()
{
    checkFormat("FOREIGNKEYFORMAT", ForeignKeyFormat);
    checkFormat("DETAILFOREIGNKEYFORMAT", detailFormat());
}

// Besides columns marked hidden, those physically named CLASS or UPDATECOUNT in any case count as
// invisible, whatever their own mark says.
bool IsFieldVisible(TDictField* AColumn)
{
    Assert(AColumn != nullptr, QStringLiteral("IsFieldVisible: Assigned(AColumn)"));
    return !AColumn->FldHidden() && !SameText(AColumn->FldPhName(), QStringLiteral("CLASS")) &&
           !SameText(AColumn->FldPhName(), QStringLiteral("UPDATECOUNT"));
}

void AddField(TZModel* AModel, TZModelField* AField)
{
    Assert(AModel != nullptr && AField != nullptr, QStringLiteral("AddField: Assigned(AModel) and Assigned(AField)"));
    AModel->Fields()->AddChild(AField);
}

void RemoveField(TZModel* AModel, TZModelField* AField)
{
    Assert(AModel != nullptr && AField != nullptr,
           QStringLiteral("RemoveField: Assigned(AModel) and Assigned(AField)"));
    AModel->Fields()->RemoveChild(AField);
}

void AddDetailReference(TZModelDetailReferences* AReferences, TZModelDetailReference* ADetailReference)
{
    Assert(AReferences != nullptr && ADetailReference != nullptr,
           QStringLiteral("AddDetailReference: Assigned(ADetailReference)"));
    AReferences->AddChild(ADetailReference);
}

void RemoveDetailReference(TZModelDetailReferences* AReferences, TZModelDetailReference* ADetailReference)
{
    Assert(AReferences != nullptr && ADetailReference != nullptr,
           QStringLiteral("RemoveDetailReference: Assigned(ADetailReference)"));
    AReferences->RemoveChild(ADetailReference);
}

// Only the model is checked here; the overload taking the list checks the detail reference.
void AddDetailReference(TZModel* AModel, TZModelDetailReference* ADetailReference)
{
    Assert(AModel != nullptr, QStringLiteral("AddDetailReference: Assigned(AModel)"));
    AddDetailReference(AModel->DetailReferences(), ADetailReference);
}

void RemoveDetailReference(TZModel* AModel, TZModelDetailReference* ADetailReference)
{
    Assert(AModel != nullptr, QStringLiteral("RemoveDetailReference: Assigned(AModel)"));
    RemoveDetailReference(AModel->DetailReferences(), ADetailReference);
}

// Nests the field under another field instead of directly under the model.
void AddField(TZModelField* AParent, TZModelField* AField)
{
    Assert(AParent != nullptr && AField != nullptr,
           QStringLiteral("AddField: Assigned(AParent) and Assigned(AField)"));
    AParent->Fields()->AddChild(AField);
}

void RemoveField(TZModelField* AParent, TZModelField* AField)
{
    Assert(AParent != nullptr && AField != nullptr,
           QStringLiteral("RemoveField: Assigned(AParent) and Assigned(AField)"));
    AParent->Fields()->RemoveChild(AField);
}

void SetModelName(TZModel* AModel, const QString& AName)
{
    Assert(AModel != nullptr, QStringLiteral("SetModelName: Assigned(AModel)"));
    // Runs before both writes, so a name it raises on leaves the model as it was.
    TZMetadataCatalog::CheckObjectName(AName);
    // The name is kept in two places, the ModelName value and the persistent name, and both must
    // change together to stay in step.
    AModel->SetString(QStringLiteral("ModelName"), AName);
    AModel->SetPersistentName(AName);
}
