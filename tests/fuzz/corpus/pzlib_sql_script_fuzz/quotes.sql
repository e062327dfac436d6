select 'a;b' from t; /* c;
 */ select 2 -- x;
;
select "q;" from u;
