#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Root of the system's exceptions. A new exception remembers the exception
// that was being handled when it was made (OriginalException), so a handler
// that raises its own error keeps the cause.
class Exception : public std::exception
{
public:
    explicit Exception(const QString& message = QString(), int helpContext = 0);

    const QString& Message() const { return FMessage; }
    void SetMessage(const QString& message);
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int helpContext) { FHelpContext = helpContext; }
    const std::exception_ptr& OriginalException() const { return FOriginalException; }
    void SetOriginalException(std::exception_ptr original) { FOriginalException = std::move(original); }

    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    const char* what() const noexcept override { return FWhat.constData(); }

private:
    QString FMessage;
    QByteArray FWhat;
    int FHelpContext = 0;
    std::exception_ptr FOriginalException;
};

// Declares an exception class that adds nothing but its name.
#define TAVORIN_DECLARE_EXCEPTION(Name, Base)                                 \
    class Name : public Base                                                  \
    {                                                                         \
    public:                                                                   \
        using Base::Base;                                                     \
        QString ClassName() const override { return QStringLiteral(#Name); }  \
    }

// Silent exception: unwinds an operation without any message to the user.
class EAbort : public Exception
{
public:
    explicit EAbort(const QString& message = QStringLiteral("Operation aborted"))
        : Exception(message) {}
    QString ClassName() const override { return QStringLiteral("EAbort"); }
};

// File and device errors; ErrorCode is the errno-style code when one is known.
class EInOutError : public Exception
{
public:
    explicit EInOutError(const QString& message, int errorCode = 0)
        : Exception(message), FErrorCode(errorCode) {}
    int ErrorCode() const { return FErrorCode; }
    QString ClassName() const override { return QStringLiteral("EInOutError"); }

private:
    int FErrorCode;
};

TAVORIN_DECLARE_EXCEPTION(EConvertError, Exception);
TAVORIN_DECLARE_EXCEPTION(EPropertyError, Exception);
TAVORIN_DECLARE_EXCEPTION(EComponentError, Exception);
TAVORIN_DECLARE_EXCEPTION(EStreamError, Exception);
TAVORIN_DECLARE_EXCEPTION(EFilerError, EStreamError);
TAVORIN_DECLARE_EXCEPTION(EReadError, EFilerError);
TAVORIN_DECLARE_EXCEPTION(EWriteError, EFilerError);
TAVORIN_DECLARE_EXCEPTION(EClassNotFound, EFilerError);
TAVORIN_DECLARE_EXCEPTION(EFileStreamError, EStreamError);
TAVORIN_DECLARE_EXCEPTION(EFCreateError, EFileStreamError);
TAVORIN_DECLARE_EXCEPTION(EFOpenError, EFileStreamError);
TAVORIN_DECLARE_EXCEPTION(EDatabaseError, Exception);
TAVORIN_DECLARE_EXCEPTION(EListError, Exception);
TAVORIN_DECLARE_EXCEPTION(EStringListError, EListError);
TAVORIN_DECLARE_EXCEPTION(EZeroDivide, Exception);
TAVORIN_DECLARE_EXCEPTION(EAbstractError, Exception);
TAVORIN_DECLARE_EXCEPTION(EInvalidCast, Exception);
TAVORIN_DECLARE_EXCEPTION(EAssertionFailed, Exception);
TAVORIN_DECLARE_EXCEPTION(EVariantError, Exception);
TAVORIN_DECLARE_EXCEPTION(EClassRegistrationError, Exception);

// Raises EAbort.
[[noreturn]] void Abort();

// Raises EAssertionFailed with `message` when `condition` is false.
void Assert(bool condition, const QString& message = QStringLiteral("Assertion failed"));
