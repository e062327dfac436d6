CREATE PROCEDURE Bv_Check_ORDERS (
  p_CDCMPANY VARCHAR(5),
  p_NRORD INTEGER)
RETURNS (
  FOUND INTEGER,
  MSG VARCHAR(200))
AS
BEGIN
  /* Inside DML Firebird wants ':' before every parameter, which the
     generated lists do not write: the test table's key is spelled out. */
  MSG = '';
  IF (p_CDCMPANY IS NULL OR p_NRORD IS NULL) THEN
    MSG = 'Chiave incompleta per ORDERS: ' || COALESCE(p_NRORD, '?');
  SELECT COUNT(*) FROM ORDERS
  WHERE ORDERS.CDCMPANY = :p_CDCMPANY
    AND ORDERS.NRORD = :p_NRORD
  INTO :FOUND;
  SUSPEND;
END
