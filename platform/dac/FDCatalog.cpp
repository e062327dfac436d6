/*
 * Reads the tables, columns, indexes and index columns of a database from its system catalog,
 * whatever the dialect. Each dialect has a table of four statement texts, and all of them name
 * their result columns alike, so one reader serves them all. FDCatalogSQL joins the pieces of a
 * statement, FDReadMetaInfo binds the names, runs it and adds the computed columns, and
 * FDFieldTypeOfCatalog turns the catalog's type into a field type. The snapshot repeats this for
 * the four kinds over a whole schema.
 */
#include "FDCatalog.h"

#include "FDConnection.h"

namespace {

// One catalog statement in pieces: a SELECT without WHERE, up to three conditions and two sort
// orders. A null condition is left out. The entries of each dialect stand in the order tables,
// columns, indexes, index columns, because FDCatalogSQL finds them by position.
struct TCatalogText
{
    const char* select;
    // Applied to every read, for example to keep system tables out.
    const char* always;
    const char* schema;
    // Applied only when one object is asked for. It is null for the table listing, which therefore
    // covers the schema in either case.
    const char* object;
    const char* orderOne;
    // Sorts by table first, so that in a listing of a whole schema the rows of one table stay
    // together.
    const char* orderAll;
};

// Firebird has no schemas: the schema name is not part of its statements.
const TCatalogText kFirebird[] = {
    {"SELECT CAST(NULL AS VARCHAR(63)) SCHEMA_NAME, TRIM(RDB$RELATION_NAME) TABLE_NAME,\r\n"
     "CASE WHEN RDB$VIEW_BLR IS NULL THEN 'TABLE' ELSE 'VIEW' END TABLE_TYPE\r\nFROM RDB$RELATIONS",
     "COALESCE(RDB$SYSTEM_FLAG, 0) = 0", nullptr, nullptr, "ORDER BY 2", "ORDER BY 2"},
    {"SELECT TRIM(RF.RDB$RELATION_NAME) TABLE_NAME, TRIM(RF.RDB$FIELD_NAME) COLUMN_NAME,\r\n"
     "RF.RDB$FIELD_POSITION + 1 COLUMN_POSITION, CAST(NULL AS VARCHAR(63)) COLUMN_TYPENAME,\r\n"
     "F.RDB$FIELD_TYPE COLUMN_TYPECODE, COALESCE(F.RDB$FIELD_SUB_TYPE, 0) COLUMN_SUBTYPE,\r\n"
     "COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) COLUMN_LENGTH,\r\n"
     "COALESCE(F.RDB$FIELD_PRECISION, 0) COLUMN_PRECISION, -COALESCE(F.RDB$FIELD_SCALE, 0) COLUMN_SCALE,\r\n"
     "CASE WHEN COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) = 1 THEN 1 ELSE 0 END IS_REQUIRED,\r\n"
     "COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) DEFAULT_VALUE\r\n"
     "FROM RDB$RELATION_FIELDS RF\r\nJOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE\r\n"
     "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME",
     "COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0", nullptr, "RF.RDB$RELATION_NAME = :OBJECT_NAME",
     "ORDER BY RF.RDB$FIELD_POSITION", "ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"},
    {"SELECT TRIM(I.RDB$RELATION_NAME) TABLE_NAME, TRIM(I.RDB$INDEX_NAME) INDEX_NAME,\r\n"
     "TRIM(C.RDB$CONSTRAINT_NAME) CONSTRAINT_NAME,\r\n"
     "CASE WHEN C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' THEN 2 WHEN I.RDB$UNIQUE_FLAG = 1 THEN 1 ELSE 0 END INDEX_TYPE\r\n"
     "FROM RDB$INDICES I\r\nLEFT JOIN RDB$RELATION_CONSTRAINTS C ON C.RDB$INDEX_NAME = I.RDB$INDEX_NAME",
     "COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND (C.RDB$CONSTRAINT_TYPE IS NULL OR C.RDB$CONSTRAINT_TYPE <> 'FOREIGN KEY')",
     nullptr, "I.RDB$RELATION_NAME = :OBJECT_NAME", "ORDER BY 2", "ORDER BY 1, 2"},
    {"SELECT TRIM(I.RDB$RELATION_NAME) TABLE_NAME, TRIM(S.RDB$INDEX_NAME) INDEX_NAME,\r\n"
     "TRIM(S.RDB$FIELD_NAME) COLUMN_NAME, S.RDB$FIELD_POSITION + 1 COLUMN_POSITION,\r\n"
     "CASE WHEN I.RDB$INDEX_TYPE = 1 THEN 'D' ELSE 'A' END SORT_ORDER\r\n"
     "FROM RDB$INDEX_SEGMENTS S\r\nJOIN RDB$INDICES I ON I.RDB$INDEX_NAME = S.RDB$INDEX_NAME",
     "COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0", nullptr,
     "I.RDB$RELATION_NAME = :BASE_OBJECT_NAME AND S.RDB$INDEX_NAME = :OBJECT_NAME",
     "ORDER BY S.RDB$FIELD_POSITION", "ORDER BY 1, 2, S.RDB$FIELD_POSITION"},
};

// SQL Server gives max_length in bytes, so nvarchar(50) is stored as 100 and halved to 50, while
// the -1 of nvarchar(max) fails the test above 0 and stays -1. The condition on i.name leaves out
// heaps, which have a nameless row in sys.indexes, and key_ordinal > 0 leaves out included
// columns, which are not part of the key. A primary key or unique constraint shares its name with
// its index, so i.name serves as the constraint name.
const TCatalogText kMSSQL[] = {
    {"SELECT s.name SCHEMA_NAME, t.name TABLE_NAME,\r\n"
     "CASE t.type WHEN 'V' THEN 'VIEW' ELSE 'TABLE' END TABLE_TYPE\r\n"
     "FROM sys.objects t\r\nJOIN sys.schemas s ON s.schema_id = t.schema_id",
     "t.type IN ('U', 'V')", "s.name = :SCHEMA_NAME", nullptr, "ORDER BY t.name", "ORDER BY t.name"},
    {"SELECT t.name TABLE_NAME, c.name COLUMN_NAME, c.column_id COLUMN_POSITION, ty.name COLUMN_TYPENAME,\r\n"
     "0 COLUMN_TYPECODE, 0 COLUMN_SUBTYPE,\r\n"
     "CASE WHEN ty.name IN ('nchar', 'nvarchar') AND c.max_length > 0 THEN c.max_length / 2 ELSE c.max_length END COLUMN_LENGTH,\r\n"
     "c.precision COLUMN_PRECISION, c.scale COLUMN_SCALE,\r\n"
     "CASE c.is_nullable WHEN 1 THEN 0 ELSE 1 END IS_REQUIRED, d.definition DEFAULT_VALUE\r\n"
     "FROM sys.columns c\r\nJOIN sys.objects t ON t.object_id = c.object_id\r\n"
     "JOIN sys.schemas s ON s.schema_id = t.schema_id\r\nJOIN sys.types ty ON ty.user_type_id = c.user_type_id\r\n"
     "LEFT JOIN sys.default_constraints d ON d.parent_object_id = c.object_id AND d.parent_column_id = c.column_id",
     "t.type IN ('U', 'V')", "s.name = :SCHEMA_NAME", "t.name = :OBJECT_NAME", "ORDER BY c.column_id",
     "ORDER BY t.name, c.column_id"},
    {"SELECT t.name TABLE_NAME, i.name INDEX_NAME,\r\n"
     "CASE WHEN i.is_primary_key = 1 OR i.is_unique_constraint = 1 THEN i.name END CONSTRAINT_NAME,\r\n"
     "CASE WHEN i.is_primary_key = 1 THEN 2 WHEN i.is_unique = 1 THEN 1 ELSE 0 END INDEX_TYPE\r\n"
     "FROM sys.indexes i\r\nJOIN sys.objects t ON t.object_id = i.object_id\r\n"
     "JOIN sys.schemas s ON s.schema_id = t.schema_id",
     "i.name IS NOT NULL", "s.name = :SCHEMA_NAME", "t.name = :OBJECT_NAME", "ORDER BY i.name",
     "ORDER BY t.name, i.name"},
    {"SELECT t.name TABLE_NAME, i.name INDEX_NAME, c.name COLUMN_NAME, ic.key_ordinal COLUMN_POSITION,\r\n"
     "CASE ic.is_descending_key WHEN 1 THEN 'D' ELSE 'A' END SORT_ORDER\r\n"
     "FROM sys.index_columns ic\r\n"
     "JOIN sys.indexes i ON i.object_id = ic.object_id AND i.index_id = ic.index_id\r\n"
     "JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id\r\n"
     "JOIN sys.objects t ON t.object_id = i.object_id\r\nJOIN sys.schemas s ON s.schema_id = t.schema_id",
     "ic.key_ordinal > 0", "s.name = :SCHEMA_NAME", "t.name = :BASE_OBJECT_NAME AND i.name = :OBJECT_NAME",
     "ORDER BY ic.key_ordinal", "ORDER BY t.name, i.name, ic.key_ordinal"},
};

// The union of tables and views is wrapped in an outer SELECT so that the appended condition on
// SCHEMA_NAME covers both halves; added straight to the union it would belong to the second half
// alone. CHAR_LENGTH counts characters and is 0 for other types, which then take DATA_LENGTH in
// bytes. The join admits only constraints of type P and U, and an index without one still appears,
// with a null CONSTRAINT_NAME.
const TCatalogText kOracle[] = {
    {"SELECT SCHEMA_NAME, TABLE_NAME, TABLE_TYPE FROM (\r\n"
     "SELECT OWNER SCHEMA_NAME, TABLE_NAME, 'TABLE' TABLE_TYPE FROM ALL_TABLES\r\n"
     "UNION ALL\r\nSELECT OWNER, VIEW_NAME, 'VIEW' FROM ALL_VIEWS)",
     nullptr, "SCHEMA_NAME = :SCHEMA_NAME", nullptr, "ORDER BY TABLE_NAME", "ORDER BY TABLE_NAME"},
    {"SELECT TABLE_NAME, COLUMN_NAME, COLUMN_ID COLUMN_POSITION, DATA_TYPE COLUMN_TYPENAME,\r\n"
     "0 COLUMN_TYPECODE, 0 COLUMN_SUBTYPE,\r\n"
     "CASE WHEN CHAR_LENGTH > 0 THEN CHAR_LENGTH ELSE DATA_LENGTH END COLUMN_LENGTH,\r\n"
     "NVL(DATA_PRECISION, 0) COLUMN_PRECISION, NVL(DATA_SCALE, 0) COLUMN_SCALE,\r\n"
     "CASE NULLABLE WHEN 'N' THEN 1 ELSE 0 END IS_REQUIRED, DATA_DEFAULT DEFAULT_VALUE\r\n"
     "FROM ALL_TAB_COLUMNS",
     nullptr, "OWNER = :SCHEMA_NAME", "TABLE_NAME = :OBJECT_NAME", "ORDER BY COLUMN_ID",
     "ORDER BY TABLE_NAME, COLUMN_ID"},
    {"SELECT i.TABLE_NAME, i.INDEX_NAME, c.CONSTRAINT_NAME,\r\n"
     "CASE WHEN c.CONSTRAINT_TYPE = 'P' THEN 2 WHEN i.UNIQUENESS = 'UNIQUE' THEN 1 ELSE 0 END INDEX_TYPE\r\n"
     "FROM ALL_INDEXES i\r\n"
     "LEFT JOIN ALL_CONSTRAINTS c ON c.OWNER = i.OWNER AND c.INDEX_NAME = i.INDEX_NAME AND c.CONSTRAINT_TYPE IN ('P', 'U')",
     nullptr, "i.OWNER = :SCHEMA_NAME", "i.TABLE_NAME = :OBJECT_NAME", "ORDER BY i.INDEX_NAME",
     "ORDER BY i.TABLE_NAME, i.INDEX_NAME"},
    {"SELECT TABLE_NAME, INDEX_NAME, COLUMN_NAME, COLUMN_POSITION,\r\n"
     "CASE DESCEND WHEN 'DESC' THEN 'D' ELSE 'A' END SORT_ORDER\r\nFROM ALL_IND_COLUMNS",
     nullptr, "INDEX_OWNER = :SCHEMA_NAME", "TABLE_NAME = :BASE_OBJECT_NAME AND INDEX_NAME = :OBJECT_NAME",
     "ORDER BY COLUMN_POSITION", "ORDER BY TABLE_NAME, INDEX_NAME, COLUMN_POSITION"},
};

// COLNO counts from 0, so 1 is added to give the first column position 1 as in the other dialects.
// LENGTH fills both the length and the precision, since for a DECIMAL it holds the number of
// digits. Only a primary key gets a constraint name here; a unique index is told by INDEX_TYPE 1
// alone.
const TCatalogText kDB2[] = {
    {"SELECT TRIM(TABSCHEMA) SCHEMA_NAME, TABNAME TABLE_NAME,\r\n"
     "CASE TYPE WHEN 'V' THEN 'VIEW' ELSE 'TABLE' END TABLE_TYPE\r\nFROM SYSCAT.TABLES",
     "TYPE IN ('T', 'V')", "TABSCHEMA = :SCHEMA_NAME", nullptr, "ORDER BY TABNAME", "ORDER BY TABNAME"},
    {"SELECT TABNAME TABLE_NAME, COLNAME COLUMN_NAME, COLNO + 1 COLUMN_POSITION, TYPENAME COLUMN_TYPENAME,\r\n"
     "0 COLUMN_TYPECODE, 0 COLUMN_SUBTYPE, LENGTH COLUMN_LENGTH, LENGTH COLUMN_PRECISION, SCALE COLUMN_SCALE,\r\n"
     "CASE NULLS WHEN 'N' THEN 1 ELSE 0 END IS_REQUIRED, DEFAULT DEFAULT_VALUE\r\nFROM SYSCAT.COLUMNS",
     nullptr, "TABSCHEMA = :SCHEMA_NAME", "TABNAME = :OBJECT_NAME", "ORDER BY COLNO", "ORDER BY TABNAME, COLNO"},
    {"SELECT TABNAME TABLE_NAME, INDNAME INDEX_NAME,\r\n"
     "CASE WHEN UNIQUERULE = 'P' THEN INDNAME END CONSTRAINT_NAME,\r\n"
     "CASE UNIQUERULE WHEN 'P' THEN 2 WHEN 'U' THEN 1 ELSE 0 END INDEX_TYPE\r\nFROM SYSCAT.INDEXES",
     nullptr, "TABSCHEMA = :SCHEMA_NAME", "TABNAME = :OBJECT_NAME", "ORDER BY INDNAME",
     "ORDER BY TABNAME, INDNAME"},
    {"SELECT i.TABNAME TABLE_NAME, c.INDNAME INDEX_NAME, c.COLNAME COLUMN_NAME, c.COLSEQ COLUMN_POSITION,\r\n"
     "CASE c.COLORDER WHEN 'D' THEN 'D' ELSE 'A' END SORT_ORDER\r\n"
     "FROM SYSCAT.INDEXCOLUSE c\r\nJOIN SYSCAT.INDEXES i ON i.INDSCHEMA = c.INDSCHEMA AND i.INDNAME = c.INDNAME",
     nullptr, "i.TABSCHEMA = :SCHEMA_NAME", "i.TABNAME = :BASE_OBJECT_NAME AND c.INDNAME = :OBJECT_NAME",
     "ORDER BY c.COLSEQ", "ORDER BY i.TABNAME, c.INDNAME, c.COLSEQ"},
};

// Gives the first of four entries; the length is lost in the pointer, so the caller must keep its
// index within 0 to 3. A null result marks a dialect without catalog texts.
const TCatalogText* textsOf(TFDRDBMSKind rdbms)
{
    switch (rdbms) {
    case TFDRDBMSKind::mkFirebird: return kFirebird;
    case TFDRDBMSKind::mkMSSQL: return kMSSQL;
    case TFDRDBMSKind::mkOracle: return kOracle;
    case TFDRDBMSKind::mkDB2: return kDB2;
    default: return nullptr;
    }
}

} // namespace

