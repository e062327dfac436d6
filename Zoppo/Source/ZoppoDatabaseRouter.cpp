/*
 * Names the database a request goes to by creating a router from its registered class id, asking
 * it once and discarding it. The registry and the factory are process-wide and made on first use,
 * the factory on top of the registry. RegisterZoppoDatabaseRouters has to run before the "Static"
 * router can be created.
 */
#include "ZoppoDatabaseRouter.h"

#include <memory>

const TClassInfo& TZDatabaseRouter::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TZDatabaseRouter"), &TQelComponent::ClassInfo());
    return info;
}

TAVORIN_DEFINE_CLASS_INFO(TZStaticDatabaseRouter, TZDatabaseRouter)

namespace {

const QString staticId = QStringLiteral("Static");

std::unique_ptr<TZDatabaseRouterRegistry>& registryInstance()
{
    static std::unique_ptr<TZDatabaseRouterRegistry> registry;
    return registry;
}

std::unique_ptr<TZDatabaseRouterFactory>& factoryInstance()
{
    static std::unique_ptr<TZDatabaseRouterFactory> factory;
    return factory;
}

} // namespace

// AParams may be null, which gives "Main" as well.
QString TZStaticDatabaseRouter::InternalGetDatabaseName(TObject*, TQelNode* AParams)
{
    const QString main = QStringLiteral("Main");
    return AParams ? AParams->GetExpandedString(QStringLiteral("DatabaseName"), main) : main;
}

TZDatabaseRouter* TZDatabaseRouterFactory::CreateObject(const QString& AClassId)
{
    std::unique_ptr<TObject> object(TQelFactory::CreateObject(AClassId.isEmpty() ? staticId : AClassId));
    auto* router = dynamic_cast<TZDatabaseRouter*>(object.get());
    Assert(router != nullptr, QStringLiteral("TZDatabaseRouterFactory.CreateObject: Result is TZDatabaseRouter"));
    // Ownership leaves the smart pointer after the type check, so an object of another class is
    // still freed should the Assert throw.
    object.release();
    return router;
}

QString TZDatabaseRouterFactory::GetDatabaseName(const QString& AClassId, TObject* ACallerContext,
                                                 TQelNode* AParams)
{
    std::unique_ptr<TZDatabaseRouter> router(CreateObject(AClassId));
    return router->GetDatabaseName(ACallerContext, AParams);
}

TZDatabaseRouterRegistry* DatabaseRouterRegistry()
{
    auto& registry = registryInstance();
    if (!registry)
        registry = std::make_unique<TZDatabaseRouterRegistry>();
    return registry.get();
}

TZDatabaseRouterFactory* DatabaseRouterFactory()
{
    auto& factory = factoryInstance();
    if (!factory)
        factory = std::make_unique<TZDatabaseRouterFactory>(DatabaseRouterRegistry());
    return factory.get();
}

void RegisterZoppoDatabaseRouters()
{
    // A second call finds the id taken and leaves the registry as it is.
    if (!DatabaseRouterRegistry()->HasClass(staticId))
        DatabaseRouterRegistry()->RegisterClass(staticId, &TZStaticDatabaseRouter::ClassInfo());
}

void UnregisterZoppoDatabaseRouters()
{
    // The factory was built on the registry's pointer, so it goes first. The accessors make new
    // ones on demand, without "Static" until it is registered again.
    factoryInstance().reset();
    registryInstance().reset();
}
