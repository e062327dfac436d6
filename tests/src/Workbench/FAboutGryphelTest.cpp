/*
 * Opens the modal about box and reads its caption, version label and picture from a zero-delay
 * timer, which fires inside the dialog's own event loop because the opening call does not return
 * until the dialog closes.
 */
#include "FAboutGryphel.h"

#include "GryGlobal.h"

#include "ExtCtrls.h"
#include "Forms.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(AboutTavorinTest, ShowsTheProgramsPictureAndVersion)
{
    QString caption, version;
    // Both flags start at the failing value, so a callback that never ran cannot pass.
    bool transparent = true, hasPicture = false;
    QTimer::singleShot(0, [&] {
        auto* form = dynamic_cast<TfmAboutTavorin*>(Screen->ActiveForm());
        ASSERT_NE(form, nullptr);
        caption = form->Caption();
        version = form->lbVersion->Caption();
        transparent = form->imPicture->Transparent();
        hasPicture = !form->imPicture->Image().isNull();
        form->SetModalResult(mrOk);
    });
    ShowTavorinAbout();
    EXPECT_EQ(caption, QStringLiteral("Informazioni"));
    EXPECT_FALSE(transparent);
    EXPECT_TRUE(hasPicture);
    EXPECT_TRUE(version.contains(QString::number(AppVersionMajor) + u'.' + QString::number(AppVersionMinor)))
        << version.toStdString();
}

} // namespace
