-- create table
CREATE TABLE
T_ORDERS(
"ID" INTEGER NOT NULL ,
"CODE" VARCHAR(30) NOT NULL  WITH DEFAULT 'X' ,
"Descr" VARCHAR(40),
"AMOUNT" DECIMAL(18,4) WITH DEFAULT 0 ,
"PRICE" DECIMAL(15,4),
"RATE" FLOAT,
"NOTE" CLOB( 1000K ),
"STAMP" TIMESTAMP WITH DEFAULT CURRENT_TIMESTAMP ,
"FLAG" CHARACTER(1) NOT NULL  WITH DEFAULT 1 ,
"NEWCOL" INTEGER
)

-- create table, required flags ignored
CREATE TABLE
T_ORDERS(
"ID" INTEGER,
"CODE" VARCHAR(30),
"Descr" VARCHAR(40),
"AMOUNT" DECIMAL(18,4),
"PRICE" DECIMAL(15,4),
"RATE" FLOAT,
"NOTE" CLOB( 1000K ),
"STAMP" TIMESTAMP,
"FLAG" CHARACTER(1),
"NEWCOL" INTEGER
)

-- create table without defaults, in a tablespace
CREATE TABLE
T_ORDERS(
"ID" INTEGER NOT NULL ,
"CODE" VARCHAR(30) NOT NULL ,
"Descr" VARCHAR(40),
"AMOUNT" DECIMAL(18,4),
"PRICE" DECIMAL(15,4),
"RATE" FLOAT,
"NOTE" CLOB( 1000K ),
"STAMP" TIMESTAMP,
"FLAG" CHARACTER(1) NOT NULL ,
"NEWCOL" INTEGER
) IN  TS_DATA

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
CAST (NULL AS DECIMAL(15,4)),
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
CAST (NULL AS DECIMAL(15,4)),
RATE,
NULL,
CAST (NULL AS TIMESTAMP),
CAST (NULL AS CHARACTER(1)),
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
ADD CONSTRAINT FK_ORDERS_CUSTOMER
FOREIGN KEY (ID,"Descr")
REFERENCES T_CUSTOMERS (ID,"Descr")
ON UPDATE NO ACTION
ON DELETE CASCADE


-- foreign key, no check, other modes
ALTER TABLE T_ORDERS
ADD CONSTRAINT FK_ORD_CUST
FOREIGN KEY (ID)
REFERENCES T_CUSTOMERS (ID)
ON UPDATE NO ACTION
ON DELETE NO ACTION


-- drop foreign key
ALTER TABLE T_ORDERS
DROP CONSTRAINT FK_ORDERS_CUSTOMER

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
ALTER TABLE "T_ORDERS"
  ADD COLUMN "ID" INTEGER   not null

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "ID" INTEGER  not null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "ID" INTEGER  not null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "ID" NOT NULL

-- column definition
VARCHAR(30)|default 'X'| not null

-- add column
ALTER TABLE "T_ORDERS"
  ADD COLUMN "CODE" VARCHAR(30) default 'X'  not null

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "CODE" VARCHAR(30)  not null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "CODE" VARCHAR(30)  not null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "CODE" NOT NULL

-- column definition
VARCHAR(40)|| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD COLUMN "Descr" VARCHAR(40)   null

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "Descr" VARCHAR(40)  null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "Descr" VARCHAR(40)  null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "Descr" NOT NULL

-- column definition
DECIMAL(18,4)|default 0| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD COLUMN "AMOUNT" DECIMAL(18,4) default 0  null

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "AMOUNT" DECIMAL(18,4)  null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "AMOUNT" DECIMAL(18,4)  null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "AMOUNT" NOT NULL

-- column definition
DECIMAL(15,4)|| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD COLUMN "PRICE" DECIMAL(15,4)   null

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "PRICE" DECIMAL(15,4)  null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "PRICE" DECIMAL(15,4)  null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "PRICE" NOT NULL

-- column definition
FLOAT|| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD COLUMN "RATE" FLOAT   null

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "RATE" FLOAT  null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "RATE" FLOAT  null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "RATE" NOT NULL

-- column definition
CLOB( 1000K )|| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD COLUMN "NOTE" CLOB( 1000K )   null

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "NOTE" CLOB( 1000K )  null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "NOTE" CLOB( 1000K )  null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "NOTE" NOT NULL

-- column definition
TIMESTAMP|default CURRENT_TIMESTAMP| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD COLUMN "STAMP" TIMESTAMP default CURRENT_TIMESTAMP  null

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "STAMP" TIMESTAMP  null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "STAMP" TIMESTAMP  null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "STAMP" NOT NULL

-- column definition
CHARACTER(1)|default 1| not null

-- add column
ALTER TABLE "T_ORDERS"
  ADD COLUMN "FLAG" CHARACTER(1) default 1  not null

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "FLAG" CHARACTER(1)  not null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "FLAG" CHARACTER(1)  not null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "FLAG" NOT NULL

-- column definition
INTEGER|default =0| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD COLUMN "NEWCOL" INTEGER default =0  null

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "NEWCOL" INTEGER  null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "NEWCOL" INTEGER  null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "NEWCOL" NOT NULL

-- rename column


-- drop column
ALTER TABLE "T_ORDERS"
  DROP COLUMN "CODE"

-- update column
UPDATE "T_ORDERS"
  SET "NEWCOL" = 0

