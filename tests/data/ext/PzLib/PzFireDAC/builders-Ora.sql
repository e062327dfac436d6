-- create table
CREATE TABLE
T_ORDERS(
"ID" NUMBER(10) NOT NULL ,
"CODE" VARCHAR2(30 CHAR) DEFAULT 'X'  NOT NULL ,
"Descr" VARCHAR2(40 CHAR),
"AMOUNT" NUMBER(18,4) DEFAULT 0 ,
"PRICE" NUMBER(15,4),
"RATE" NUMBER(28,15),
"NOTE" CLOB,
"STAMP" DATE DEFAULT CURRENT_TIMESTAMP ,
"FLAG" NUMBER(1) DEFAULT 1  NOT NULL ,
"NEWCOL" NUMBER(10)
)

-- create table, required flags ignored
CREATE TABLE
T_ORDERS(
"ID" NUMBER(10),
"CODE" VARCHAR2(30 CHAR),
"Descr" VARCHAR2(40 CHAR),
"AMOUNT" NUMBER(18,4),
"PRICE" NUMBER(15,4),
"RATE" NUMBER(28,15),
"NOTE" CLOB,
"STAMP" DATE,
"FLAG" NUMBER(1),
"NEWCOL" NUMBER(10)
)

-- create table without defaults, in a tablespace
CREATE TABLE
T_ORDERS(
"ID" NUMBER(10) NOT NULL ,
"CODE" VARCHAR2(30 CHAR) NOT NULL ,
"Descr" VARCHAR2(40 CHAR),
"AMOUNT" NUMBER(18,4),
"PRICE" NUMBER(15,4),
"RATE" NUMBER(28,15),
"NOTE" CLOB,
"STAMP" DATE,
"FLAG" NUMBER(1) NOT NULL ,
"NEWCOL" NUMBER(10)
) TABLESPACE TS_DATA

-- copy data
INSERT INTO T_ORDERS
(ID,
CODE,
"Descr",
AMOUNT,
PRICE,
RATE,
NOTE,
STAMP,
FLAG,
NEWCOL)
 SELECT 
ID,
CAST(CODE AS VARCHAR(30)),
"Descr",
AMOUNT,
CAST (NULL AS NUMBER(15,4)),
RATE,
NULL,
CURRENT_TIMESTAMP,
1,
0
 FROM T_OLD

-- copy data without defaults
INSERT INTO T_ORDERS
(ID,
CODE,
"Descr",
AMOUNT,
PRICE,
RATE,
NOTE,
STAMP,
FLAG,
NEWCOL)
 SELECT 
ID,
CAST(CODE AS VARCHAR(30)),
"Descr",
AMOUNT,
CAST (NULL AS NUMBER(15,4)),
RATE,
NULL,
CAST (NULL AS DATE),
CAST (NULL AS NUMBER(1)),
CAST (NULL AS NUMBER(10))
 FROM T_OLD

-- identity on
SET IDENTITY_INSERT T_ORDERS ON 

-- identity off
SET IDENTITY_INSERT T_ORDERS OFF 

-- drop table
DROP TABLE T_ORDERS

-- delete data
DELETE FROM T_ORDERS

-- create index
ALTER TABLE T_ORDERS ADD CONSTRAINT PK_T_ORDERS PRIMARY KEY ("ID")

-- drop index
ALTER TABLE T_ORDERS DROP CONSTRAINT PK_T_ORDERS

-- create index
CREATE UNIQUE DESC INDEX UX_CODE ON T_ORDERS("CODE","Descr")

-- drop index
DROP INDEX UX_CODE

-- create index
CREATE INDEX IX_STAMP ON T_ORDERS("STAMP")

-- drop index
DROP INDEX IX_STAMP

-- create index


-- drop index
DROP INDEX IX_EMPTY

-- foreign key, cascades
ALTER TABLE T_ORDERS
ADD CONSTRAINT FK_ORDERS_CUSTOMERS_BY_ID
FOREIGN KEY (ID,"Descr")
REFERENCES T_CUSTOMERS (ID,"Descr")


-- foreign key, no check, other modes
ALTER TABLE T_ORDERS
ADD CONSTRAINT FK_ORD_CUST
FOREIGN KEY (ID)
REFERENCES T_CUSTOMERS (ID)


-- drop foreign key
ALTER TABLE T_ORDERS
DROP CONSTRAINT FK_ORDERS_CUSTOMERS_BY_ID

-- create trigger
CREATE OR REPLACE TRIGGER TR_ORDERS_BI
BODY TEXT

-- drop trigger
DROP TRIGGER TR_ORDERS_BI

-- create procedure
CREATE PROCEDURE SP_TOTAL
BODY TEXT

-- drop procedure
DROP PROCEDURE SP_TOTAL

-- create view
CREATE VIEW V_ORDERS AS SELECT * FROM T_ORDERS

-- drop view
DROP VIEW V_ORDERS

-- statement
UPDATE T_ORDERS SET FLAG = 0

-- default constraint name
DF_T_ORDERS_CODE

