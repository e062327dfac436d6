// The structure a dictionary table must have in a SQL database: columns
// with their defaults, and indexes.

#include "DictModel.h"

#include "Exceptions.h"
#include "FieldDefs.h"
#include "GryGlobal.h"
#include "IndexDefs.h"
#include "PersaObjectReference.h"
#include "StringList.h"
#include "Strings.h"

namespace {

// Turns a dictionary table into the columns, default values and indexes of its SQL table.
// GetTableStructure retrieves the table, empties both definition lists and runs the two builders,
// columns first, because the index builder searches the finished columns to expand reference
// names. Columns are added through addColumn, which appends one default for each, so defaults and
// columns match by position when the caller hands in an empty list of defaults. With
// forPersaObjects a reference becomes a blob or a CLASS and ID pair, and inherited fields are left
// out except for a few framework ones.
const char* const DatabaseLanguageCodes[] = {"ITA", "ENG", "DEU", "ESP", "FRA", "PTG"};

// For the types not listed here the column gets size 0, whatever length the dictionary field
// states.
bool carriesLength(int fieldType)
{
    switch (fieldType) {
    case 1:
    case 12:
    case 13:
    case 17:
    case 27:
    case 30:
    case 31:
        return true;
    default:
        return false;
    }
}

// Appends a definition and its default. Two columns of one name (a field
// named like one of the framework's columns or like a language copy) would
// make a table no database accepts: refused, naming the table and column.
TFieldDef* addColumn(const TDictTable* table, TFieldDefs* fieldDefs, TStrings* defaultValues, const QString& name,
                     TFieldType type, int size, bool required, const QString& defaultValue)
{
    // The check runs before anything is appended, so a refused column leaves neither a half-filled
    // definition nor a stray default behind.
    if (fieldDefs->IndexOf(name) >= 0)
        throw EDatabaseError(QStringLiteral("Duplicate field name '%1' in table %2 (class %3)")
                                 .arg(name, table->TabPhName(), table->TabLgName()));
    TFieldDef* def = fieldDefs->AddFieldDef();
    def->SetName(name);
    def->SetDataType(type);
    def->SetSize(size);
    def->SetRequired(required);
    // An empty default is added too: skipping it would shift the defaults of the columns that
    // follow.
    defaultValues->Add(defaultValue);
    return def;
}

void addIndex(TIndexDefs* indexDefs, const QString& name, const QString& fields, TIndexOptions options)
{
    TIndexDef* def = indexDefs->AddIndexDef();
    def->SetName(name);
    def->SetFields(fields);
    def->SetOptions(options);
}

// Ignores case, because index entries are written as the dictionary has them while the columns of
// a reference pair are in upper case: "CustomerCLASS" must find CUSTOMERCLASS.
bool hasColumn(const TFieldDefs* fieldDefs, const QString& name)
{
    for (int i = 0; i < fieldDefs->Count(); ++i)
        if (SameText(fieldDefs->Items(i)->Name(), name))
            return true;
    return false;
}

} // namespace

