/*
 * Gives configurable objects their runtime class entries and a configuration tree that is loaded
 * on first request and kept until it is invalidated.
 */
#include "QelClasses.h"

#include "QelStrUtils.h"

#include <QFileInfo>

const TClassInfo& TQelComponentConfig::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TQelComponentConfig"), &TQelPersistentTree::ClassInfo(),
                                 [] { return new TQelComponentConfig; });
    return info;
}

const TClassInfo& TQelComponent::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TQelComponent"), &TQelNoRefCountObject::ClassInfo(),
                                 [] { return new TQelComponent; });
    return info;
}

TQelComponent::~TQelComponent() = default;

QString TQelComponent::ClassIdOf(const QString& AClassName)
{
    // "Qel" leads only once the "T" is gone, so the inner call strips "T" first: "TQelDBQuery"
    // gives "DBQuery".
    return StripPrefix(StripPrefix(AClassName, QStringLiteral("T")), QStringLiteral("Qel"));
}

TQelComponentConfig* TQelComponent::Config()
{
    if (!FConfig) {
        const QString fileName = GetConfigFileName();
        // A missing file is no error: the tree starts empty and still takes the file name below.
        if (!fileName.isEmpty() && QFileInfo(fileName).isFile())
            FConfig.reset(TQelTreeFactory::LoadFromFile<TQelComponentConfig>(fileName));
        else
            FConfig = std::make_unique<TQelComponentConfig>();
        if (!fileName.isEmpty())
            FConfig->SetPersistentName(fileName);
    }
    return FConfig.get();
}

void TQelComponent::InvalidateConfig()
{
    // Pointers handed out by Config() dangle from here on.
    FConfig.reset();
}
