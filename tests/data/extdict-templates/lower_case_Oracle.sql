-- <spcheckname> for <tablename>
select count(*) from <tablename> where
<pkwherecond>;
-- <msgerrorkeylist>
