CREATE VIEW <viewname> AS
SELECT
<FieldList>FROM <TableName>
