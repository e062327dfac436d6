#pragma once

#include "Exceptions.h"
#include "Object.h"

#include <QString>
#include <memory>

class TMemIniFile;

TAVORIN_DECLARE_EXCEPTION(ERegistryException, Exception);

// The root keys of the original; each is the first part of a key path.
using HKEY = quint32;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

// The name of a root key ("HKEY_CURRENT_USER"); empty for an unknown one.
QString RootKeyName(HKEY rootKey);

// The settings store that stands in for the registry: one INI-style file,
// "Tavorin/registry.ini" under the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config), with one section per key path
// ("[HKEY_CURRENT_USER\Software\Varunel\tavorin]"). Keys and value names
// ignore case, as in the registry. Texts are stored in double quotes with
// "\\", "\n" and "\r" escaped; integers as "dword:" and 8 hexadecimal
// digits; an unquoted text typed into the file by hand reads as it stands.
// A value name must be a valid INI key (no '=', not starting with ';' or
// '[', not empty): another one raises ERegistryException "Failed to set
// data for '%s'". Every change is written to the file at once, atomically, and every
// read sees the file as it is now, so several stores in one or more
// processes see each other's values.
// The file is created, and kept on every rewrite, with mode 0600: readable
// and writable by the user alone, as it may hold secrets.
//
// Key paths use '\' between keys; a path beginning with '\' starts at the
// root key, any other starts at the open key.
class TRegistry : public TObject
{
public:
    TRegistry();
    ~TRegistry() override;
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // The settings file of the current user.
    static QString SettingsFileName();

    HKEY RootKey() const { return FRootKey; }
    // Closes the open key.
    void SetRootKey(HKEY rootKey);
    // The path of the open key below the root, without leading '\'.
    const QString& CurrentPath() const { return FCurrentPath; }

    // Opens `key`, creating it (and the file) when missing and `canCreate`;
    // false when it is missing and may not or cannot be created.
    bool OpenKey(const QString& key, bool canCreate);
    // Opens an existing key for reading only; writes then fail.
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    bool KeyExists(const QString& key);

    bool ValueExists(const QString& name);
    // False when there was no such value.
    bool DeleteValue(const QString& name);

    // A missing value reads as empty text; an integer value raises
    // ERegistryException "Invalid data type for '%s'".
    QString ReadString(const QString& name);
    void WriteString(const QString& name, const QString& value);
    // A missing value raises ERegistryException "Failed to get data for
    // '%s'", a text value "Invalid data type for '%s'".
    int ReadInteger(const QString& name);
    void WriteInteger(const QString& name, int value);
    // The integer value, 0 being false.
    bool ReadBool(const QString& name);
    void WriteBool(const QString& name, bool value);

private:
    QString ResolvePath(const QString& key) const;
    QString SectionOf(const QString& path) const;
    bool PathExists(const QString& path);
    void CheckWritable(const QString& name) const;
    void Store(const QString& name, const QString& raw);

    HKEY FRootKey = HKEY_CURRENT_USER;
    QString FCurrentPath;
    bool FKeyOpen = false;
    bool FReadOnly = false;
    std::unique_ptr<TMemIniFile> FFile;
};
