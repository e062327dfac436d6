-- mkTables
SELECT s.name SCHEMA_NAME, t.name TABLE_NAME,
CASE t.type WHEN 'V' THEN 'VIEW' ELSE 'TABLE' END TABLE_TYPE
FROM sys.objects t
JOIN sys.schemas s ON s.schema_id = t.schema_id
WHERE t.type IN ('U', 'V') AND s.name = :SCHEMA_NAME
ORDER BY t.name

-- mkTables, whole schema
SELECT s.name SCHEMA_NAME, t.name TABLE_NAME,
CASE t.type WHEN 'V' THEN 'VIEW' ELSE 'TABLE' END TABLE_TYPE
FROM sys.objects t
JOIN sys.schemas s ON s.schema_id = t.schema_id
WHERE t.type IN ('U', 'V') AND s.name = :SCHEMA_NAME
ORDER BY t.name

-- mkTableFields
SELECT t.name TABLE_NAME, c.name COLUMN_NAME, c.column_id COLUMN_POSITION, ty.name COLUMN_TYPENAME,
0 COLUMN_TYPECODE, 0 COLUMN_SUBTYPE,
CASE WHEN ty.name IN ('nchar', 'nvarchar') AND c.max_length > 0 THEN c.max_length / 2 ELSE c.max_length END COLUMN_LENGTH,
c.precision COLUMN_PRECISION, c.scale COLUMN_SCALE,
CASE c.is_nullable WHEN 1 THEN 0 ELSE 1 END IS_REQUIRED, d.definition DEFAULT_VALUE
FROM sys.columns c
JOIN sys.objects t ON t.object_id = c.object_id
JOIN sys.schemas s ON s.schema_id = t.schema_id
JOIN sys.types ty ON ty.user_type_id = c.user_type_id
LEFT JOIN sys.default_constraints d ON d.parent_object_id = c.object_id AND d.parent_column_id = c.column_id
WHERE t.type IN ('U', 'V') AND s.name = :SCHEMA_NAME AND t.name = :OBJECT_NAME
ORDER BY c.column_id

-- mkTableFields, whole schema
SELECT t.name TABLE_NAME, c.name COLUMN_NAME, c.column_id COLUMN_POSITION, ty.name COLUMN_TYPENAME,
0 COLUMN_TYPECODE, 0 COLUMN_SUBTYPE,
CASE WHEN ty.name IN ('nchar', 'nvarchar') AND c.max_length > 0 THEN c.max_length / 2 ELSE c.max_length END COLUMN_LENGTH,
c.precision COLUMN_PRECISION, c.scale COLUMN_SCALE,
CASE c.is_nullable WHEN 1 THEN 0 ELSE 1 END IS_REQUIRED, d.definition DEFAULT_VALUE
FROM sys.columns c
JOIN sys.objects t ON t.object_id = c.object_id
JOIN sys.schemas s ON s.schema_id = t.schema_id
JOIN sys.types ty ON ty.user_type_id = c.user_type_id
LEFT JOIN sys.default_constraints d ON d.parent_object_id = c.object_id AND d.parent_column_id = c.column_id
WHERE t.type IN ('U', 'V') AND s.name = :SCHEMA_NAME
ORDER BY t.name, c.column_id

-- mkIndexes
SELECT t.name TABLE_NAME, i.name INDEX_NAME,
CASE WHEN i.is_primary_key = 1 OR i.is_unique_constraint = 1 THEN i.name END CONSTRAINT_NAME,
CASE WHEN i.is_primary_key = 1 THEN 2 WHEN i.is_unique = 1 THEN 1 ELSE 0 END INDEX_TYPE
FROM sys.indexes i
JOIN sys.objects t ON t.object_id = i.object_id
JOIN sys.schemas s ON s.schema_id = t.schema_id
WHERE i.name IS NOT NULL AND s.name = :SCHEMA_NAME AND t.name = :OBJECT_NAME
ORDER BY i.name

-- mkIndexes, whole schema
SELECT t.name TABLE_NAME, i.name INDEX_NAME,
CASE WHEN i.is_primary_key = 1 OR i.is_unique_constraint = 1 THEN i.name END CONSTRAINT_NAME,
CASE WHEN i.is_primary_key = 1 THEN 2 WHEN i.is_unique = 1 THEN 1 ELSE 0 END INDEX_TYPE
FROM sys.indexes i
JOIN sys.objects t ON t.object_id = i.object_id
JOIN sys.schemas s ON s.schema_id = t.schema_id
WHERE i.name IS NOT NULL AND s.name = :SCHEMA_NAME
ORDER BY t.name, i.name

-- mkIndexFields
SELECT t.name TABLE_NAME, i.name INDEX_NAME, c.name COLUMN_NAME, ic.key_ordinal COLUMN_POSITION,
CASE ic.is_descending_key WHEN 1 THEN 'D' ELSE 'A' END SORT_ORDER
FROM sys.index_columns ic
JOIN sys.indexes i ON i.object_id = ic.object_id AND i.index_id = ic.index_id
JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id
JOIN sys.objects t ON t.object_id = i.object_id
JOIN sys.schemas s ON s.schema_id = t.schema_id
WHERE ic.key_ordinal > 0 AND s.name = :SCHEMA_NAME AND t.name = :BASE_OBJECT_NAME AND i.name = :OBJECT_NAME
ORDER BY ic.key_ordinal

-- mkIndexFields, whole schema
SELECT t.name TABLE_NAME, i.name INDEX_NAME, c.name COLUMN_NAME, ic.key_ordinal COLUMN_POSITION,
CASE ic.is_descending_key WHEN 1 THEN 'D' ELSE 'A' END SORT_ORDER
FROM sys.index_columns ic
JOIN sys.indexes i ON i.object_id = ic.object_id AND i.index_id = ic.index_id
JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id
JOIN sys.objects t ON t.object_id = i.object_id
JOIN sys.schemas s ON s.schema_id = t.schema_id
WHERE ic.key_ordinal > 0 AND s.name = :SCHEMA_NAME
ORDER BY t.name, i.name, ic.key_ordinal

