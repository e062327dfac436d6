-- create table
CREATE TABLE
T_ORDERS(
"ID" INTEGER NOT NULL ,
"CODE" VARCHAR(30) NOT NULL ,
"Descr" VARCHAR(40) NULL ,
"AMOUNT" MONEY NULL ,
"PRICE" BCD(15,4) NULL ,
"RATE" FLOAT NULL ,
"NOTE" TEXT NULL ,
"STAMP" DATETIME NULL ,
"FLAG" BIT NOT NULL ,
"NEWCOL" INTEGER NULL 
)

-- create table, required flags ignored
CREATE TABLE
T_ORDERS(
"ID" INTEGER NULL ,
"CODE" VARCHAR(30) NULL ,
"Descr" VARCHAR(40) NULL ,
"AMOUNT" MONEY NULL ,
"PRICE" BCD(15,4) NULL ,
"RATE" FLOAT NULL ,
"NOTE" TEXT NULL ,
"STAMP" DATETIME NULL ,
"FLAG" BIT NULL ,
"NEWCOL" INTEGER NULL 
)

-- create table without defaults, in a tablespace
CREATE TABLE
T_ORDERS(
"ID" INTEGER NOT NULL ,
"CODE" VARCHAR(30) NOT NULL ,
"Descr" VARCHAR(40) NULL ,
"AMOUNT" MONEY NULL ,
"PRICE" BCD(15,4) NULL ,
"RATE" FLOAT NULL ,
"NOTE" TEXT NULL ,
"STAMP" DATETIME NULL ,
"FLAG" BIT NOT NULL ,
"NEWCOL" INTEGER NULL 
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
CAST (NULL AS BCD(15,4)),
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
CAST (NULL AS BCD(15,4)),
RATE,
NULL,
CAST (NULL AS DATETIME),
CAST (NULL AS BIT),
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
DROP INDEX T_ORDERS.UX_CODE

-- create index
CREATE INDEX IX_STAMP ON T_ORDERS("STAMP")

-- drop index
DROP INDEX T_ORDERS.IX_STAMP

-- create index


-- drop index
DROP INDEX T_ORDERS.IX_EMPTY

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
ON UPDATE NO ACTION
ON DELETE NO ACTION


-- drop foreign key
ALTER TABLE T_ORDERS
DROP CONSTRAINT FK_ORDERS_CUSTOMERS_BY_ID

-- create trigger
CREATE OR ALTER TRIGGER TR_ORDERS_BI
ON T_ORDERS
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
DROP CONSTRAINT DF_T_ORDERS_CODE

-- drop default, named
ALTER TABLE T_ORDERS
DROP CONSTRAINT DF_MINE

-- drop default, lower-case column
ALTER TABLE T_ORDERS
DROP CONSTRAINT DF_T_ORDERS_Descr

-- set default
ALTER TABLE T_ORDERS
ADD CONSTRAINT DF_T_ORDERS_CODE
DEFAULT 'X' FOR CODE


-- set default, named
ALTER TABLE T_ORDERS
ADD CONSTRAINT DF_MINE
DEFAULT 'X' FOR CODE


-- set default, empty


-- column definition
INTEGER|| not null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "ID" INTEGER 

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "ID" INTEGER  not null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "ID" INTEGER  not null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "ID" INTEGER NOT NULL

-- column definition
VARCHAR(30)|default 'X'| not null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "CODE" VARCHAR(30) 

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "CODE" VARCHAR(30)  not null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "CODE" VARCHAR(30)  not null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "CODE" VARCHAR(30) NOT NULL

-- column definition
VARCHAR(40)|| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "Descr" VARCHAR(40) 

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "Descr" VARCHAR(40)  null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "Descr" VARCHAR(40)  null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "Descr" VARCHAR(40) NOT NULL

-- column definition
MONEY|default 0| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "AMOUNT" MONEY 

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "AMOUNT" MONEY  null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "AMOUNT" MONEY  null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "AMOUNT" MONEY NOT NULL

-- column definition
BCD(15,4)|| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "PRICE" BCD(15,4) 

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "PRICE" BCD(15,4)  null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "PRICE" BCD(15,4)  null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "PRICE" BCD(15,4) NOT NULL

-- column definition
FLOAT|| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "RATE" FLOAT 

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "RATE" FLOAT  null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "RATE" FLOAT  null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "RATE" FLOAT NOT NULL

-- column definition
TEXT|| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "NOTE" TEXT 

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "NOTE" TEXT  null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "NOTE" TEXT  null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "NOTE" TEXT NOT NULL

-- column definition
DATETIME|default CURRENT_TIMESTAMP| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "STAMP" DATETIME 

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "STAMP" DATETIME  null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "STAMP" DATETIME  null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "STAMP" DATETIME NOT NULL

-- column definition
BIT|default 1| not null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "FLAG" BIT 

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "FLAG" BIT  not null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "FLAG" BIT  not null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "FLAG" BIT NOT NULL

-- column definition
INTEGER|default =0| null

-- add column
ALTER TABLE "T_ORDERS"
  ADD "NEWCOL" INTEGER 

-- alter nullability
ALTER TABLE "T_ORDERS" ALTER COLUMN "NEWCOL" INTEGER  null

-- alter column type
ALTER TABLE "T_ORDERS" ALTER COLUMN "NEWCOL" INTEGER  null

-- set not null
ALTER TABLE "T_ORDERS" ALTER COLUMN "NEWCOL" INTEGER NOT NULL

-- rename column


-- drop column
ALTER TABLE "T_ORDERS"
  DROP COLUMN "CODE"

-- update column
UPDATE "T_ORDERS"
  SET "NEWCOL" = 0

