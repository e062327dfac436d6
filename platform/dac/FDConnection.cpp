/*
 * Manages named connection definitions and opens, uses and closes a database connection built from
 * them. The manager holds the definitions, read from a file or added by code, under upper-case
 * keys. DoConnect lays the connection's own parameters and the login over the definition, lets the
 * driver named by DriverID create the physical connection, and stores it once it is open.
 * Statements go through Execute, which opens the connection on demand, while transaction calls
 * need it open already.
 */
#include "FDConnection.h"

#include "CodePage1252.h"
#include "Exceptions.h"
#include "Reflection.h"

#include <QFile>

const TClassInfo& TFDParam::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TFDParam>("TFDParam").Parent<TParam>().Factory().Factory<TCollection*>());
    return info;
}

const TClassInfo& TFDParams::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TFDParams>("TFDParams").Parent<TParams>());
    return info;
}

const TClassInfo& TFDConnection::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TFDConnection>("TFDConnection").Parent<TCustomConnection>().Factory<TComponent*>());
    return info;
}

TFDParam* TFDParams::Add(const QString& name, TFieldType type, TParamType paramType)
{
    auto* p = new TFDParam(this);
    p->SetName(name);
    p->SetDataType(type);
    p->SetParamType(paramType);
    return p;
}

// Turns a parameter into the value handed to the driver. The data type is set even for a null, so
// the driver still knows which type the null has.
TFDValue FDValueOfParam(const TParam& param)
{
    TFDValue v;
    v.DataType = param.DataType();
    if (param.IsNull()) {
        v.Value = Variant::Null();
        return v;
    }
    v.Value = param.Value();
    if (IsBlobFieldType(param.DataType()) && !IsStringFieldType(param.DataType())) {
        const Variant& value = param.Value();
        if (value.IsArray()) {
            // Both bounds are inclusive, and the lower one need not be 0.
            for (int i = value.LowBound(); i <= value.HighBound(); ++i)
                v.Bytes.append(char(value[i].ToInteger()));
        } else {
            // Text given for a binary field becomes one byte per character, so U+00E9 gives the
            // byte E9; characters beyond Latin-1 have no byte of their own.
            v.Bytes = value.ToString().toLatin1();
        }
    }
    return v;
}

// The result follows the order of names, not of the collection; a name used twice in the statement
// gets its value twice.
std::vector<TFDValue> TFDParams::BindValues(const QStringList& names) const
{
    std::vector<TFDValue> values;
    values.reserve(std::size_t(names.size()));
    for (const QString& name : names)
        values.push_back(FDValueOfParam(*ParamByName(name)));
    return values;
}

// ---------------------------------------------------------------------------

QList<QPair<QString, QStringList>> FDParseConnectionDefs(const QString& text, const QString& fileName)
{
    // Sections keep the order and spelling of the text, and repeated ones stay separate here;
    // LoadConnectionDefFile merges them.
    QList<QPair<QString, QStringList>> defs;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        // Also removes the carriage return left by splitting CRLF text at the line feed.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        // Always throws, so the code after each check may rely on it. Lines are reported from 1.
        auto fail = [&](const QString& what) {
            throw EInOutError(QStringLiteral("%1(%2): %3").arg(fileName).arg(i + 1).arg(what));
        };
        if (line.startsWith(u'[')) {
            // A size below 3 rules out []; a name of blanks such as [ ] passes here and is caught
            // after trimming.
            if (!line.endsWith(u']') || line.size() < 3)
                fail(QStringLiteral("a section name must be written [name]"));
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (name.isEmpty())
                fail(QStringLiteral("empty section name"));
            defs.append({name, {}});
            continue;
        }
        // Only the first equals sign separates, so a value may contain more of them: Options=a=b
        // gives the value a=b. A position of 0 would mean an empty name and is refused.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            fail(QStringLiteral("a line must be [section], name=value or a comment"));
        if (defs.isEmpty())
            fail(QStringLiteral("a parameter before the first section"));
        defs.last().second.append(line.left(eq).trimmed() + u'=' + line.mid(eq + 1).trimmed());
    }
    return defs;
}

void TFDManager::LoadConnectionDefFile()
{
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot read the connection definition file %1: %2")
                              .arg(FFileName, file.errorString()));
    // UTF-8 (with or without BOM), else Windows-1252, as the program reads every text file.
    const QString text = DecodeText(file.readAll());
    // Parsed before the old definitions are cleared, so a faulty file throws and leaves them as
    // they were.
    const auto defs = FDParseConnectionDefs(text, FFileName);
    FDefs.clear();
    FOrder.clear();
    for (const auto& [name, params] : defs) {
        const QString key = name.toUpper();
        if (!FDefs.contains(key))
            FOrder.append(name);
        // Sections whose names differ only in case are joined: [Main] and a later [MAIN] give one
        // definition, listed as Main, with the parameters of both.
        FDefs[key] += params;
    }
    FLoaded = true;
}

void TFDManager::Open()
{
    // Reads the file once. Definitions added by code also count as loaded, so an Open after
    // AddConnectionDef does not read it.
    if (!FLoaded && !FFileName.isEmpty())
        LoadConnectionDefFile();
    FActive = true;
}

// Drops the definitions added by code as well; the next Open reads the file again.
void TFDManager::Close()
{
    FActive = false;
    FLoaded = false;
    FDefs.clear();
    FOrder.clear();
}

bool TFDManager::IsConnectionDef(const QString& name) const { return FDefs.contains(name.toUpper()); }

void TFDManager::GetConnectionDefParams(const QString& name, TStrings& params) const
{
    // An unknown name adds nothing and raises no error.
    const auto it = FDefs.constFind(name.toUpper());
    if (it != FDefs.constEnd())
        params.AddStrings(*it);
}

