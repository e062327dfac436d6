/*
 * Answers whether a user may use a resource in a mode, and can append its decisions to a delimited
 * log file. The concrete controller gives the mode's own answer, the answer for "ALL" may replace
 * it, and the caller's default fills in when both are null. Logging stays off until Init has
 * opened a file named in the controller's configuration. Controllers are made by class id through
 * a registry and a factory, both created on first use and dropped together by
 * UnregisterZoppoAccessControllers.
 */
#include "ZoppoAccessControl.h"

#include "QelLocalization.h"
#include "QelStrUtils.h"
#include "QelSysUtils.h"

#include "DateUtils.h"
#include "FileUtils.h"
#include "Format.h"

const TClassInfo& TZAccessController::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TZAccessController"), &TQelComponent::ClassInfo());
    return info;
}

TAVORIN_DEFINE_CLASS_INFO(TZNullAccessController, TZAccessController)

namespace {

const QString nullId = QStringLiteral("Null");

std::unique_ptr<TZAccessControllerRegistry>& registryInstance()
{
    // A static inside a function is built on the first call, so code running during static
    // initialization elsewhere can already use it.
    static std::unique_ptr<TZAccessControllerRegistry> registry;
    return registry;
}

std::unique_ptr<TZAccessControllerFactory>& factoryInstance()
{
    static std::unique_ptr<TZAccessControllerFactory> factory;
    return factory;
}

// Only a value that converts to the number 1 counts as a grant: null, empty, 0 and 2 all give
// false.
bool isOne(const Variant& AValue)
{
    if (AValue.IsNull() || AValue.IsEmpty())
        return false;
    try {
        return AValue.ToDouble() == 1;
    } catch (const Exception&) {
        return false; // a text that is no number grants nothing
    }
}

} // namespace

TZAccessController::TZAccessController() = default;
TZAccessController::~TZAccessController() = default;

bool TZAccessController::IsStandardMode(const QString& AMode)
{
    static const QStringList modes = {QStringLiteral("VIEW"), QStringLiteral("RUN"),    QStringLiteral("READ"),
                                      QStringLiteral("ADD"),  QStringLiteral("MODIFY"), QStringLiteral("DELETE")};
    return modes.contains(AMode);
}

// Takes the inherited id and strips the framework's prefix and suffix, so ZNullAccessController
// would become Null.
QString TZAccessController::InternalGetClassId() const
{
    return StripPrefixAndSuffix(TQelComponent::InternalGetClassId(), QStringLiteral("Z"),
                                QStringLiteral("AccessController"));
}

Variant TZAccessController::GetAccessGrantValue(const QString& AUserId, const QString& AResourceURI,
                                                const QString& AMode, const Variant& ADefaultValue)
{
    // An empty mode is a programming error, so it is checked even before the shortcut for
    // resources without a name.
    Assert(!AMode.isEmpty(), QStringLiteral("TZAccessController.GetAccessGrantValue: AMode <> ''"));
    // An object without an access name is no resource to guard. A user
    // without a name (logged out) is asked about like any other.
    if (AResourceURI.isEmpty())
        return Variant(1);
    // Null here means that the controller has no opinion, which differs from 0, a refusal.
    Variant result = InternalGetAccessGrantValue(AUserId, AResourceURI, AMode);
    // "ALL" is asked only when the mode's own answer is null or a grant, so it can supply or
    // withdraw a grant but cannot lift a refusal. Mode 1 with ALL 0 gives 0, null with ALL 1 gives
    // 1, and mode 0 stays 0 without asking. Modes outside the standard six skip this step.
    if (IsStandardMode(AMode) && (result.IsNull() || isOne(result))) {
        const Variant all = InternalGetAccessGrantValue(AUserId, AResourceURI, QStringLiteral("ALL"));
        if (!all.IsNull())
            result = all;
    }
    // The default comes after "ALL", so it cannot hide an answer the controller did give.
    if (result.IsNull())
        result = ADefaultValue;
    auto text = [](const Variant& AValue) {
        const QString value = VarToStr(AValue);
        return value.isEmpty() ? QStringLiteral("<null>") : value;
    };
    // Logged after the default is applied, so the last field is what the caller receives. Requests
    // without a resource name returned earlier and leave no line.
    LogDecision({DateTimeToStr(Now()), AUserId, AResourceURI, AMode, text(ADefaultValue), text(result)});
    return result;
}

bool TZAccessController::IsAccessGranted(const QString& AUserId, const QString& AResourceURI, const QString& AMode)
{
    // The null default turns "no decision" into a refusal.
    return isOne(GetAccessGrantValue(AUserId, AResourceURI, AMode, Variant::Null()));
}

