/*
 * Checks the rich edit through its registered class and its properties. It must never report
 * itself empty, and its bound label must follow the edit's bounds and font and get room of its own
 * when the edit fills the form.
 */
#include "PzXComCtrls.h"

#include "Forms.h"
#include "PropValues.h"
#include "Reflection.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class PzXRichEditFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form.reset(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 400, 300);
        const TClassInfo* info = FindClass(QStringLiteral("TPzXRichEdit"));
        ASSERT_NE(info, nullptr);
        Edit = dynamic_cast<TPzXRichEdit*>(info->CreateWith<TComponent*>(Form.get()));
        ASSERT_NE(Edit, nullptr);
        Edit->SetParent(Form.get());
        Edit->SetBounds(60, 100, 200, 80);
    }
    std::unique_ptr<TForm> Form;
    TPzXRichEdit* Edit = nullptr;
};

TEST_F(PzXRichEditFixture, NeverEmptyWhateverItHolds)
{
    EXPECT_FALSE(Edit->IsEmpty());
    Edit->SetRichText("{\\rtf1 {\\b text}}");
    EXPECT_FALSE(GetPropValue(*Edit, QStringLiteral("IsEmpty")).ToBoolean());
}

TEST_F(PzXRichEditFixture, TheLabelFollowsBoundsAndFontAndAClientAlignedEditMakesRoomForIt)
{
    SetStrProp(*Edit, QStringLiteral("BoundCaption"), QStringLiteral("Testo"));
    TPzXBoundLabel* label = Edit->BoundLabel();
    EXPECT_EQ(label->Caption(), QStringLiteral("Testo"));
    EXPECT_EQ(label->Parent(), Form.get());
    // The label ends one pixel above the edit's top of 100: a height of 13 would put its top at
    // 86.
    EXPECT_EQ(label->Top(), 100 - 1 - label->Height());

    const QRect placed = label->BoundsRect();
    // Moves the label off its place at an unchanged size, so only a fresh placement can bring it
    // back.
    label->SetBounds(0, 0, placed.width(), placed.height());
    Edit->Font()->SetSize(Edit->Font()->Size() + 6);
    EXPECT_EQ(label->BoundsRect().topLeft(), placed.topLeft()) << "a font change places the label again";

    Edit->SetAlign(TAlign::alClient);
    const int room = label->Height() + label->LabelSpacing();
    EXPECT_EQ(Edit->BoundsRect(), QRect(0, room, Form->ClientWidth(), Form->ClientHeight() - room));
}

} // namespace
