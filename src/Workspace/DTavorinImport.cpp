// Class import: the structure of a database table (its field and index
// definitions) becomes a dictionary table, with the descriptions of an
// older external dictionary when one is connected.

#include "DTavorin.h"

#include "BvDictField.h"
#include "BvDictTable.h"
#include "DataSet.h"
#include "DictModel.h"
#include "FieldDefs.h"
#include "Format.h"
#include "GryGlobal.h"
#include "IndexDefs.h"
#include "PersaAttribute.h"
#include "PersaConnector.h"
#include "PersaMetadata.h"
#include "PzPersaXML.h"
#include "PzDbLib.h"
#include "PzMultiLanguage.h"
#include "PzPersaPersistence.h"
#include "PzPersaPresentation.h"
#include "Reflection.h"
#include "Strings.h"

using namespace GryGlobal;

namespace DTavorinImportMessages {

// The log call in AddFieldDefinition fills the three placeholders by position: table, field,
// default value. Both language texts must keep that order.
QString WARN_DEFAULT_NON_IMPORTATO()
{
    return GetMsgMultiLanguage(QStringLiteral("DTavorinImport"), QStringLiteral("WARN_DEFAULT_NON_IMPORTATO"),
                               QStringLiteral("Tabella \"%s\", campo %s: il valore predefinito %s del database non "
                                              "è di una forma che il dizionario accetta e non è importato"),
                               QStringLiteral("Table \"%s\", field %s: the database default %s is not of a form the "
                                              "dictionary accepts and is not imported"));
}

} // namespace DTavorinImportMessages

namespace {

QString FieldTypeName(TFieldType type)
{
    // The enumerator's ordinal is the index into the name table, so the type must be a declared
    // TFieldType value.
    return QString::fromLatin1(TFieldTypeNames[int(type)]);
}

// Finds the dictionary's type object under the decimal text of the type's ordinal. A type that is
// not allowed and one that is allowed but absent from the dictionary raise the same error, so
// callers never receive null. The caller takes ownership of the result.
TDictFieldType* RetrieveFieldType(TPersaConnector* connector, TFieldType type)
{
    const int ordinal = int(type);
    if (!IsAllowedFieldType(ordinal))
        RaisePersaErrorFmt(ERR_TIPO_CAMPO_NON_AMMESSO(), {FieldTypeName(type)});
    TDictFieldType* fieldType = TDictFieldType::Retrieve(QString::number(ordinal), false, false, connector);
    if (!fieldType)
        RaisePersaErrorFmt(ERR_TIPO_CAMPO_NON_AMMESSO(), {FieldTypeName(type)});
    return fieldType;
}

// A dictionary type and an external one that count as the same.
bool SameImportedType(int dictType, int externalType)
{
    // The test is one-way: a Float in the dictionary accepts an external ftBCD, but a BCD type in
    // the dictionary does not accept an external Float. A match leaves the dictionary's type as it
    // is.
    return dictType == externalType ||
           (dictType == DictFieldTypes::Float && externalType == int(TFieldType::ftBCD)) ||
           (dictType == DictFieldTypes::Memo && externalType == int(TFieldType::ftString)) ||
           (dictType == DictFieldTypes::String && externalType == int(TFieldType::ftWideString));
}

// Returns the declared size of a text attribute, or 0 when the attribute or its metadata is
// absent. Callers read 0 as "no limit known" and skip the length check.
int AttributeSize(TPersaAttribute* attribute)
{
    const TPersaAttributeMetadata* metadata = attribute ? attribute->Metadata() : nullptr;
    return metadata ? metadata->Size() : 0;
}

// A secondary index of the database becomes (or updates) the dictionary
// index of the same name, with the checks of `AddIndexDefinition`.
void ImportIndexDefinition(TDictTable* table, const QString& tableName, const TIndexDef* indexDef)
{
    const QString name = indexDef->Name();
    TDictIndex* index = nullptr;
    // The search stops at the first index whose name matches without regard to case, so a repeated
    // import updates that index instead of adding a second one.
    for (int i = 0; i < table->DictIndexeCount() && !index; ++i)
        if (TDictIndex* present = table->GetDictIndexes(i); present && SameText(present->KeyLgName(), name))
            index = present;
    // A new index stays owned here until it joins the table's list, so an error raised by the
    // checks below frees it.
    TPersaObjectPtr<TDictIndex> created;
    if (!index) {
        created.reset(TPersaObject::Create<TDictIndex>(table->Connector()));
        index = created.get();
    }
    // Both length checks come before the first setter: an index already in the dictionary is not
    // left half updated when the name or the field list is too long.
    const int nameSize = AttributeSize(index->_KeyLgName);
    if (nameSize > 0 && name.size() > nameSize)
        RaiseDictionaryErrorFmt(ERR_INDICE_NOME_TROPPO_LUNGO(), {name, tableName, nameSize});
    // An index without a field list is defined by its expression, and that text is kept in its
    // place. Either one is stored in upper case.
    const QString fields = UpperCase(indexDef->Fields().isEmpty() ? indexDef->Expression() : indexDef->Fields());
    const int fieldsSize = AttributeSize(index->_KeyFlds);
    if (fieldsSize > 0 && fields.size() > fieldsSize)
        RaiseDictionaryErrorFmt(ERR_INDICE_DEFINIZIONE_TROPPO_LUNGA(), {name, tableName, fieldsSize});
    const TIndexOptions options = indexDef->Options();
    index->SetKeyLgName(name);
    // A description already present survives a repeated import; the index name only fills an empty
    // one.
    if (index->Description().isEmpty())
        index->SetDescription(name);
    index->SetKeyFlds(fields);
    index->SetKeyPrimary(false);
    index->SetKeyUnique(options.Contains(TIndexOption::ixUnique));
    index->SetKeyDscndg(options.Contains(TIndexOption::ixDescending));
    // The dictionary's flag is "case sensitive": the database states the opposite.
    index->SetKeyCaseSen(!options.Contains(TIndexOption::ixCaseInsensitive));
    // Only an index made here is added, since a found one is already in the list. From this point
    // the list holds it and this function no longer frees it.
    if (created)
        table->_DictIndexes->Add(created.release());
}

} // namespace