// Follows the dictionary's field order. With forPersaObjects, references and containers declared
// by the table itself are finished in their own branches; what remains reaches the common column
// code below. Without it, a field gives one plain column under its physical name, plus any
// language copies.
void BuildTableFieldDefs(TDictTable* table, TFieldDefs* fieldDefs, TStrings* defaultValues, bool forPersaObjects,
                         bool multilanguage, bool blobStreamingXML)
{
    TPersaConnector* connector = table->Connector();
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        const TDictField* field = table->GetDictFields(i);
        if (!field)
            continue;
        const int type = field->FieldType();
        const QString phName = field->FldPhName();
        const QString upperPhName = phName.toUpper();

        if (forPersaObjects && !field->FldInherited() && type == DictFieldTypes::Reference) {
            int idHelp = 0;
            QString description, lgName;
            bool embedded = false;
            // Without a connector the linked class cannot be looked up: found stays false and the
            // field gets the pair of columns with no class default.
            const bool found = connector && GetTableInfo(connector, field->FldLkClass(), idHelp, description, lgName,
                                                         embedded, false);
            // An embedded class needs no pair, as its column is a blob. That column takes the
            // logical name of the field, not the physical one used for the pair.
            if (found && embedded) {
                addColumn(table, fieldDefs, defaultValues, field->FldLgName().toUpper(), TFieldType::ftBlob, 0,
                          field->FldRqd(), QString());
            } else {
                // Also a class that names no table: the pair keeps the
                // reference's value, whatever class it comes to name.
                const QString classDefault = AutoClassFields && found ? ChildUnitName(lgName) : QString();
                // A physical name Customer gives CUSTOMERCLASS and CUSTOMERID. The field's own
                // default belongs to the ID half; the class half gets one only with
                // AutoClassFields and a linked class that was found.
                addColumn(table, fieldDefs, defaultValues, upperPhName + QStringLiteral("CLASS"), TFieldType::ftString, 32,
                          field->FldRqd(), classDefault);
                addColumn(table, fieldDefs, defaultValues, upperPhName + QStringLiteral("ID"), TFieldType::ftString, 32,
                          field->FldRqd(), field->FldDflVal());
            }
            continue;
        }
        if (forPersaObjects && !field->FldInherited() && type == DictFieldTypes::Container) {
            // A virtual container has no column in the table.
            if (field->IsVirtualContainer())
                continue;
            QString name = field->FldLgName();
            if (UseBlobStorageNames)
                name = StorageUpperCase ? upperPhName : phName;
            addColumn(table, fieldDefs, defaultValues, name, blobStreamingXML ? TFieldType::ftMemo : TFieldType::ftBlob, 0,
                      field->FldRqd(), QString());
            continue;
        }

        int length = field->FldLen();
        const bool isId = SameText(phName, QLatin1String("ID"));
        const bool isTimeStamp = SameText(phName, QLatin1String("UPDTIMESTAMP"));
        // The order of these tests matters: ID, DX under a framework base class and UPDTIMESTAMP
        // are recognised before the test for inherited fields, so they get their columns even when
        // inherited. Other inherited fields are skipped.
        if (forPersaObjects) {
            if (isId) {
                const QString classDefault = AutoClassFields ? ChildUnitName(table->TabLgName()) : QString();
                addColumn(table, fieldDefs, defaultValues, QStringLiteral("CLASS"), TFieldType::ftString, 32, true,
                          classDefault);
                // Same length as the ID half of a reference pair, so a reference can hold any ID.
                length = 32;
            } else if (SameText(phName, QLatin1String("DX")) && IsFrameworkBaseClass(table->ParentClassName())) {
                // A stated length wins: 80 stays 80, while 0 becomes 200.
                length = field->FldLen() >= 1 ? field->FldLen() : 200;
            } else if (isTimeStamp) {
                length = 0;
            } else if (field->FldInherited()) {
                continue;
            }
        }

        TFieldDef* column =
            addColumn(table, fieldDefs, defaultValues, upperPhName, TFieldType(type), carriesLength(type) ? length : 0,
                      field->FldRqd(), isTimeStamp ? QStringLiteral("CAST(CURRENT_TIMESTAMP AS TIMESTAMP)")
                                                   : field->FldDflVal());
        column->SetPrecision(field->FldPrcsn());
        // A currency field that states its precision keeps its decimals in
        // the size, so that the column is made with that scale.
        if (type == DictFieldTypes::Currency && field->FldPrcsn() > 0)
            column->SetSize(field->FldDec());
        if (field->FldRdOnly()) {
            // The attributes are read, extended and written back, so flags already set on the
            // column survive.
            TFieldAttributes attributes = column->Attributes();
            attributes.Include(TFieldAttribute::faReadonly);
            column->SetAttributes(attributes);
        }
        // Added straight after ID, so CLASS, ID and UPDATECOUNT stand side by side.
        if (forPersaObjects && isId)
            addColumn(table, fieldDefs, defaultValues, QStringLiteral("UPDATECOUNT"), TFieldType::ftInteger, 0, false,
                      QStringLiteral("0"));
        if (multilanguage && field->FldLocalized()) {
            // Read only now, after the currency and read-only adjustments, so the language copies
            // get the column's final size and attributes.
            const QString name = column->Name();
            const TFieldType dataType = column->DataType();
            const int size = column->Size();
            const int precision = column->Precision();
            const TFieldAttributes attributes = column->Attributes();
            for (const char* code : DatabaseLanguageCodes) {
                // A language needs to be in both lists, and the fixed list gives the order:
                // DataLanguages with DEU and ENG turns NOTE into ENG_NOTE, then DEU_NOTE.
                if (!DataLanguages.contains(QLatin1String(code)))
                    continue;
                TFieldDef* copy = addColumn(table, fieldDefs, defaultValues, QLatin1String(code) + QLatin1Char('_') + name,
                                            dataType, size, false, QString());
                copy->SetPrecision(precision);
                copy->SetAttributes(attributes);
                // Comes after SetAttributes, so the copy stays optional whatever the copied
                // attributes hold.
                copy->SetRequired(false);
            }
        }
    }
}

