#pragma once

#include "Exceptions.h"
#include "Format.h"
#include "Object.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

// Base exception of the framework, with an optional second text for details.
class EQelError : public Exception
{
public:
    using Exception::Exception;
    static EQelError CreateWithAdditionalInfo(const QString& AMessage, const QString& AAdditionalInfo);
    const QString& AdditionalInfo() const { return FAdditionalInfo; }
    QString ClassName() const override { return QStringLiteral("EQelError"); }

protected:
    QString FAdditionalInfo;
};

struct TQelPair
{
    QString Key;
    QString Value;
    bool operator==(const TQelPair&) const = default;
};
using TQelPairs = QList<TQelPair>;

using TNameTranslator = std::function<QString(const QString&)>;

using TQelLogEvent = std::function<void(TObject* ASender, const QString& AString, int ALogLevel)>;

// Texts equal when they differ only in the case of the letters a to z.
struct TCaseInsEqualityComparer
{
    static bool Equals(const QString& Left, const QString& Right);
    static size_t GetHashCode(const QString& Value);
};

using TQelClassRef = const TClassInfo*;

// Classes of one pluggable family by class id (ids compared ignoring case).
class TQelRegistry : public TObject
{
public:
    TQelRegistry() = default;
    ~TQelRegistry() override = default;

    void RegisterClass(const QString& AId, TQelClassRef AClass);
    void UnregisterClass(const QString& AId);
    bool HasClass(const QString& AId) const;
    TQelClassRef FindClass(const QString& AId) const;
    TQelClassRef GetClass(const QString& AId) const;
    QString FindClassId(TQelClassRef AClass) const;
    QStringList GetClassIds() const;

protected:
    virtual void BeforeRegisterClass(const QString& AId, TQelClassRef AClass) {}
    virtual void AfterRegisterClass(const QString& AId, TQelClassRef AClass) {}

private:
    // Entries in registration order; the hash maps the folded id to its index.
    QList<std::pair<QString, TQelClassRef>> FClasses;
    QHash<QString, qsizetype> FIndex;
};

// Creates objects of a registry's classes by id; the caller owns the result.
class TQelFactory : public TObject
{
public:
    explicit TQelFactory(TQelRegistry* ARegistry);

    TObject* CreateObject(const QString& AId);
    bool HasClass(const QString& AId) const { return FRegistry->HasClass(AId); }
    TQelRegistry* Registry() const { return FRegistry; }

protected:
    virtual TObject* DoCreateObject(TQelClassRef AClass);
    virtual void BeforeCreateObject(const QString& AId) {}
    virtual void AfterCreateObject(const QString& AId, TQelClassRef AClass, TObject* AObject) {}
    virtual QString FactoryClassName() const { return QStringLiteral("TQelFactory"); }

    TQelRegistry* FRegistry;
};
