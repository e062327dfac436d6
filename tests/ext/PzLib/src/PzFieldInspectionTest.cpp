/*
 * Checks the free functions that answer questions about a field: its caption, whether it can be
 * edited, what kind it is and how much room it needs on a layout. The fields hang on data sets
 * that are never opened, so the answers come from properties alone and not from values. Plain
 * VCL-style fields are mixed with the Pz classes to show that a property the class lacks gives a
 * neutral answer, and several functions are also tried with a null field.
 */
#include "PzClasses.h"
#include "PzFields.h"

#include "ClientDataSet.h"
#include "PzMultiLanguage.h"
#include "Reflection.h"

#include <gtest/gtest.h>

namespace {

// Creates a field, names it and attaches it to ds. The returned pointer is for use only; no test
// deletes it.
template <class F>
F* Make(TDataSet& ds, const QString& name)
{
    auto* f = new F;
    f->SetFieldName(name);
    f->SetDataSet(&ds);
    return f;
}

} // namespace

TEST(PzFieldInspection, CaptionsAndEditability)
{
    TClientDataSet ds;
    auto* s = Make<TPzStringField>(ds, QStringLiteral("Name"));
    auto* plain = Make<TStringField>(ds, QStringLiteral("Plain"));
    s->SetColumnTitle(QStringLiteral("Title"));
    // The last quoted part of the layout text is tried as a property name first, so "ColumnTitle"
    // gives that property's value, "Title". The text "Customer" names no property and is itself
    // the caption.
    TPzLayoutInfo byProperty(1, QStringLiteral("Name|-1|+1|0|\"ColumnTitle\""));
    TPzLayoutInfo literal(1, QStringLiteral("Name|-1|+1|0|\"Customer\""));
    EXPECT_EQ(GetFieldCaption(s, &byProperty, QString()), QStringLiteral("Title"));
    EXPECT_EQ(GetFieldCaption(s, &literal, QString()), QStringLiteral("Customer"));
    // A TStringField has no EditCaption, so the caption falls back to its own label.
    EXPECT_EQ(GetFieldCaption(plain, nullptr, QStringLiteral("EditCaption")), QStringLiteral("Plain"));
    EXPECT_EQ(GetFieldCaption(s, nullptr, QStringLiteral("ColumnTitle")), QStringLiteral("Title"));
    EXPECT_EQ(GetFieldCaption(nullptr, nullptr, QStringLiteral("ColumnTitle")), QString());

    EXPECT_TRUE(IsFieldEditable(s));
    SetFieldEditable(s, false);
    EXPECT_FALSE(IsFieldEditable(s));
    // Has no effect on a field class without the Editable property, which therefore still counts
    // as editable.
    SetFieldEditable(plain, false);
    EXPECT_TRUE(IsFieldEditable(plain));
    // Lookup fields count as editable, calculated ones do not.
    auto* lookup = Make<TPzStringField>(ds, QStringLiteral("Look"));
    lookup->SetFieldKind(TFieldKind::fkLookup);
    EXPECT_TRUE(IsFieldEditable(lookup));
    auto* calc = Make<TPzStringField>(ds, QStringLiteral("Calc"));
    calc->SetFieldKind(TFieldKind::fkCalculated);
    EXPECT_FALSE(IsFieldEditable(calc));
    EXPECT_FALSE(IsFieldEditable(nullptr));
}

