#pragma once

#include "PzUnitMaker.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace unitgen_test {

QString StubsDir();
QString ExpectedDir();

// The bytes of a file; empty when it cannot be read.
QByteArray ReadBytes(const QString& fileName);

struct TCompileResult
{
    bool Ok = false;
    QString Output;
};

// Compiles one unit with Free Pascal in Delphi mode against the stubs and
// the units beside it. Fails the calling test when the compiler is missing.
TCompileResult CompileUnit(const QString& unitFile, const QStringList& defines = {});

// Compares a written file with its expected file byte for byte; with
// UNITGEN_UPDATE_EXPECTED set in the environment the expected file is
// rewritten instead.
void ExpectSameAsExpected(const QString& writtenFile, const QString& expectedName);

// Sets the user-interface language for the lifetime of the guard.
class ScopedUiLanguage
{
public:
    explicit ScopedUiLanguage(TAppLanguage language);
    ~ScopedUiLanguage();

private:
    TAppLanguage FSaved;
};

std::unique_ptr<TPzUnitMaker> NewMaker(const QString& folder, const QString& unitName, bool support64Bit = false);

TPzPOClass* AddClass(TPzUnitMaker& maker, const QString& name, const QString& base, const QString& storage = QString());
TPzPOAttribute* AddAttribute(TPzPOClass& c, const QString& name, TPOAttributeType type, const QString& storage = QString());

// A master module with every attribute kind, a parts container with master
// attribute, a virtual references container, multi-language attributes
// with translations, a class with constants and two child units.
void FillSalesModule(TPzUnitMaker& maker);

// A module without child prefix: a class whose base comes later in the
// unit, an inherited multi-language attribute, and classes derived straight
// from the framework's base.
void FillStockModule(TPzUnitMaker& maker);

// Compiles every unit of the folder; the messages of the failed ones.
QString CompileFolder(const QString& folder, const QStringList& defines = {});
QString ReadText(const QString& fileName);

} // namespace unitgen_test
