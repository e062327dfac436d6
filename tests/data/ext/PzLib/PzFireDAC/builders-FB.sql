-- create table
CREATE TABLE
T_ORDERS(
"ID" INTEGER NOT NULL ,
"CODE" VARCHAR(30) DEFAULT 'X'  NOT NULL ,
"Descr" VARCHAR(40),
"AMOUNT" NUMERIC(18,4) DEFAULT 0 ,
"PRICE" NUMERIC(15,4),
"RATE" DOUBLE PRECISION,
"NOTE" BLOB SUB_TYPE 1,
"STAMP" TIMESTAMP DEFAULT CURRENT_TIMESTAMP ,
"FLAG" SMALLINT DEFAULT 1  NOT NULL ,
"NEWCOL" INTEGER
)

-- create table, required flags ignored
CREATE TABLE
T_ORDERS(
"ID" INTEGER,
"CODE" VARCHAR(30),
"Descr" VARCHAR(40),
"AMOUNT" NUMERIC(18,4),
"PRICE" NUMERIC(15,4),
"RATE" DOUBLE PRECISION,
"NOTE" BLOB SUB_TYPE 1,
"STAMP" TIMESTAMP,
"FLAG" SMALLINT,
"NEWCOL" INTEGER
)

-- create table without defaults, in a tablespace
CREATE TABLE
T_ORDERS(
"ID" INTEGER NOT NULL ,
"CODE" VARCHAR(30) NOT NULL ,
"Descr" VARCHAR(40),
"AMOUNT" NUMERIC(18,4),
"PRICE" NUMERIC(15,4),
"RATE" DOUBLE PRECISION,
"NOTE" BLOB SUB_TYPE 1,
"STAMP" TIMESTAMP,
"FLAG" SMALLINT NOT NULL ,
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
CAST (NULL AS NUMERIC(15,4)),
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
CAST (NULL AS NUMERIC(15,4)),
RATE,
NULL,
CAST (NULL AS TIMESTAMP),
CAST (NULL AS SMALLINT),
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
ALTER TABLE T_ORDERS
ADD CONSTRAINT FK_ORD_CUST
FOREIGN KEY (ID)
REFERENCES T_CUSTOMERS (ID)
ON UPDATE NO ACTION
ON DELETE NO ACTION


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
ALTER TABLE "T_ORDERS"
  ADD "ID" INTEGER   not null

-- alter nullability


-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "ID" TYPE INTEGER

-- set not null
ALTER TABLE "T_ORDERS" ALTER "ID" SET not null

-- column definition
VARCHAR(30)|default 'X'| not null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "CODE" VARCHAR(30) default 'X'  not null

-- alter nullability


-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "CODE" TYPE VARCHAR(30)

-- set not null
ALTER TABLE "T_ORDERS" ALTER "CODE" SET not null

-- column definition
VARCHAR(40)||

-- add column
ALTER TABLE "T_ORDERS"
  ADD "Descr" VARCHAR(40)  

-- alter nullability


-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "Descr" TYPE VARCHAR(40)

-- set not null
ALTER TABLE "T_ORDERS" ALTER "Descr" SET not null

-- column definition
NUMERIC(18,4)|default 0|

-- add column
ALTER TABLE "T_ORDERS"
  ADD "AMOUNT" NUMERIC(18,4) default 0 

-- alter nullability


-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "AMOUNT" TYPE NUMERIC(18,4)

-- set not null
ALTER TABLE "T_ORDERS" ALTER "AMOUNT" SET not null

-- column definition
NUMERIC(15,4)||

-- add column
ALTER TABLE "T_ORDERS"
  ADD "PRICE" NUMERIC(15,4)  

-- alter nullability


-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "PRICE" TYPE NUMERIC(15,4)

-- set not null
ALTER TABLE "T_ORDERS" ALTER "PRICE" SET not null

-- column definition
DOUBLE PRECISION||

-- add column
ALTER TABLE "T_ORDERS"
  ADD "RATE" DOUBLE PRECISION  

-- alter nullability


-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "RATE" TYPE DOUBLE PRECISION

-- set not null
ALTER TABLE "T_ORDERS" ALTER "RATE" SET not null

-- column definition
BLOB SUB_TYPE 1||

-- add column
ALTER TABLE "T_ORDERS"
  ADD "NOTE" BLOB SUB_TYPE 1  

-- alter nullability


-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "NOTE" TYPE BLOB SUB_TYPE 1

-- set not null
ALTER TABLE "T_ORDERS" ALTER "NOTE" SET not null

-- column definition
TIMESTAMP|default CURRENT_TIMESTAMP|

-- add column
ALTER TABLE "T_ORDERS"
  ADD "STAMP" TIMESTAMP default CURRENT_TIMESTAMP 

-- alter nullability


-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "STAMP" TYPE TIMESTAMP

-- set not null
ALTER TABLE "T_ORDERS" ALTER "STAMP" SET not null

-- column definition
SMALLINT|default 1| not null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "FLAG" SMALLINT default 1  not null

-- alter nullability


-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "FLAG" TYPE SMALLINT

-- set not null
ALTER TABLE "T_ORDERS" ALTER "FLAG" SET not null

-- column definition
INTEGER|default =0|

-- add column
ALTER TABLE "T_ORDERS"
  ADD "NEWCOL" INTEGER default =0 

-- alter nullability


-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "NEWCOL" TYPE INTEGER

-- set not null
ALTER TABLE "T_ORDERS" ALTER "NEWCOL" SET not null

-- rename column
ALTER TABLE "T_ORDERS"
  ALTER COLUMN "CODE" TO "CODE2"

-- drop column
ALTER TABLE "T_ORDERS"
  DROP "CODE"

-- update column
UPDATE "T_ORDERS"
  SET "NEWCOL" = 0