TEST(PzFieldInspection, KindsReferencesAndNames)
{
    TClientDataSet ds;
    // The name root is the part before the first dot, here "Customer"; a name without a dot is its
    // own root.
    auto* s = Make<TPzWideStringField>(ds, QStringLiteral("Customer.Address.City"));
    auto* plain = Make<TStringField>(ds, QStringLiteral("Description"));
    auto* path = Make<TStringField>(ds, QStringLiteral("Customer.Description"));
    auto* time = Make<TPzTimeField>(ds, QStringLiteral("PASSWORD"));
    EXPECT_TRUE(IsPzStringField(s));
    EXPECT_FALSE(IsPzStringField(plain));
    EXPECT_EQ(GetFieldExtFieldType(plain), TExtFieldType::xftNormal);
    EXPECT_EQ(GetFieldAllowedValues(plain), nullptr);
    EXPECT_NE(GetFieldAllowedValues(s), nullptr);
    EXPECT_EQ(GetFieldMultiValueContentType(plain), TMultiValueContentType::mcString);
    EXPECT_EQ(GetFieldNameRoot(s), QStringLiteral("Customer"));
    EXPECT_EQ(GetFieldNameRoot(plain), QStringLiteral("Description"));
    EXPECT_FALSE(IsDescriptionPathField(plain));
    EXPECT_TRUE(IsDescriptionPathField(path));
    EXPECT_TRUE(IsDateTypeField(time));
    EXPECT_FALSE(IsDateTypeField(plain));
    EXPECT_TRUE(IsPasswordField(time));
    // The password check looks at the label as well as the name, and ignores case.
    plain->SetDisplayLabel(QStringLiteral("Password"));
    EXPECT_TRUE(IsPasswordField(plain));

    s->SetKeyFields(QStringLiteral("Customer"));
    EXPECT_TRUE(IsReferenceField(s));
    // A multi-value field is no longer a plain reference even though its key fields are still set.
    // It counts as a multi-value reference only once its content type is mcReference too.
    s->SetExtFieldType(TExtFieldType::xftMultiValue);
    EXPECT_FALSE(IsReferenceField(s));
    EXPECT_FALSE(IsMultiValueReferenceField(s));
    s->SetMultiValueContentType(TMultiValueContentType::mcReference);
    EXPECT_TRUE(IsMultiValueReferenceField(s));
    SetFieldReferenceClassName(s, QStringLiteral("TCustomer"));
    EXPECT_EQ(GetFieldReferenceClassName(s), QStringLiteral("TCustomer"));
    // Silently ignored, since TStringField has no such property; reading it gives an empty string.
    SetFieldDialogFilter(plain, QStringLiteral("*.txt"));
    EXPECT_EQ(GetFieldDialogFilter(plain), QString());

    auto* id = Make<TStringField>(ds, QStringLiteral("order.ID"));
    EXPECT_TRUE(IsIdField(id));
    auto* color = Make<TPzLargeIntField>(ds, QStringLiteral("Colour"));
    color->SetForColor(true);
    EXPECT_TRUE(IsForColorField(color));
    auto* memo = Make<TPzMemoField>(ds, QStringLiteral("Notes"));
    memo->SetCharCase(TPzCharCase::ccLowerCase);
    memo->SetExtMemoFieldType(TExtMemoFieldType::mftHTML);
    EXPECT_EQ(GetFieldCharCase(memo), TPzCharCase::ccLowerCase);
    EXPECT_EQ(GetFieldExtMemoFieldType(memo), TExtMemoFieldType::mftHTML);
}

TEST(PzFieldInspection, LayoutSizes)
{
    struct Case { int N; int Width; int Height; };
    // Width is twice the truncated square root and height half of it, at least 1. For 200 the root
    // is 14, giving 28 by 7; for 3 it is 1, giving 2 by 1.
    for (const Case& c : {Case{1, 2, 1}, Case{3, 2, 1}, Case{16, 8, 2}, Case{200, 28, 7}, Case{0, 1, 1}}) {
        int w = 0, h = 0;
        SquareLayoutSize(c.N, w, h);
        EXPECT_EQ(w, c.Width) << c.N;
        EXPECT_EQ(h, c.Height) << c.N;
    }
    TClientDataSet ds;
    auto* memo = Make<TPzMemoField>(ds, QStringLiteral("Notes"));
    auto* radio = Make<TPzStringField>(ds, QStringLiteral("Choice"));
    // 30 characters have the root 5, so the radio group is 10 wide and 5 / 2 = 2 high.
    radio->SetSize(30);
    radio->SetExtFieldType(TExtFieldType::xftRadioGroup);
    auto* number = Make<TPzIntegerField>(ds, QStringLiteral("N"));
    number->SetDisplayWidth(5);
    int w = 0, h = 0;
    // A blob shows 10 characters unless told otherwise: 2 x trunc(sqrt(10)) by 1.
    GetFieldLayoutSize(memo, w, h);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 1);
    memo->SetDisplayWidth(200);
    GetFieldLayoutSize(memo, w, h);
    EXPECT_EQ(w, 28);
    EXPECT_EQ(h, 7);
    GetFieldLayoutSize(radio, w, h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 2);
    GetFieldLayoutSize(number, w, h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 1);
    // An origin that reads as a number overrides the display width; any other text leaves the
    // width at 5.
    number->SetOrigin(QStringLiteral("40"));
    EXPECT_EQ(GetFieldDisplayWidth(number), 40);
    number->SetOrigin(QStringLiteral("ORDERS.AMOUNT"));
    EXPECT_EQ(GetFieldDisplayWidth(number), 5);
    // The output arguments still hold 5 and 1, so this shows that a null field resets them.
    GetFieldLayoutSize(nullptr, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}
