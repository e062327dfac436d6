/*
 * Exercises run-time class information on a small tree: TDog descends from TAnimal, and TStone
 * stands apart. Each class returns one static descriptor that links to its parent's, and the tests
 * walk these links for names, inheritance and checked casts. The registry test adds descriptors to
 * a list shared by the whole program, so what is registered there stays registered for later
 * tests.
 */
#include "Exceptions.h"
#include "Object.h"

#include <gtest/gtest.h>

namespace {

class TAnimal : public TObject
{
    TAVORIN_CLASS_INFO
};

class TDog : public TAnimal
{
    TAVORIN_CLASS_INFO
};

class TStone : public TObject
{
    TAVORIN_CLASS_INFO
};

} // namespace

// The static is built on the first call and takes the parent's descriptor by address, so parents
// exist before children whatever the start-up order. No factory is given, so the class cannot be
// created by name.
const TClassInfo& TAnimal::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TAnimal"), &TObject::ClassInfo());
    return info;
}

const TClassInfo& TDog::ClassInfo()
{
    // The third argument is the factory that Create calls.
    static const TClassInfo info(QStringLiteral("TDog"), &TAnimal::ClassInfo(), [] { return new TDog; });
    return info;
}

const TClassInfo& TStone::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TStone"), &TObject::ClassInfo(), [] { return new TStone; });
    return info;
}

namespace {

TEST(TObject, ClassNameAndInheritanceFollowTheClassInfo)
{
    TDog dog;
    const TObject& obj = dog;
    EXPECT_EQ(obj.ClassName(), "TDog");
    EXPECT_EQ(obj.ClassParent(), &TAnimal::ClassInfo());
    EXPECT_TRUE(obj.InheritsFrom(TAnimal::ClassInfo()));
    EXPECT_TRUE(obj.InheritsFrom(TObject::ClassInfo()));
    EXPECT_FALSE(obj.InheritsFrom(TStone::ClassInfo()));
    EXPECT_TRUE(obj.InheritsFrom(QStringLiteral("tanimal")));
    EXPECT_FALSE(TAnimal::ClassInfo().InheritsFrom(TDog::ClassInfo()));
    EXPECT_EQ(TObject().ClassName(), "TObject");
}

TEST(TObject, RegistryFindsClassesByNameIgnoringCase)
{
    RegisterClass(TAnimal::ClassInfo());
    RegisterClass(TDog::ClassInfo());
    RegisterClass(TDog::ClassInfo()); // registering the same class again is harmless
    EXPECT_EQ(FindClass(QStringLiteral("TOBJECT")), &TObject::ClassInfo());
    EXPECT_EQ(FindClass(QStringLiteral("tdog")), &TDog::ClassInfo());
    // Holds only as long as nothing in the same program registers TStone.
    EXPECT_EQ(FindClass(QStringLiteral("TStone")), nullptr);
    EXPECT_THROW(GetClass(QStringLiteral("TStone")), EClassNotFound);

    const auto& all = RegisteredClasses();
    EXPECT_LT(all.indexOf(&TAnimal::ClassInfo()), all.indexOf(&TDog::ClassInfo()));

    // Another descriptor whose name differs only in case, so it collides with TDog and must be
    // refused.
    static const TClassInfo impostor(QStringLiteral("TDOG"), &TObject::ClassInfo());
    EXPECT_THROW(RegisterClass(impostor), EClassRegistrationError);

    // Create hands over a raw pointer that the caller must delete.
    std::unique_ptr<TObject> made(GetClass(QStringLiteral("TDog")).Create());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->ClassName(), "TDog");
    EXPECT_FALSE(TAnimal::ClassInfo().CanCreate());
    EXPECT_EQ(TAnimal::ClassInfo().Create(), nullptr);
}

TEST(TObject, CheckedCastRaisesInvalidCast)
{
    TDog dog;
    TStone stone;
    EXPECT_EQ(As<TAnimal>(&dog), &dog);
    // A null pointer passes through the cast; only an object of the wrong class raises.
    EXPECT_EQ(As<TAnimal>(static_cast<TObject*>(nullptr)), nullptr);
    try {
        As<TAnimal>(&stone);
        FAIL() << "no exception";
    } catch (const EInvalidCast& e) {
        EXPECT_TRUE(e.Message().contains("TStone"));
        EXPECT_TRUE(e.Message().contains("TAnimal"));
    }
}

} // namespace
