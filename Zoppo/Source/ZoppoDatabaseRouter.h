#pragma once

#include "QelClasses.h"
#include "QelTree.h"
#include "QelTypes.h"

// Chooses the database a request goes to.
class TZDatabaseRouter : public TQelComponent
{
    TAVORIN_CLASS_INFO
public:
    QString GetDatabaseName(TObject* ACallerContext, TQelNode* AParams)
    {
        return InternalGetDatabaseName(ACallerContext, AParams);
    }

protected:
    virtual QString InternalGetDatabaseName(TObject* ACallerContext, TQelNode* AParams) = 0;
};

// The database named by the parameters' "DatabaseName" child, "Main" when
// there is none.
class TZStaticDatabaseRouter : public TZDatabaseRouter
{
    TAVORIN_CLASS_INFO
protected:
    QString InternalGetDatabaseName(TObject* ACallerContext, TQelNode* AParams) override;
};

class TZDatabaseRouterRegistry : public TQelRegistry
{
};

class TZDatabaseRouterFactory : public TQelFactory
{
public:
    explicit TZDatabaseRouterFactory(TQelRegistry* ARegistry) : TQelFactory(ARegistry) {}
    // An empty id is "Static". The caller owns the router.
    TZDatabaseRouter* CreateObject(const QString& AClassId);
    QString GetDatabaseName(const QString& AClassId, TObject* ACallerContext, TQelNode* AParams);

protected:
    QString FactoryClassName() const override { return QStringLiteral("TZDatabaseRouterFactory"); }
};

TZDatabaseRouterRegistry* DatabaseRouterRegistry();
TZDatabaseRouterFactory* DatabaseRouterFactory();
void RegisterZoppoDatabaseRouters();
void UnregisterZoppoDatabaseRouters();
