#pragma once

#include "QelClasses.h"
#include "QelTypes.h"
#include "ZoppoTypes.h"

#include "Variant.h"

#include <QFile>
#include <QString>
#include <memory>

// Raised when the current user may not use a resource in a mode.
class EZAccessDeniedError : public EZError
{
public:
    using EZError::EZError;
    QString ClassName() const override { return QStringLiteral("EZAccessDeniedError"); }
};

// Decides whether a user may use a resource in a mode, combining the mode's
// answer with the catch-all mode "ALL", and can log every decision to a
// delimited file.
class TZAccessController : public TQelComponent
{
    TAVORIN_CLASS_INFO
public:
    TZAccessController();
    ~TZAccessController() override;

    // "VIEW", "RUN", "READ", "ADD", "MODIFY", "DELETE" (exact case).
    static bool IsStandardMode(const QString& AMode);

    Variant GetAccessGrantValue(const QString& AUserId, const QString& AResourceURI, const QString& AMode,
                                const Variant& ADefaultValue);
    bool IsAccessGranted(const QString& AUserId, const QString& AResourceURI, const QString& AMode);
    // (Re)opens the log from the current configuration.
    void Init() { InternalInit(); }

protected:
    QString InternalGetClassId() const override;
    // Null when the controller makes no decision.
    virtual Variant InternalGetAccessGrantValue(const QString& AUserId, const QString& AResourceURI,
                                                const QString& AMode) = 0;
    virtual void InternalInit();

private:
    void LogDecision(const QStringList& AFields);
    QString LogField(const QString& AValue) const;

    std::unique_ptr<QFile> FLogWriter;
    bool FLogHeader = false;
    QString FLogSeparator;
    QString FLogDelimiter;
};

// Grants every standard mode and decides nothing else.
class TZNullAccessController : public TZAccessController
{
    TAVORIN_CLASS_INFO
protected:
    Variant InternalGetAccessGrantValue(const QString& AUserId, const QString& AResourceURI,
                                        const QString& AMode) override;
};

class TZAccessControllerRegistry : public TQelRegistry
{
};

class TZAccessControllerFactory : public TQelFactory
{
public:
    explicit TZAccessControllerFactory(TQelRegistry* ARegistry) : TQelFactory(ARegistry) {}
    // The caller owns the controller.
    TZAccessController* CreateObject(const QString& AClassId);

protected:
    QString FactoryClassName() const override { return QStringLiteral("TZAccessControllerFactory"); }
};

TZAccessControllerRegistry* AccessControllerRegistry();
TZAccessControllerFactory* AccessControllerFactory();
void RegisterZoppoAccessControllers();
void UnregisterZoppoAccessControllers();