// Builds the table in memory in a fixed order: fields, key and indexes, the descriptive field,
// external descriptions, then a single Store. An EPersaError from any of these steps goes to the
// log, so the caller of a long import can go on with the next table. A table already present is
// left alone unless replace is set.
void TdmTavorin::AddNewTableDefinition(const QString& className, const QString& tableName,
                                       const QString& moduleName, TFieldDefs* fieldDefs, TIndexDefs* indexDefs,
                                       int& lastTableNumber, bool replace, const QString& parentClassName,
                                       TPersaConnector* externalConnector, const TStrings* sqlDefaultValues)
{
    // The tables' list, open on every table, answers as the dictionary's
    // index does, without a walk through the list; a filtered or closed list
    // answers for the tables it shows.
    TPersaObjectPtr<TDictTable> table;
    bool found = false;
    if (tbTables->Active() && !tbTables->Filtered()) {
        // Names are looked up by their first 32 characters, here and in the Locate below.
        table = TPersaObjectPtr<TDictTable>(TDictTable::GetTableByPhName(icDictXML, tableName.left(32)));
        found = table.get() != nullptr;
    } else {
        found = tbTables->Locate(QStringLiteral("TABPHNAME"), Variant(tableName.left(32)),
                                 {TLocateOption::loCaseInsensitive});
    }
    if (found && !replace)
        return;
    const bool isNew = !found;
    try {
        if (found) {
            // Locate only says that the row exists; the object itself still has to be retrieved.
            // If that gives nothing, the method ends without a change and without reading the list
            // again.
            if (!table)
                table = TPersaObjectPtr<TDictTable>(TDictTable::GetTableByPhName(icDictXML, tableName.left(32)));
            if (!table)
                return;
        } else {
            // The counter belongs to the caller and moves only for new tables: with 41 passed in,
            // a new table gets help id 42 and the next new one 43, while replaced tables keep
            // their own id.
            ++lastTableNumber;
            table = TPersaObjectPtr<TDictTable>(TPersaObject::Create<TDictTable>(icDictXML));
            table->SetParentClassName(parentClassName);
            table->SetTabLgName(className);
            table->SetTabPhName(tableName);
            table->SetModuleName(moduleName);
            table->SetId_help(lastTableNumber);
        }
        // Counts the fields taken, not the definitions read. For Class, Code, Name the first is
        // skipped, so Code goes to position 0 and Name to position 1.
        int fieldPos = 0;
        if (fieldDefs)
            for (int i = 0; i < fieldDefs->Count(); ++i) {
                QString defaultValue;
                // Default values are matched by the position of the definition, skipped columns
                // included. A list shorter than the definitions gives an empty default for the
                // rest, while no list at all passes null and leaves the defaults untouched.
                if (sqlDefaultValues && i < sqlDefaultValues->Count())
                    defaultValue = sqlDefaultValues->Strings(i);
                AddFieldDefinition(table.get(), fieldDefs->Items(i), fieldPos,
                                   sqlDefaultValues ? &defaultValue : nullptr);
            }

        if (indexDefs) {
            // The key is recognised by its expected name. Only the first index of that name sets
            // key fields; a further one is passed over.
            const QString primaryName = PzDbLib::GetPrimaryKeyName(tableName);
            bool keySet = false;
            for (int i = 0; i < indexDefs->Count(); ++i) {
                const TIndexDef* index = indexDefs->Items(i);
                if (SameText(index->Name(), primaryName)) {
                    if (keySet)
                        continue;
                    keySet = true;
                    // The field list is separated by semicolons: "CODE;YEAR" marks two fields as
                    // key. A column that has no field in the dictionary table is ignored.
                    for (const QString& name : index->Fields().split(u';', Qt::SkipEmptyParts))
                        if (TDictField* field = table->GetFieldByPhName(Trim(name)))
                            field->SetIsPrimaryKey(true);
                    continue;
                }
                // The database's primary index is the key above, whatever its
                // name; every other index is kept in the dictionary.
                if (index->Options().Contains(TIndexOption::ixPrimary))
                    continue;
                ImportIndexDefinition(table.get(), tableName, index);
            }
        }
        // A replaced table keeps the descriptive field it has. In a new one the first string field
        // outside the key is chosen, which is why the key flags must be set before this loop.
        bool descriptionSet = !isNew;
        for (int i = 0; i < table->DictFieldCount(); ++i) {
            TDictField* field = table->GetDictFields(i);
            field->RefreshHelpAndDescriptions();
            if (!descriptionSet && field->FieldType() == DictFieldTypes::String && !field->IsPrimaryKey()) {
                field->SetIsDescription(true);
                descriptionSet = true;
            }
        }

        if (externalConnector && externalConnector->Connected()) {
            QString lookupName = tableName;
            // Imported views may carry a prefix that the older dictionary does not know; it is
            // removed for the lookup only, and the table keeps its full name.
            if (!ClassImportViewPrefix.isEmpty() && lookupName.startsWith(ClassImportViewPrefix))
                lookupName = lookupName.mid(ClassImportViewPrefix.size());
            TPersaObjectPtr<TBvDictTable> external(TBvDictTable::Retrieve(lookupName, false, false, externalConnector));
            if (external) {
                // The Italian text is preferred for the first description and the general text is
                // the fallback. The second description takes the general text, so both are equal
                // when there is no Italian one.
                table->SetDescription(external->TabDescITA().isEmpty() ? external->TabDesc()
                                                                       : external->TabDescITA());
                table->SetDescription2(external->TabDesc());
                for (int i = 0; i < table->DictFieldCount(); ++i) {
                    TDictField* field = table->GetDictFields(i);
                    TBvDictField* source = external->GetFieldByName(field->FldPhName());
                    if (!source)
                        continue;
                    field->SetDescription(source->FldDescITA().isEmpty() ? source->FldDesc() : source->FldDescITA());
                    field->SetDescription2(source->FldDesc());
                    // Length and decimals of the external field replace those just taken from the
                    // database definition.
                    field->SetFldLen(source->FldLen());
                    field->SetFldDec(source->FldDec());
                    if (TBvDictFieldType* sourceType = source->FldType()) {
                        const int externalType = sourceType->FieldType();
                        if (!SameImportedType(field->FieldType(), externalType)) {
                            // The external type is looked up again in this dictionary by its
                            // ordinal. When it is absent here, the field keeps the type it got
                            // from the database.
                            TPersaObjectPtr<TDictFieldType> type(TDictFieldType::Retrieve(
                                QString::number(externalType), false, false, icDictXML));
                            if (type)
                                field->SetFldType(type.get());
                        }
                    }
                }
            }
        }
        // Nothing is stored before this line, so an error in a field, an index or the external
        // lookup leaves the stored dictionary table as it was.
        table->Store(TPersaConflictAction::caFail);
    } catch (const EPersaError& e) {
        AddLogError(Format(ERR_IMPORT_STRUTTURE_TABELLE_FALLITA(), {tableName, e.Message()}));
    }
    // Reached after a successful store and after a logged failure alike, so the list is read
    // again, or marked for it, in both cases.
    table.reset();
    // Within an import of many tables the list is read again once, at its end.
    if (FTableImportDepth > 0)
        FTablesImported = true;
    else
        RereadTables();
}