// An empty result means that there is no listing for this dialect or kind, which FDReadMetaInfo
// turns into an exception.
QString FDCatalogSQL(TFDRDBMSKind rdbms, TFDPhysMetaInfoKind kind, bool wholeSchema)
{
    const TCatalogText* texts = textsOf(rdbms);
    if (!texts || kind == TFDPhysMetaInfoKind::mkNone)
        return QString();
    // The kinds must number 1 to 4 in the order of the entries: the index listing is kind 3 and
    // reads entry 2. A new kind needs an entry in all four dialects at the same position.
    const TCatalogText& t = texts[int(kind) - 1];
    QStringList where;
    // For the columns of one SQL Server table this gives the type test, s.name = :SCHEMA_NAME and
    // t.name = :OBJECT_NAME, joined by AND. For a whole schema the last one falls away, and its
    // placeholder with it. Firebird then keeps only the test of the system flag.
    for (const char* part : {t.always, t.schema, wholeSchema ? nullptr : t.object})
        if (part)
            where << QString::fromLatin1(part);
    QString sql = QString::fromLatin1(t.select);
    if (!where.isEmpty())
        sql += QStringLiteral("\r\nWHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral("\r\n") + QString::fromLatin1(wholeSchema ? t.orderAll : t.orderOne);
    return sql;
}

int FDColumnIndex(const TFDResultSet& result, const QString& name)
{
    // The first match wins when a name occurs twice.
    for (int i = 0; i < result.Columns.size(); ++i)
        if (result.Columns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Firebird is decided by type code and subtype, the other dialects by type name alone; a type not
// listed gives ftUnknown instead of an error.
TFieldType FDFieldTypeOfCatalog(TFDRDBMSKind rdbms, int typeCode, int subType, const QString& typeName,
                                int precision, int scale)
{
    if (rdbms == TFDRDBMSKind::mkFirebird) {
        switch (typeCode) {
        // Firebird keeps NUMERIC and DECIMAL as scaled integers. NUMERIC(9,2) is an integer of
        // scale -2, which the catalog statement negates to 2, so it becomes ftFMTBcd. NUMERIC(9,0)
        // has scale 0 but a subtype above 0 and goes the same way; a plain INTEGER has 0 for both
        // and stays ftInteger.
        case 7: return scale > 0 || subType > 0 ? TFieldType::ftFMTBcd : TFieldType::ftSmallint;
        case 8: return scale > 0 || subType > 0 ? TFieldType::ftFMTBcd : TFieldType::ftInteger;
        case 16: return scale > 0 || subType > 0 ? TFieldType::ftFMTBcd : TFieldType::ftLargeint;
        case 23: return TFieldType::ftBoolean;
        case 10: case 27: case 11: return TFieldType::ftFloat;
        case 12: return TFieldType::ftDate;
        case 13: return TFieldType::ftTime;
        case 35: return TFieldType::ftTimeStamp;
        case 14: return TFieldType::ftFixedChar;
        case 37: return TFieldType::ftString;
        // Subtype 1 is Firebird's text blob; every other subtype is treated as binary.
        case 261: return subType == 1 ? TFieldType::ftMemo : TFieldType::ftBlob;
        default: return TFieldType::ftUnknown;
        }
    }
    // SQL Server gives its type names in lower case and Oracle in upper case, so the comparisons
    // below work on one form.
    const QString n = typeName.toUpper();
    if (n == u"VARCHAR" || n == u"NVARCHAR" || n == u"VARCHAR2" || n == u"NVARCHAR2")
        return TFieldType::ftString;
    if (n == u"CHAR" || n == u"NCHAR" || n == u"CHARACTER")
        return TFieldType::ftFixedChar;
    // TINYINT has no type of its own here; its values fit a small integer.
    if (n == u"SMALLINT" || n == u"TINYINT")
        return TFieldType::ftSmallint;
    if (n == u"INT" || n == u"INTEGER")
        return TFieldType::ftInteger;
    if (n == u"BIGINT")
        return TFieldType::ftLargeint;
    if (n == u"BIT" || n == u"BOOLEAN")
        return TFieldType::ftBoolean;
    if (n == u"FLOAT" || n == u"REAL" || n == u"DOUBLE" || n == u"BINARY_DOUBLE" || n == u"BINARY_FLOAT")
        return TFieldType::ftFloat;
    if (n == u"MONEY" || n == u"SMALLMONEY")
        return TFieldType::ftCurrency;
    // Exact decimals take this type whatever their scale, so an Oracle NUMBER(5,0) is not narrowed
    // to an integer.
    if (n == u"DECIMAL" || n == u"NUMERIC" || n == u"NUMBER")
        return TFieldType::ftFMTBcd;
    // An Oracle DATE also carries the time of day, which ftDate would lose.
    if (n == u"DATE")
        return rdbms == TFDRDBMSKind::mkOracle ? TFieldType::ftDateTime : TFieldType::ftDate;
    if (n == u"TIME")
        return TFieldType::ftTime;
    // Compared by its beginning, because Oracle writes the precision into the name, as in
    // TIMESTAMP(6).
    if (n.startsWith(u"TIMESTAMP") || n == u"DATETIME" || n == u"DATETIME2" || n == u"SMALLDATETIME")
        return TFieldType::ftTimeStamp;
    if (n == u"TEXT" || n == u"NTEXT" || n == u"CLOB" || n == u"NCLOB")
        return TFieldType::ftMemo;
    if (n == u"IMAGE" || n == u"BLOB" || n == u"VARBINARY" || n == u"BINARY" || n == u"RAW")
        return TFieldType::ftBlob;
    Q_UNUSED(precision);
    return TFieldType::ftUnknown;
}

// Runs one listing and brings it to the common shape: RECNO in front, and COLUMN_DATATYPE at the
// end for table fields. For index fields objectName is the index and baseObjectName its table; the
// other kinds leave baseObjectName unused.
TFDResultSet FDReadMetaInfo(TFDConnection& connection, TFDPhysMetaInfoKind kind, const QString& objectName,
                            const QString& baseObjectName, const QString& schemaName, bool wholeSchema)
{
    const TFDRDBMSKind rdbms = connection.RDBMSKind();
    const QString sql = FDCatalogSQL(rdbms, kind, wholeSchema);
    if (sql.isEmpty())
        throw EDatabaseError(QStringLiteral("No catalog listing of kind %1 for the driver \"%2\"")
                                 .arg(EnumName(kind), connection.DriverName()));
    const TFDParsedSQL parsed = FDParseSQLParams(sql);
    std::vector<TFDValue> values;
    // One value is made for each name the parser found, in its order, so a name the statement
    // lacks is never bound: Firebird's texts have no :SCHEMA_NAME, and schemaName is ignored
    // there.
    for (const QString& name : parsed.Names) {
        TFDValue v;
        v.DataType = TFieldType::ftString;
        // Whatever is neither the schema nor the object takes the base object's name, so a new
        // placeholder in the texts needs its own case here.
        const QString& text = name == u"SCHEMA_NAME" ? schemaName : name == u"OBJECT_NAME" ? objectName : baseObjectName;
        v.Value = Variant(text);
        values.push_back(v);
    }
    // Counted by the connection as a catalog statement, apart from the other kinds.
    TFDResultSet result = connection.Execute(parsed.Text, values, TFDStatementKind::skCatalog);

    // RECNO first; the field type of each column of a table.
    TFDColumnDesc recNo;
    recNo.Name = QStringLiteral("RECNO");
    recNo.DataType = TFieldType::ftInteger;
    // Columns and rows must stay parallel: the new column goes in front here, and each row gets
    // its value in front below.
    result.Columns.prepend(recNo);
    int n = 0;
    for (auto& row : result.Rows) {
        TFDValue v;
        v.DataType = TFieldType::ftInteger;
        // Numbers from 1 in the statement's sort order. In a listing of a whole schema the count
        // runs on from table to table.
        v.Value = Variant(++n);
        row.insert(row.begin(), v);
    }
    if (kind == TFDPhysMetaInfoKind::mkTableFields) {
        TFDColumnDesc dataType;
        dataType.Name = QStringLiteral("COLUMN_DATATYPE");
        dataType.DataType = TFieldType::ftInteger;
        // Looked up after RECNO was put in front, so that the positions fit the widened rows:
        // COLUMN_TYPECODE is fifth in the SELECT, index 4, and is found at 5. All five names must
        // occur in every dialect's column statement, since the results index the rows without a
        // test for -1.
        const int code = FDColumnIndex(result, QStringLiteral("COLUMN_TYPECODE"));
        const int sub = FDColumnIndex(result, QStringLiteral("COLUMN_SUBTYPE"));
        const int name = FDColumnIndex(result, QStringLiteral("COLUMN_TYPENAME"));
        const int prec = FDColumnIndex(result, QStringLiteral("COLUMN_PRECISION"));
        const int scale = FDColumnIndex(result, QStringLiteral("COLUMN_SCALE"));
        // A null number counts as 0, which the type rules read as no scale and no subtype.
        auto asInt = [](const TFDValue& v) { return v.IsNull() ? 0 : v.Value.ToInteger(); };
        for (auto& row : result.Rows) {
            TFDValue v;
            v.DataType = TFieldType::ftInteger;
            // Firebird returns a null type name, passed on as an empty string because its branch
            // goes by the code alone.
            const TFieldType type = FDFieldTypeOfCatalog(rdbms, asInt(row[std::size_t(code)]), asInt(row[std::size_t(sub)]),
                                                         row[std::size_t(name)].IsNull() ? QString() : row[std::size_t(name)].Value.ToString(),
                                                         asInt(row[std::size_t(prec)]), asInt(row[std::size_t(scale)]));
            // Kept as the ordinal of TFieldType, so reordering that enumeration changes what
            // readers of this column see.
            v.Value = Variant(int(type));
            row.push_back(v);
        }
        // Matches the value pushed onto the end of each row, and leaves the positions found above
        // unchanged.
        result.Columns.append(dataType);
    }
    return result;
}

// Empty object names are enough, because the statements for a whole schema contain no object
// placeholder. RECNO starts at 1 in each of the four listings, so rows are matched by table and
// index name, not by number. If one read throws, no partial snapshot is returned.
TFDSchemaSnapshot FDReadSchemaSnapshot(TFDConnection& connection, const QString& schemaName)
{
    TFDSchemaSnapshot s;
    s.Tables = FDReadMetaInfo(connection, TFDPhysMetaInfoKind::mkTables, {}, {}, schemaName, true);
    s.Columns = FDReadMetaInfo(connection, TFDPhysMetaInfoKind::mkTableFields, {}, {}, schemaName, true);
    s.Indexes = FDReadMetaInfo(connection, TFDPhysMetaInfoKind::mkIndexes, {}, {}, schemaName, true);
    s.IndexColumns = FDReadMetaInfo(connection, TFDPhysMetaInfoKind::mkIndexFields, {}, {}, schemaName, true);
    return s;
}
