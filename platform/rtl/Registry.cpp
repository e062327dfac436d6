/*
 * Keeps registry-style keys and values in one INI file, where each key path under a root becomes a
 * section name. Opening a key only records its path and whether it is read-only; value calls then
 * combine the root and that path into the section they use. Reads check the file for changes
 * first, and writes do the same before altering the copy in memory, narrowing the file's mode and
 * rewriting it. A value's type lies in its stored form, a quoted text or a dword, so the read
 * methods tell the type from the raw text.
 */
#include "Registry.h"

#include "FileUtils.h"
#include "IniFiles.h"

#include <QFile>
#include <QStandardPaths>

namespace {

const QString kDwordPrefix = QStringLiteral("dword:");

// Quotes inside the text stay unescaped, because ReadString strips just the outermost pair. The
// outer quotes also keep a text such as dword:00000001 from being read as an integer.
QString escaped(const QString& value)
{
    QString result;
    result.reserve(value.size() + 2);
    result += u'"';
    for (QChar c : value) {
        if (c == u'\\')
            result += QStringLiteral("\\\\");
        else if (c == u'\n')
            result += QStringLiteral("\\n");
        else if (c == u'\r')
            result += QStringLiteral("\\r");
        else
            result += c;
    }
    return result + u'"';
}

QString unescaped(const QString& value)
{
    QString result;
    result.reserve(value.size());
    // One pass from left to right, so an escaped backslash followed by n gives a backslash and an
    // n, not a line break. A backslash before any other character is dropped, and one at the very
    // end is kept.
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            result += next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next;
        } else {
            result += c;
        }
    }
    return result;
}

// "a\\b\" and "\a\b" both give "a\b".
QString normalizedPath(const QString& path)
{
    return path.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

[[noreturn]] void invalidType(const QString& name)
{
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
}

// Exactly eight digits must follow the prefix: "dword:0000000a" gives 10, while "dword:a" is
// refused.
bool isDword(const QString& raw, int& value)
{
    if (!raw.startsWith(kDwordPrefix, Qt::CaseInsensitive) || raw.size() != kDwordPrefix.size() + 8)
        return false;
    bool ok = false;
    const uint v = raw.mid(kDwordPrefix.size()).toUInt(&ok, 16);
    // The upper half of the unsigned range comes back negative: ffffffff gives -1.
    value = int(v);
    return ok;
}

// The store may hold secrets (a service's subscription key): its file is
// readable and writable by the user alone. It is made with mode 0600 before
// the first write, and a looser mode is narrowed, so the atomic rewrite,
// which takes over the old file's mode, never widens it.
void MakeFilePrivate(const QString& fileName)
{
    const QFileDevice::Permissions privateMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ForceDirectories(ExtractFilePath(fileName));
    QFile file(fileName);
    if (!file.exists()) {
        // NewOnly makes the open fail if another process has created the file since the test
        // above, so its contents are not truncated.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return; // the write that follows reports the failure
        file.close();
    }
    if (file.permissions() != privateMode)
        file.setPermissions(privateMode);
}

} // namespace

QString RootKeyName(HKEY rootKey)
{
    switch (rootKey) {
    case HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS: return QStringLiteral("HKEY_USERS");
    case HKEY_CURRENT_CONFIG: return QStringLiteral("HKEY_CURRENT_CONFIG");
    default: return QString();
    }
}

TRegistry::TRegistry() : FFile(std::make_unique<TMemIniFile>(SettingsFileName())) {}

// Defined here because the header only forward-declares TMemIniFile, and unique_ptr needs the
// complete type to delete it.
TRegistry::~TRegistry() = default;

QString TRegistry::SettingsFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Tavorin/registry.ini");
}

void TRegistry::SetRootKey(HKEY rootKey)
{
    // The open path belongs to the old root; kept, it would be looked up under the new one.
    CloseKey();
    FRootKey = rootKey;
}

// With "Software\A" open, "B" gives "Software\A\B" and "\B" gives "B". An empty key gives the open
// key itself, or the root when none is open.
QString TRegistry::ResolvePath(const QString& key) const
{
    if (key.startsWith(u'\\') || FCurrentPath.isEmpty())
        return normalizedPath(key);
    return normalizedPath(FCurrentPath + u'\\' + key);
}

QString TRegistry::SectionOf(const QString& path) const
{
    const QString root = RootKeyName(FRootKey);
    return path.isEmpty() ? root : root + u'\\' + path;
}