// A list that is closed stays closed; only an open one is closed and opened again to show the
// stored tables.
void TdmTavorin::RereadTables()
{
    if (tbTables->Active()) {
        // The detail data sets let go of the current table first, while the
        // tables' list still holds it: a replaced table is then freed once,
        // not after the list has been read again with it.
        DetachDetails();
        tbTables->Close();
        tbTables->Open();
    }
}

// Imports may nest, so this counts levels. Each call needs its own EndTableImport, or the list is
// not read again.
void TdmTavorin::BeginTableImport()
{
    ++FTableImportDepth;
}

void TdmTavorin::EndTableImport()
{
    // A call without a matching begin is ignored, and an inner one only lowers the count: after
    // two begins, the first end goes from 2 to 1 and returns, the second reaches 0 and goes on.
    if (FTableImportDepth == 0 || --FTableImportDepth > 0)
        return;
    // The flag is set by AddNewTableDefinition while the depth is above zero. A batch that left
    // every table alone therefore costs no reread.
    if (FTablesImported) {
        FTablesImported = false;
        RereadTables();
    }
}

// Adds one column to the table or updates the field that already stands for it. Name, type and
// read-only flag follow the database, while descriptions, captions, precision and decimals are
// filled only where they are still empty or zero, so work done in the dictionary survives a
// replacement.
void TdmTavorin::AddFieldDefinition(TDictTable* dictTable, const TFieldDef* fieldDef, int& fieldPos,
                                    const QString* sqlDefaultValue)
{
    const QString name = fieldDef->Name();
    // Returning before fieldPos is advanced keeps these two columns from leaving a gap in the
    // field order.
    if (SameText(name, QStringLiteral("Class")) || SameText(name, QStringLiteral("UpdateCount")))
        return;
    TDictField* field = dictTable->GetFieldByPhName(name);
    // A column "Prezzo_Lire" without a field of its own takes over the field "Prezzo": the five
    // characters of the suffix are cut for the search, and the setters below then give that field
    // the full column name.
    if (!field && name.endsWith(QStringLiteral("_Lire"), Qt::CaseInsensitive))
        field = dictTable->GetFieldByPhName(name.left(name.size() - 5));
    const bool existing = field != nullptr;
    const bool isDescription = existing && field->IsDescription();
    if (!existing) {
        TPersaObjectPtr<TDictField> created(TPersaObject::Create<TDictField>(icDictXML));
        // The position is limited to the current count, because two columns can land on one field.
        // After "Prezzo" and "Prezzo_Lire" share one, fieldPos is 2 but the count is 1, so the
        // next new field goes in at 1. Ownership is released only after the insertion has
        // succeeded.
        dictTable->_DictFields->Insert(std::min(fieldPos, dictTable->DictFieldCount()), created.get());
        field = created.release();
    }
    field->SetFldPhName(StorageUpperCase ? UpperCase(name.left(30)) : name.left(30));
    field->SetFldLgName(name.left(100));
    {
        TPersaObjectPtr<TDictFieldKind> kind(TDictFieldKind::Retrieve(QStringLiteral("0"), false, false, icDictXML));
        if (kind)
            field->SetFldKind(kind.get());
    }
    TFieldType type = fieldDef->DataType();
    // The database does not tell a date or a time from a full timestamp, so an existing field's
    // Date or Time is kept. A new field becomes DateTime; with any other present type, ftTimeStamp
    // goes on to the check in RetrieveFieldType.
    if (type == TFieldType::ftTimeStamp) {
        // A field made just now has no type of its own yet.
        const int present = existing ? field->FieldType() : 0;
        if (present == 0)
            type = TFieldType::ftDateTime;
        else if (present == int(TFieldType::ftTime) || present == int(TFieldType::ftDate))
            type = TFieldType(present);
    } else if (type == TFieldType::ftFMTBcd) {
        type = TFieldType::ftFloat;
    } else if (type == TFieldType::ftFixedChar || type == TFieldType::ftFixedWideChar ||
               type == TFieldType::ftWideString) {
        // The dictionary keeps every text column as a character field of
        // its length: refusing them would lose the whole table.
        type = TFieldType::ftString;
    }
    {
        TPersaObjectPtr<TDictFieldType> fieldType(RetrieveFieldType(icDictXML, type));
        field->SetFldType(fieldType.get());
    }
    if (field->FldPrcsn() == 0)
        field->SetFldPrcsn(fieldDef->Precision());
    // For these numeric types the definition's Size is taken as the number of decimals, not as a
    // length, and only when the field has none yet.
    if (type == TFieldType::ftFloat || type == TFieldType::ftCurrency || type == TFieldType::ftBCD) {
        if (field->FldDec() == 0)
            field->SetFldDec(fieldDef->Size());
    } else if (type == TFieldType::ftInteger) {
        // Integer and small integer fields get a fixed length, which also overwrites the length of
        // an existing field.
        field->SetFldLen(10);
    } else if (type == TFieldType::ftSmallint) {
        field->SetFldLen(3);
    } else {
        field->SetFldLen(fieldDef->Size());
    }
    const QString lower = LowerCase(name);
    if (field->Description().isEmpty())
        field->SetDescription(lower);
    if (field->FldEditCap().isEmpty())
        field->SetFldEditCap(lower);
    if (field->FldColTit().isEmpty())
        field->SetFldColTit(lower);
    field->SetFldRdOnly(fieldDef->Attributes().Contains(TFieldAttribute::faReadonly));
    // The two required flags are only ever raised: a NOT NULL column sets them, but a nullable one
    // does not clear a requirement made in the dictionary.
    if (!field->FldRqd())
        field->SetFldRqd(fieldDef->Required());
    if (!field->FldRqdVal())
        field->SetFldRqdVal(fieldDef->Required());
    if (type == TFieldType::ftMemo)
        field->SetFldDispWidth(1000);
    // Null means that no defaults were read and the field's own default stays. The check uses the
    // type the field ended up with, not the column's original one.
    if (sqlDefaultValue) {
        // A default the statements would refuse is not taken: the table is
        // imported without it, and the log says so.
        if (IsAllowedFieldDefault(TFieldType(field->FieldType()), *sqlDefaultValue))
            field->SetFldDflVal(*sqlDefaultValue);
        else
            AddLogError(Format(DTavorinImportMessages::WARN_DEFAULT_NON_IMPORTATO(),
                               {dictTable->TabPhName(), field->FldPhName(), *sqlDefaultValue}));
    }
    // The descriptive flag read at the start is put back, so the setters in between cannot change
    // which field describes the table.
    if (existing)
        field->SetIsDescription(isDescription);
    ++fieldPos;
}

