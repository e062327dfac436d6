/*
 * Checks what the exception classes carry (message, class name, error code, the exception they
 * were raised over) and how they derive from one another. Plain objects are enough for the first
 * part; the other two throw and catch, since only a real throw shows which handlers match and
 * which exception was active at the time.
 */
#include "Exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(Exception, CarriesMessageClassNameAndWhat)
{
    const EConvertError e(QStringLiteral("'x' non è un numero"));
    EXPECT_EQ(e.Message(), QString::fromUtf8("'x' non è un numero"));
    EXPECT_STREQ(e.what(), "'x' non è un numero");
    EXPECT_EQ(e.ClassName(), "EConvertError");
    // Built outside a catch block, so there is no active exception to keep.
    EXPECT_FALSE(e.OriginalException());

    const EInOutError io(QStringLiteral("Cannot open file /x"), 2);
    EXPECT_EQ(io.ErrorCode(), 2);
    EXPECT_EQ(io.ClassName(), "EInOutError");

    EAbort abort;
    EXPECT_EQ(abort.Message(), "Operation aborted");
    EXPECT_THROW(Abort(), EAbort);
    EXPECT_THROW(Assert(false, "broken"), EAssertionFailed);
    EXPECT_NO_THROW(Assert(true));
}

TEST(Exception, HierarchyFollowsTheOriginal)
{
    // Tells whether what thrower throws can be caught as T. The tag only carries the type, so a
    // null pointer will do and is never dereferenced. A thrown object of another type ends in the
    // catch-all and gives false.
    const auto isA = [](auto&& thrower, auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        try {
            thrower();
        } catch (const T&) {
            return true;
        } catch (...) {
        }
        return false;
    };
    EXPECT_TRUE(isA([] { throw EReadError("r"); }, static_cast<EFilerError*>(nullptr)));
    EXPECT_TRUE(isA([] { throw EReadError("r"); }, static_cast<EStreamError*>(nullptr)));
    EXPECT_TRUE(isA([] { throw EFOpenError("o"); }, static_cast<EStreamError*>(nullptr)));
    EXPECT_TRUE(isA([] { throw EDatabaseError("d"); }, static_cast<Exception*>(nullptr)));
    EXPECT_TRUE(isA([] { throw EListError("l"); }, static_cast<std::exception*>(nullptr)));
    // Both concern streams, yet a read handler must not catch a write error.
    EXPECT_FALSE(isA([] { throw EWriteError("w"); }, static_cast<EReadError*>(nullptr)));
}

TEST(Exception, KeepsTheExceptionBeingHandledAsOriginal)
{
    try {
        try {
            throw EConvertError(QStringLiteral("inner"));
        } catch (const Exception&) {
            // Thrown inside the handler, while the inner exception is still active; that is what
            // lets the new one pick it up.
            throw EDatabaseError(QStringLiteral("outer"));
        }
    } catch (const EDatabaseError& outer) {
        ASSERT_TRUE(outer.OriginalException());
        try {
            // An exception_ptr cannot be inspected directly, so it is thrown again to reach the
            // inner type and message.
            std::rethrow_exception(outer.OriginalException());
        } catch (const EConvertError& inner) {
            EXPECT_EQ(inner.Message(), "inner");
        }
    }
}

} // namespace