-- drop default
ALTER TABLE T_ORDERS
MODIFY CODE
DEFAULT NULL

-- drop default, named
ALTER TABLE T_ORDERS
MODIFY CODE
DEFAULT NULL

-- drop default, lower-case column
ALTER TABLE T_ORDERS
MODIFY "Descr"
DEFAULT NULL

-- set default
ALTER TABLE T_ORDERS
MODIFY CODE
DEFAULT 'X'


-- set default, named
ALTER TABLE T_ORDERS
MODIFY CODE
DEFAULT 'X'


-- set default, empty


-- column definition
NUMBER(10)|| not null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "ID" NUMBER(10)   not null

-- alter nullability
ALTER TABLE "T_ORDERS" MODIFY "ID"  not null

-- alter column type
ALTER TABLE "T_ORDERS" MODIFY "ID" NUMBER(10)

-- set not null
ALTER TABLE "T_ORDERS" MODIFY "ID" not null

-- column definition
VARCHAR2(30 CHAR)|default 'X'| not null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "CODE" VARCHAR2(30 CHAR) default 'X'  not null

-- alter nullability
ALTER TABLE "T_ORDERS" MODIFY "CODE"  not null

-- alter column type
ALTER TABLE "T_ORDERS" MODIFY "CODE" VARCHAR2(30 CHAR)

-- set not null
ALTER TABLE "T_ORDERS" MODIFY "CODE" not null

-- column definition
VARCHAR2(40 CHAR)|| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "Descr" VARCHAR2(40 CHAR)   null

-- alter nullability
ALTER TABLE "T_ORDERS" MODIFY "Descr"  null

-- alter column type
ALTER TABLE "T_ORDERS" MODIFY "Descr" VARCHAR2(40 CHAR)

-- set not null
ALTER TABLE "T_ORDERS" MODIFY "Descr" not null

-- column definition
NUMBER(18,4)|default 0| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "AMOUNT" NUMBER(18,4) default 0  null

-- alter nullability
ALTER TABLE "T_ORDERS" MODIFY "AMOUNT"  null

-- alter column type
ALTER TABLE "T_ORDERS" MODIFY "AMOUNT" NUMBER(18,4)

-- set not null
ALTER TABLE "T_ORDERS" MODIFY "AMOUNT" not null

-- column definition
NUMBER(15,4)|| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "PRICE" NUMBER(15,4)   null

-- alter nullability
ALTER TABLE "T_ORDERS" MODIFY "PRICE"  null

-- alter column type
ALTER TABLE "T_ORDERS" MODIFY "PRICE" NUMBER(15,4)

-- set not null
ALTER TABLE "T_ORDERS" MODIFY "PRICE" not null

-- column definition
NUMBER(28,15)|| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "RATE" NUMBER(28,15)   null

-- alter nullability
ALTER TABLE "T_ORDERS" MODIFY "RATE"  null

-- alter column type
ALTER TABLE "T_ORDERS" MODIFY "RATE" NUMBER(28,15)

-- set not null
ALTER TABLE "T_ORDERS" MODIFY "RATE" not null

-- column definition
CLOB|| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "NOTE" CLOB   null

-- alter nullability
ALTER TABLE "T_ORDERS" MODIFY "NOTE"  null

-- alter column type
ALTER TABLE "T_ORDERS" MODIFY "NOTE" CLOB

-- set not null
ALTER TABLE "T_ORDERS" MODIFY "NOTE" not null

-- column definition
DATE|default CURRENT_TIMESTAMP| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "STAMP" DATE default CURRENT_TIMESTAMP  null

-- alter nullability
ALTER TABLE "T_ORDERS" MODIFY "STAMP"  null

-- alter column type
ALTER TABLE "T_ORDERS" MODIFY "STAMP" DATE

-- set not null
ALTER TABLE "T_ORDERS" MODIFY "STAMP" not null

-- column definition
NUMBER(1)|default 1| not null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "FLAG" NUMBER(1) default 1  not null

-- alter nullability
ALTER TABLE "T_ORDERS" MODIFY "FLAG"  not null

-- alter column type
ALTER TABLE "T_ORDERS" MODIFY "FLAG" NUMBER(1)

-- set not null
ALTER TABLE "T_ORDERS" MODIFY "FLAG" not null

-- column definition
NUMBER(10)|default =0| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "NEWCOL" NUMBER(10) default =0  null

-- alter nullability
ALTER TABLE "T_ORDERS" MODIFY "NEWCOL"  null

-- alter column type
ALTER TABLE "T_ORDERS" MODIFY "NEWCOL" NUMBER(10)

-- set not null
ALTER TABLE "T_ORDERS" MODIFY "NEWCOL" not null

-- rename column
ALTER TABLE "T_ORDERS"
  RENAME COLUMN "CODE" to "CODE2"

-- drop column
ALTER TABLE "T_ORDERS"
  DROP COLUMN "CODE"

-- update column
UPDATE "T_ORDERS"
  SET "NEWCOL" = 0