// Writes one index as a record through the tbIndex data set. Any error, including those raised
// here, cancels the pending record and goes on to the caller, unlike the table import, which logs
// it.
void TdmTavorin::AddIndexDefinition(const QString& tableName, const TIndexDef* indexDef)
{
    tbIndex->Insert();
    try {
        tbIndex->FieldByName(QStringLiteral("KeyLgTab"))->SetAsString(tableName);
        TField* nameField = tbIndex->FieldByName(QStringLiteral("KeyLgName"));
        const QString name = indexDef->Name();
        // The limits come from the data set's own fields, and a text that is too long is refused
        // rather than cut.
        if (name.size() > nameField->Size())
            RaiseDictionaryErrorFmt(ERR_INDICE_NOME_TROPPO_LUNGO(), {name, tableName, nameField->Size()});
        nameField->SetAsString(name);
        tbIndex->FieldByName(QStringLiteral("Description"))->SetAsString(name);
        TField* fieldsField = tbIndex->FieldByName(QStringLiteral("KeyFlds"));
        const QString fields = indexDef->Fields().isEmpty() ? indexDef->Expression() : indexDef->Fields();
        if (fields.size() > fieldsField->Size())
            RaiseDictionaryErrorFmt(ERR_INDICE_DEFINIZIONE_TROPPO_LUNGA(), {name, tableName, fieldsField->Size()});
        fieldsField->SetAsString(UpperCase(fields));
        // Here too the key is known by its name, not by the ixPrimary option. A key of that name
        // that is not unique is refused before the flags are written.
        const bool primary = SameText(name, PzDbLib::GetPrimaryKeyName(tableName));
        const TIndexOptions options = indexDef->Options();
        const bool unique = options.Contains(TIndexOption::ixUnique);
        if (primary && !unique)
            RaiseDictionaryErrorFmt(ERR_INDEX_NON_UNIVOCO(), {name, tableName});
        // A primary key is unique: the flag goes first, as the key checks it.
        tbIndex->FieldByName(QStringLiteral("KeyUnique"))->SetAsBoolean(unique);
        tbIndex->FieldByName(QStringLiteral("KeyPrimary"))->SetAsBoolean(primary);
        tbIndex->FieldByName(QStringLiteral("KeyDscndg"))->SetAsBoolean(options.Contains(TIndexOption::ixDescending));
        tbIndex->FieldByName(QStringLiteral("KeyCaseSen"))
            ->SetAsBoolean(options.Contains(TIndexOption::ixCaseInsensitive));
        tbIndex->Post();
    } catch (...) {
        tbIndex->Cancel();
        throw;
    }
}