bool TRegistry::PathExists(const QString& path)
{
    FFile->ReloadIfChanged();
    if (path.isEmpty())
        return true; // a root key always exists
    const QString section = SectionOf(path);
    if (FFile->HasSection(section))
        return true;
    // A key exists when one of its sub-keys does.
    const QString prefix = section + u'\\';
    for (const QString& name : FFile->SectionNames())
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    return false;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    const QString path = ResolvePath(key);
    if (!PathExists(path)) {
        if (!canCreate)
            return false;
        try {
            FFile->AddSection(SectionOf(path));
            MakeFilePrivate(FFile->FileName());
            FFile->UpdateFile();
        } catch (const Exception&) {
            // Drops the section that was added in memory but not written. The previously open key
            // stays open, since the fields below change only on success.
            FFile->Reload();
            return false;
        }
    }
    FCurrentPath = path;
    FKeyOpen = true;
    FReadOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    const QString path = ResolvePath(key);
    if (!PathExists(path))
        return false;
    FCurrentPath = path;
    FKeyOpen = true;
    FReadOnly = true;
    return true;
}

void TRegistry::CloseKey()
{
    FCurrentPath.clear();
    FKeyOpen = false;
    FReadOnly = false;
}

bool TRegistry::KeyExists(const QString& key)
{
    return PathExists(ResolvePath(key));
}

bool TRegistry::ValueExists(const QString& name)
{
    FFile->ReloadIfChanged();
    return FFile->ValueExists(SectionOf(FCurrentPath), name);
}

bool TRegistry::DeleteValue(const QString& name)
{
    // Comes before the lookup, so a read-only key raises even when the value is missing.
    CheckWritable(name);
    if (!ValueExists(name))
        return false;
    FFile->DeleteKey(SectionOf(FCurrentPath), name);
    MakeFilePrivate(FFile->FileName());
    FFile->UpdateFile();
    return true;
}

QString TRegistry::ReadString(const QString& name)
{
    FFile->ReloadIfChanged();
    const QString section = SectionOf(FCurrentPath);
    if (!FFile->ValueExists(section, name))
        return QString();
    const QString raw = FFile->ReadRawValue(section, name, QString());
    // A lone quote mark both starts and ends with a quote; the length test leaves it to be
    // returned as it stands.
    if (raw.size() >= 2 && raw.startsWith(u'"') && raw.endsWith(u'"'))
        return unescaped(raw.mid(1, raw.size() - 2));
    int ignored = 0;
    if (isDword(raw, ignored))
        invalidType(name);
    return raw; // a value typed into the file by hand
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    Store(name, escaped(value));
}

int TRegistry::ReadInteger(const QString& name)
{
    FFile->ReloadIfChanged();
    const QString section = SectionOf(FCurrentPath);
    if (!FFile->ValueExists(section, name))
        throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
    int value = 0;
    if (!isDword(FFile->ReadRawValue(section, name, QString()), value))
        invalidType(name);
    return value;
}

void TRegistry::WriteInteger(const QString& name, int value)
{
    // The unsigned cast keeps negative numbers at eight digits: -1 is stored as dword:ffffffff,
    // which isDword turns back into -1.
    Store(name, kDwordPrefix
                    + QStringLiteral("%1").arg(quint32(value), 8, 16, QLatin1Char('0')));
}

bool TRegistry::ReadBool(const QString& name)
{
    // A missing value therefore raises, rather than reading as false.
    return ReadInteger(name) != 0;
}

void TRegistry::WriteBool(const QString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

void TRegistry::CheckWritable(const QString& name) const
{
    if (FReadOnly)
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}

void TRegistry::Store(const QString& name, const QString& raw)
{
    CheckWritable(name);
    // Picks up changes made by other stores, which the rewrite below would otherwise overwrite
    // with old contents.
    FFile->ReloadIfChanged();
    try {
        FFile->WriteString(SectionOf(FCurrentPath), name, raw);
        MakeFilePrivate(FFile->FileName());
        FFile->UpdateFile();
    } catch (const Exception& e) {
        // The value's name, then the file and the system's reason.
        const QString message = QStringLiteral("Failed to set data for '%1'. %2").arg(name, e.Message());
        // Returns the memory to what the file holds, so a value that failed to be stored is not
        // read back or written by a later change.
        FFile->Reload();
        throw ERegistryException(message);
    }
}
