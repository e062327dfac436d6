/*
 * Builds parameter lists by hand and checks how a parameter's value, data type and bound state
 * move together, with no database behind them. A parameter is made through CreateParam or Add,
 * filled by a typed setter, a Variant, a field or a stream, and read back by name or position.
 * Several tests start from ftUnknown, so that the type checked afterwards comes from the assigned
 * value.
 */
#include "Params.h"

#include "DbTestSupport.h"
#include "Exceptions.h"
#include "Streams.h"

#include <gtest/gtest.h>

TEST(Params, ByNameTypesAndValues)
{
    TParams params;
    params.CreateParam(TFieldType::ftInteger, QStringLiteral("Id"), TParamType::ptInput)->SetAsInteger(5);
    // Created as ftUnknown, so the ftString seen below can come only from the string assigned.
    // Until then the parameter is both unbound and null.
    TParam* name = params.CreateParam(TFieldType::ftUnknown, QStringLiteral("Name"), TParamType::ptInput);
    EXPECT_FALSE(name->Bound());
    EXPECT_TRUE(name->IsNull());
    name->SetValue(Variant("Rossi"));
    EXPECT_EQ(name->DataType(), TFieldType::ftString);
    EXPECT_TRUE(name->Bound());
    // Lookup ignores case, as the parameter was created as Id. For a missing name FindParam gives
    // nullptr, while ParamByName raises.
    EXPECT_EQ(params.ParamByName(QStringLiteral("ID"))->AsInteger(), 5);
    EXPECT_EQ(params.FindParam(QStringLiteral("none")), nullptr);
    try {
        params.ParamByName(QStringLiteral("none"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Parameter 'none' not found"));
    }
    // Names separated by semicolons give an array in the order of the names, so index 1 is Name.
    // SetParamValues takes its array in the same order.
    const Variant both = params.ParamValues(QStringLiteral("Id;Name"));
    EXPECT_EQ(both[1].ToString(), QStringLiteral("Rossi"));
    params.SetParamValues(QStringLiteral("Id;Name"), VarArrayOf({Variant(6), Variant("Bianchi")}));
    EXPECT_EQ(params[0]->AsInteger(), 6);
    EXPECT_EQ(params[1]->AsString(), QStringLiteral("Bianchi"));
}

// Values follow the names: parameters a command no longer uses go, new ones
// come without value.
TEST(Params, AssignValuesKeepsOnlySameNamedValues)
{
    TParams old;
    old.CreateParam(TFieldType::ftString, QStringLiteral("A"), TParamType::ptInput)->SetAsString(QStringLiteral("x"));
    old.CreateParam(TFieldType::ftString, QStringLiteral("Gone"), TParamType::ptInput)->SetAsString(QStringLiteral("y"));
    TParams fresh;
    fresh.CreateParam(TFieldType::ftUnknown, QStringLiteral("a"), TParamType::ptInput);
    fresh.CreateParam(TFieldType::ftUnknown, QStringLiteral("New"), TParamType::ptInput);
    // Matching ignores case, so the value of A lands in the parameter created as a.
    fresh.AssignValues(old);
    EXPECT_EQ(fresh.ParamByName(QStringLiteral("A"))->AsString(), QStringLiteral("x"));
    EXPECT_FALSE(fresh.ParamByName(QStringLiteral("New"))->Bound());
    TParams copy;
    copy.Assign(&fresh);
    EXPECT_TRUE(copy.IsEqual(fresh));
    // One changed parameter is enough to make the two lists unequal.
    copy[1]->SetAsInteger(1);
    EXPECT_FALSE(copy.IsEqual(fresh));
}

TEST(Params, AssignFromAField)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftString, 8);
    ds.CreateDataSet();
    // The record is never posted: the field is read while the append is still pending, and Cancel
    // drops it at the end.
    ds.Append();
    ds.FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("K1"));
    TParams params;
    auto* p = static_cast<TParam*>(params.Add());
    p->Assign(ds.FieldByName(QStringLiteral("CODE")));
    EXPECT_EQ(p->Name(), QStringLiteral("CODE"));
    EXPECT_EQ(p->DataType(), TFieldType::ftString);
    // The size is the 8 of the field definition, not the length 2 of the value K1.
    EXPECT_EQ(p->Size(), 8);
    EXPECT_EQ(p->AsString(), QStringLiteral("K1"));
    ds.Cancel();
}

TEST(Params, DatesDecimalsAndBlobsFromStreams)
{
    TParams params;
    TParam* p = params.CreateParam(TFieldType::ftUnknown, QStringLiteral("P"), TParamType::ptInput);
    const struct
    {
        std::function<void(TParam*)> set;
        TFieldType type;
    } cases[] = {
        {[](TParam* q) { q->SetAsDate(40972); }, TFieldType::ftDate},
        {[](TParam* q) { q->SetAsTime(0.25); }, TFieldType::ftTime},
        {[](TParam* q) { q->SetAsFMTBCD(12.5); }, TFieldType::ftFMTBcd},
    };
    for (const auto& c : cases) {
        p->Clear();
        c.set(p);
        EXPECT_EQ(p->DataType(), c.type) << EnumName(c.type).toStdString();
        EXPECT_TRUE(p->Bound());
    }
    EXPECT_EQ(p->AsFMTBCD(), 12.5);
    p->SetAsDate(40972);
    EXPECT_EQ(p->AsDate(), 40972);
    EXPECT_EQ(p->Value().VType(), varDate);

    // The whole stream, wherever its position: bytes, not text.
    const QByteArray bytes("\x00\x80\xff" "z", 4);
    TBytesStream stream(bytes);
    // Loading from here would give two bytes. Four are expected, so the load has to go back to the
    // start.
    stream.SetPosition(2);
    p->LoadFromStream(stream, TFieldType::ftBlob);
    EXPECT_EQ(p->DataType(), TFieldType::ftBlob);
    ASSERT_TRUE(p->Value().IsArray());
    ASSERT_EQ(p->Value().HighBound() - p->Value().LowBound() + 1, 4);
    QByteArray back;
    // The bounds are asked for rather than assumed to start at 0. Each element holds one byte as a
    // number.
    for (int i = p->Value().LowBound(); i <= p->Value().HighBound(); ++i)
        back.append(char(p->Value()[i].ToInteger()));
    EXPECT_EQ(back, bytes);
    // An empty stream still gives an array, so an empty blob stays distinct from a null value.
    TBytesStream empty;
    p->LoadFromStream(empty, TFieldType::ftBlob);
    EXPECT_TRUE(p->Value().IsArray());
    EXPECT_FALSE(p->IsNull());
}
