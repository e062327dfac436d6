CREATE PROCEDURE <SPCHECKNAME> (
  p_CDCMPANY VARCHAR(5),
<P_KEYVALUE>)
RETURNS (
  FOUND INTEGER,
  MSG VARCHAR(200))
AS
BEGIN
  /* Inside DML Firebird wants ':' before every parameter, which the
     generated lists do not write: the test table's key is spelled out. */
  MSG = '';
  IF (p_CDCMPANY IS NULL OR <PKFIELDLIST_ISNULL>) THEN
    MSG = 'Chiave incompleta per <TABLENAME>: ' || COALESCE(<MSGERRORKEYLIST>, '?');
  SELECT COUNT(*) FROM <TABLENAME>
  WHERE <TABLENAME>.CDCMPANY = :p_CDCMPANY
    AND <TABLENAME>.NRORD = :<PKFIELDLIST_NOCDCMPANY>
  INTO :FOUND;
  SUSPEND;
END