// Expects fieldDefs to be filled already by BuildTableFieldDefs for the same table and the same
// forPersaObjects; otherwise reference entries are not expanded.
void BuildTableIndexDefs(TDictTable* table, TFieldDefs* fieldDefs, TIndexDefs* indexDefs, bool forPersaObjects)
{
    const TIndexOptions primaryOptions{TIndexOption::ixPrimary, TIndexOption::ixUnique};
    const QString primaryName = (table->TabPhName() + QStringLiteral("_ID")).toUpper();
    if (forPersaObjects) {
        // The key is the pair, so two classes may use the same ID in one table.
        addIndex(indexDefs, primaryName, QStringLiteral("CLASS;ID"), primaryOptions);
    } else {
        QStringList keyFields;
        for (int i = 0; i < table->DictFieldCount(); ++i)
            if (const TDictField* field = table->GetDictFields(i); field && field->IsPrimaryKey())
                keyFields << field->FldPhName();
        // A table with no primary key field gets no index from this step.
        if (!keyFields.isEmpty())
            addIndex(indexDefs, primaryName, keyFields.join(QLatin1Char(';')), primaryOptions);
    }
    for (int i = 0; i < table->DictIndexeCount(); ++i) {
        const TDictIndex* index = table->GetDictIndexes(i);
        if (!index)
            continue;
        TIndexOptions options;
        if (index->KeyPrimary()) {
            // CLASS;ID is already the primary index, and a table can have only one.
            if (forPersaObjects)
                continue;
            options.Include(TIndexOption::ixPrimary);
        }
        if (index->KeyUnique())
            options.Include(TIndexOption::ixUnique);
        // The dictionary flag says the opposite of the option: a key that is not case sensitive
        // sets ixCaseInsensitive.
        if (!index->KeyCaseSen())
            options.Include(TIndexOption::ixCaseInsensitive);
        if (index->KeyDscndg())
            options.Include(TIndexOption::ixDescending);
        QString fields = index->KeyFlds();
        if (forPersaObjects) {
            // With a reference Customer, "CUSTOMER;DATE" becomes "CUSTOMERCLASS;CUSTOMERID;DATE".
            // Both columns must exist; an embedded reference has a single blob column, so its
            // entry stays as written.
            QStringList entries = fields.split(QLatin1Char(';'));
            for (QString& entry : entries)
                if (hasColumn(fieldDefs, entry + QStringLiteral("CLASS")) &&
                    hasColumn(fieldDefs, entry + QStringLiteral("ID")))
                    entry = entry + QStringLiteral("CLASS;") + entry + QStringLiteral("ID");
            fields = entries.join(QLatin1Char(';'));
        }
        addIndex(indexDefs, index->KeyLgName(), fields, options);
    }
}

void GetTableStructure(TPersaConnector* connector, const QString& className, TFieldDefs* fieldDefs,
                       TIndexDefs* indexDefs, TStrings* defaultValues, bool forPersaObjects, bool multilanguage,
                       bool blobStreamingXML)
{
    TPersaObjectPtr<TDictTable> table(
        className.isEmpty() ? nullptr : TDictTable::Retrieve(className, false, false, connector));
    // Cleared before the test for a missing table, so an empty or unknown class name yields empty
    // lists and not those of an earlier call.
    fieldDefs->Clear();
    indexDefs->Clear();
    if (!table)
        return;
    BuildTableFieldDefs(table.get(), fieldDefs, defaultValues, forPersaObjects, multilanguage, blobStreamingXML);
    BuildTableIndexDefs(table.get(), fieldDefs, indexDefs, forPersaObjects);
}