void TZAccessController::InternalInit()
{
    // The old log is closed first: when no file name is configured, or a later step throws,
    // logging stays off instead of continuing in the previous file.
    FLogWriter.reset();
    TQelTree* config = Config();
    const QString fileName = NormalizePathDelimiters(config->GetExpandedString(QStringLiteral("Log/FileName")));
    if (fileName.isEmpty())
        return;
    // A bare file name has no folder part, and then there is nothing to create.
    const QString folder = ExtractFileDir(fileName);
    if (!folder.isEmpty() && !ForceDirectories(folder))
        throw EInOutError(Format(TranslateText(QStringLiteral("Unable to create directory \"%s\"")), {folder}));
    // Appended to; others may read it meanwhile (no deny-write share mode
    // exists on this platform).
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        throw EFOpenError(Format(TranslateText(QStringLiteral("Cannot open file \"%s\". %s")),
                                 {fileName, file->errorString()}));
    FLogSeparator = config->GetExpandedString(QStringLiteral("Log/FieldSeparator"), QStringLiteral("\t"));
    FLogDelimiter = config->GetExpandedString(QStringLiteral("Log/FieldDelimiter"));
    // Opening has already created a missing file, so a new log has size 0 and gets a header, while
    // a log being continued does not get a second one.
    FLogHeader = config->GetBoolean(QStringLiteral("Log/IncludeHeader"), true) && GetFileSizeByName(fileName) <= 0;
    // Handed over last, because LogDecision takes a set FLogWriter as the sign that the separator,
    // delimiter and header flag are ready.
    FLogWriter = std::move(file);
}

QString TZAccessController::LogField(const QString& AValue) const
{
    if (!FLogDelimiter.isEmpty()) {
        // Just the first character of the configured delimiter is used. Doubling it inside the
        // value keeps the field readable: with a double quote, say "hi" becomes "say ""hi""". Line
        // breaks stay as they are in this form.
        const QString quote = FLogDelimiter.left(1);
        QString value = AValue;
        value.replace(quote, quote + quote);
        return quote + value + quote;
    }
    // Unquoted, a field holding the separator or a line break would move
    // the columns or start a line of its own.
    QString value = AValue;
    // The guard matters because replacing an empty string would insert a space around every
    // character. A separator of several characters becomes one space.
    if (!FLogSeparator.isEmpty())
        value.replace(FLogSeparator, QStringLiteral(" "));
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

void TZAccessController::LogDecision(const QStringList& AFields)
{
    if (!FLogWriter)
        return;
    auto line = [this](const QStringList& AValues) {
        QStringList fields;
        for (const QString& value : AValues)
            fields << LogField(value);
        return (fields.join(FLogSeparator) + QStringLiteral("\r\n")).toUtf8();
    };
    QByteArray bytes;
    // The header travels in the same write as the first decision, so it appears only once there is
    // something to log.
    if (FLogHeader)
        bytes = line({QStringLiteral("DateTime"), QStringLiteral("UserId"), QStringLiteral("ResourceURI"),
                      QStringLiteral("Mode"), QStringLiteral("DefaultValue"), QStringLiteral("Result")});
    bytes += line(AFields);
    // Flushing each time hands the line to the system before the caller gets its answer. A short
    // write or a failed flush raises, so that decision is not returned.
    if (FLogWriter->write(bytes) != bytes.size() || !FLogWriter->flush())
        throw EInOutError(Format(TranslateText(QStringLiteral("Cannot write file \"%s\". %s")),
                                 {FLogWriter->fileName(), FLogWriter->errorString()}));
    // Cleared only after a successful write; after a failure the next decision tries the header
    // again.
    FLogHeader = false;
}

Variant TZNullAccessController::InternalGetAccessGrantValue(const QString&, const QString&, const QString& AMode)
{
    // Null for "ALL" as well, so the 1 given for a standard mode stands. Any other mode falls to
    // the caller's default.
    return IsStandardMode(AMode) ? Variant(1) : Variant::Null();
}

TZAccessController* TZAccessControllerFactory::CreateObject(const QString& AClassId)
{
    std::unique_ptr<TObject> object(TQelFactory::CreateObject(AClassId));
    // The smart pointer keeps the object until its type is confirmed, so a failed assertion frees
    // it; release then passes ownership to the caller.
    auto* controller = dynamic_cast<TZAccessController*>(object.get());
    Assert(controller != nullptr,
           QStringLiteral("TZAccessControllerFactory.CreateObject: Result is TZAccessController"));
    object.release();
    return controller;
}

TZAccessControllerRegistry* AccessControllerRegistry()
{
    auto& registry = registryInstance();
    if (!registry)
        registry = std::make_unique<TZAccessControllerRegistry>();
    return registry.get();
}

TZAccessControllerFactory* AccessControllerFactory()
{
    auto& factory = factoryInstance();
    // The factory is built on the shared registry, which is created here if nobody asked for it
    // before.
    if (!factory)
        factory = std::make_unique<TZAccessControllerFactory>(AccessControllerRegistry());
    return factory.get();
}

void RegisterZoppoAccessControllers()
{
    // The check makes a repeated call harmless.
    if (!AccessControllerRegistry()->HasClass(nullId))
        AccessControllerRegistry()->RegisterClass(nullId, &TZNullAccessController::ClassInfo());
}

void UnregisterZoppoAccessControllers()
{
    // The factory was given a pointer to the registry, so it goes first. A later call to either
    // accessor starts with an empty registry, and the classes must be registered again.
    factoryInstance().reset();
    registryInstance().reset();
}
