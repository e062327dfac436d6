#include "fmTrxBase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Qt's own texts (the standard buttons of the message boxes) follow the
// interface language: Italian installs Qt's Italian catalogue, English needs
// none and removes the one installed before. The expected texts are those of
// Debian's qt6-translations-l10n.
TEST(QtCatalogueTest, ItalianInstallsQtsCatalogueEnglishRemovesIt)
{
    const QStringList loaded = InstallQtTranslations(TAppLanguage::mlItalian);
    ASSERT_FALSE(loaded.isEmpty()) << "Qt's Italian catalogue (qt6-translations-l10n) is not installed";
    EXPECT_EQ(QFileInfo(loaded.first()).fileName(), QStringLiteral("qtbase_it.qm"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8("&Sì"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annulla"));
    EXPECT_TRUE(InstallQtTranslations(TAppLanguage::mlEnglish).isEmpty());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
}

} // namespace