QStringList TFDManager::ConnectionDefNames() const { return FOrder; }

void TFDManager::AddConnectionDef(const QString& name, const QStringList& params)
{
    const QString key = name.toUpper();
    if (!FDefs.contains(key))
        FOrder.append(name);
    // Replaces the whole list of an existing definition, where loading from a file would append;
    // its place in the order stays.
    FDefs[key] = params;
    FLoaded = true;
}

TFDManager& FDManager()
{
    static TFDManager manager;
    return manager;
}

// ---------------------------------------------------------------------------

TFDConnection::TFDConnection(TComponent* owner) : TCustomConnection(owner) {}

// Closes the physical connection directly, so no disconnect events fire. An exception must not
// leave a destructor, as it would end the program, so a failed close is swallowed.
TFDConnection::~TFDConnection()
{
    try {
        if (FPhys)
            FPhys->Close();
    } catch (...) {
    }
}

void TFDConnection::SetConnectionDefName(const QString& name)
{
    // A remembered login belongs to one definition and is dropped when another is chosen; a change
    // of case alone keeps it.
    if (name.compare(FConnectionDefName, Qt::CaseInsensitive) != 0) {
        FHasLogin = false;
        FLoginUser.clear();
        FLoginPassword.clear();
    }
    FConnectionDefName = name;
}

void TFDConnection::GetResultParams(TStrings& params) const
{
    params.Clear();
    if (!FConnectionDefName.isEmpty())
        FDManager().GetConnectionDefParams(FConnectionDefName, params);
    // Comes after the definition so that the connection's own values win: Server=a there and
    // Server=b here gives b.
    for (int i = 0; i < FParams.Count(); ++i) {
        const QString name = FParams.Names(i);
        if (!name.isEmpty())
            params.SetValues(name, FParams.ValueFromIndex(i));
    }
}

// Follows the same precedence without connecting: the connection's own DriverID first, then the
// definition's. The result is empty when neither names one.
QString TFDConnection::DriverName() const
{
    const QString own = FParams.Values(QStringLiteral("DriverID"));
    if (!own.isEmpty() || FConnectionDefName.isEmpty())
        return own;
    TStringList defs;
    FDManager().GetConnectionDefParams(FConnectionDefName, defs);
    return defs.Values(QStringLiteral("DriverID"));
}

void TFDConnection::DoConnect()
{
    if (BeforeConnect)
        BeforeConnect(this);
    TStringList params;
    GetResultParams(params);
    // The remembered login overrides the configured one, and OnLogin below receives it as its
    // starting values.
    if (FHasLogin) {
        params.SetValues(QStringLiteral("User_Name"), FLoginUser);
        params.SetValues(QStringLiteral("Password"), FLoginPassword);
    }
    if (LoginPrompt() && OnLogin) {
        OnLogin(this, params); // EAbort passes
        FLoginUser = params.Values(QStringLiteral("User_Name"));
        FLoginPassword = params.Values(QStringLiteral("Password"));
        FHasLogin = true;
    }
    const QString driver = params.Values(QStringLiteral("DriverID"));
    if (driver.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: no driver (DriverID) given for the connection \"%2\"")
                                 .arg(Name(), FConnectionDefName));
    std::unique_ptr<TFDPhysConnection> phys = FDCreatePhysConnection(driver, params);
    phys->Open();
    // Stored only after Open has succeeded, so a set FPhys always means an opened connection and a
    // failed attempt leaves it as it was.
    FPhys = std::move(phys);
    if (AfterConnect)
        AfterConnect(this);
}

void TFDConnection::DoDisconnect()
{
    if (BeforeDisconnect)
        BeforeDisconnect(this);
    if (FPhys) {
        // Taken out of FPhys before closing, so the connection counts as closed even if Close
        // throws; AfterDisconnect is then not called.
        std::unique_ptr<TFDPhysConnection> phys = std::move(FPhys);
        phys->Close();
    }
    if (AfterDisconnect)
        AfterDisconnect(this);
}

void TFDConnection::CheckConnected(const QString& operation) const
{
    if (!FPhys)
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed connection")
                                 .arg(Name().isEmpty() ? FConnectionDefName : Name()));
}

// A closed connection is an error here and in Commit and Rollback; none of them opens it as
// Execute does.
void TFDConnection::StartTransaction()
{
    CheckConnected(QStringLiteral("StartTransaction"));
    FPhys->StartTransaction(FTxOptions.Isolation);
}

void TFDConnection::Commit()
{
    CheckConnected(QStringLiteral("Commit"));
    FPhys->Commit();
}

void TFDConnection::Rollback()
{
    CheckConnected(QStringLiteral("Rollback"));
    FPhys->Rollback();
}

// The text goes to the driver unparsed; only the overload with parameters looks for named
// placeholders.
int TFDConnection::ExecSQL(const QString& sql)
{
    return Execute(sql, {}).RowsAffected;
}

int TFDConnection::ExecSQL(const QString& sql, const TParams& params)
{
    const TFDParsedSQL parsed = FDParseSQLParams(sql);
    std::vector<TFDValue> values;
    for (const QString& name : parsed.Names)
        values.push_back(FDValueOfParam(*params.ParamByName(name)));
    return Execute(parsed.Text, values).RowsAffected;
}

TFDResultSet TFDConnection::Execute(const QString& sql, const std::vector<TFDValue>& values, TFDStatementKind kind)
{
    if (!FPhys)
        Open();
    // Counted after a successful open but before the statement runs, so a statement that fails is
    // counted too. FCounts needs one slot for each statement kind.
    ++FCounts[std::size_t(kind)];
    return FPhys->Execute(sql, values);
}
