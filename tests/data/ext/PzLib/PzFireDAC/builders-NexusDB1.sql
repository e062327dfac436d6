-- create table
CREATE TABLE
T_ORDERS(
"ID" INTEGER NOT NULL ,
"CODE" VARCHAR(30) NOT NULL ,
"Descr" VARCHAR(40),
"AMOUNT" MONEY,
"PRICE" REAL(15,4),
"RATE" REAL,
"NOTE" TEXT,
"STAMP" DATETIME,
"FLAG" BOOLEAN NOT NULL ,
"NEWCOL" INTEGER
)

-- create table, required flags ignored
CREATE TABLE
T_ORDERS(
"ID" INTEGER,
"CODE" VARCHAR(30),
"Descr" VARCHAR(40),
"AMOUNT" MONEY,
"PRICE" REAL(15,4),
"RATE" REAL,
"NOTE" TEXT,
"STAMP" DATETIME,
"FLAG" BOOLEAN,
"NEWCOL" INTEGER
)

-- create table without defaults, in a tablespace
CREATE TABLE
T_ORDERS(
"ID" INTEGER NOT NULL ,
"CODE" VARCHAR(30) NOT NULL ,
"Descr" VARCHAR(40),
"AMOUNT" MONEY,
"PRICE" REAL(15,4),
"RATE" REAL,
"NOTE" TEXT,
"STAMP" DATETIME,
"FLAG" BOOLEAN NOT NULL ,
"NEWCOL" INTEGER
)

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
CAST (NULL AS REAL(15,4)),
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
CAST (NULL AS REAL(15,4)),
RATE,
NULL,
CAST (NULL AS DATETIME),
CAST (NULL AS BOOLEAN),
CAST (NULL AS INTEGER)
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
ON UPDATE CASCADE
ON DELETE CASCADE


-- foreign key, no check, other modes
ALTER TABLE T_ORDERS WITH NOCHECK
ADD CONSTRAINT FK_ORD_CUST
FOREIGN KEY (ID)
REFERENCES T_CUSTOMERS (ID)
ON UPDATE RESTRICT
ON DELETE RESTRICT


-- drop foreign key
ALTER TABLE T_ORDERS
DROP CONSTRAINT FK_ORDERS_CUSTOMERS_BY_ID

-- create trigger
CREATE OR ALTER TRIGGER TR_ORDERS_BI
FOR T_ORDERS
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
ALTER COLUMN CODE
DROP DEFAULT

-- drop default, named
ALTER TABLE T_ORDERS
ALTER COLUMN CODE
DROP DEFAULT

-- drop default, lower-case column
ALTER TABLE T_ORDERS
ALTER COLUMN "Descr"
DROP DEFAULT

-- set default
ALTER TABLE T_ORDERS
ALTER COLUMN CODE
SET DEFAULT 'X'


-- set default, named
ALTER TABLE T_ORDERS
ALTER COLUMN CODE
SET DEFAULT 'X'


-- set default, empty


-- column definition
INTEGER|| not null

-- add column


-- alter nullability


-- alter column type


-- set not null


-- column definition
VARCHAR(30)|default 'X'| not null

-- add column


-- alter nullability


-- alter column type


-- set not null


-- column definition
VARCHAR(40)|| null

-- add column


-- alter nullability


-- alter column type


-- set not null


-- column definition
MONEY|default 0| null

-- add column


-- alter nullability


-- alter column type


-- set not null


-- column definition
REAL(15,4)|| null

-- add column


-- alter nullability


-- alter column type


-- set not null


-- column definition
REAL|| null

-- add column


-- alter nullability


-- alter column type


-- set not null


-- column definition
TEXT|| null

-- add column


-- alter nullability


-- alter column type


-- set not null


-- column definition
DATETIME|default CURRENT_TIMESTAMP| null

-- add column


-- alter nullability


-- alter column type


-- set not null


-- column definition
BOOLEAN|default 1| not null

-- add column


-- alter nullability


-- alter column type


-- set not null


-- column definition
INTEGER|default =0| null

-- add column


-- alter nullability


-- alter column type


-- set not null


-- rename column


-- drop column
ALTER TABLE "T_ORDERS"
  DROP COLUMN "CODE"

-- update column
UPDATE "T_ORDERS"
  SET "NEWCOL" = 0

