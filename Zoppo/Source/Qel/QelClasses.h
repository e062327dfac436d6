#pragma once

#include "QelObserverIntf.h"
#include "QelTree.h"
#include "QelTypes.h"

#include <memory>

// The configuration tree of a component.
class TQelComponentConfig : public TQelPersistentTree
{
    TAVORIN_CLASS_INFO
};

// Base of the framework's pluggable, configurable objects: a subject and
// observer with a log event and a configuration loaded on first use.
class TQelComponent : public TQelSubjectAndObserver
{
    TAVORIN_CLASS_INFO
public:
    TQelComponent() = default;
    ~TQelComponent() override;

    // The class name without a leading "T" and then a leading "Qel".
    QString GetClassId() const { return InternalGetClassId(); }
    QString GetId() const { return InternalGetId(); }
    TObject* AsObject() override { return this; }

    TQelComponentConfig* Config();
    void InvalidateConfig();

    const TQelLogEvent& OnLog() const { return FOnLog; }
    void SetOnLog(TQelLogEvent AValue) { FOnLog = std::move(AValue); }
    int LogLevel() const { return FLogLevel; }
    void SetLogLevel(int AValue) { FLogLevel = AValue; }

    static QString ClassIdOf(const QString& AClassName);

protected:
    virtual QString GetConfigFileName() { return QString(); }
    virtual QString InternalGetClassId() const { return ClassIdOf(ClassName()); }
    virtual QString InternalGetId() const { return GetClassId(); }

private:
    TQelLogEvent FOnLog;
    int FLogLevel = 1;
    std::unique_ptr<TQelComponentConfig> FConfig;
};
