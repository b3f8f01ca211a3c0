#include "platform/SettingsStore.h"

#include "platform/CheckedSaveFile.h"
#include "platform/IniText.h"
#include "platform/RegularFileReader.h"
#include "platform/RuntimeError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <optional>
#include <sys/stat.h>

namespace platform {

namespace {

// QSettings reads "/" and "\" in names as group separators; percent-encode them (and "%"
// itself) so that every name stays one name.
QString plainName(const QString& name)
{
    QString encoded = name;
    encoded.replace(u'%', QStringLiteral("%25"));
    encoded.replace(u'/', QStringLiteral("%2F"));
    encoded.replace(u'\\', QStringLiteral("%5C"));
    return encoded;
}

QString settingPath(const QString& section, const QString& key)
{
    return plainName(section) + u'/' + plainName(key);
}

// Application names become file names: keep them to one path component.
QString fileNameOf(const QString& application)
{
    QString name = application;
    name.replace(u'/', u'_');
    name.replace(u'\\', u'_');
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        name.prepend(u'_');
    return name;
}

// Settings hold the server password: the file is readable by its owner only, from its
// first byte on (a new file starts empty with those rights; rewrites keep them).
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void makePrivate(const QString& fileName)
{
    if (!QFileInfo::exists(fileName)) {
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        QFile file(fileName);
        if (file.open(QIODevice::WriteOnly, kOwnerOnly))
            file.close();
    }
    QFile::setPermissions(fileName, kOwnerOnly);
}

// A name as the settings reader writes it and finds it: without empty parts. A file may hold a
// name with such parts ("MRU0/", "a//b"), under which the reader finds nothing, and which it
// would write as another name.
QString nameAsWritten(const QString& name)
{
    return name.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

// The settings reader keeps what it read of a file for as long as the file's size and time stay
// as they were: a file that replaced one of the same size in the same tick of the file
// system's clock is given a time of its own, so that the reader takes it for the new file it is.
void markReplaced(const QString& fileName, const QFileInfo& replaced)
{
    const QFileInfo now(fileName);
    if (!replaced.exists() || now.size() != replaced.size() || now.lastModified() != replaced.lastModified())
        return;
    QFile file(fileName);
    if (file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        file.setFileTime(replaced.lastModified().addMSecs(1), QFileDevice::FileModificationTime);
}

} // namespace

IniSettingsStore::FileIdentity IniSettingsStore::FileIdentity::of(const QString& fileName)
{
    struct stat status {};
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0)
        return {};
    return {true,
            status.st_dev,
            status.st_ino,
            status.st_size,
            status.st_mtim.tv_sec,
            status.st_mtim.tv_nsec};
}

IniSettingsStore::Loaded& IniSettingsStore::loaded(const QString& fileName)
{
    Loaded& loaded = m_files[fileName];
    const FileIdentity now = FileIdentity::of(fileName);
    if (loaded.current && now == loaded.identity)
        return loaded;
    // Every entry the file holds, as the reader gives it (text it could not make sense of is
    // dropped), each value as the text a setting reads.
    loaded.entries.clear();
    if (now.exists) {
        const QSettings stored(fileName, QSettings::IniFormat);
        for (const QString& name : stored.allKeys()) {
            if (const QVariant value = stored.value(name); value.isValid())
                loaded.entries.insert(nameAsWritten(name), value.toString());
        }
    }
    loaded.identity = now;
    loaded.current = true;
    return loaded;
}

QString IniSettingsStore::fileOf(const QString& application)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Kelvane/")
        + fileNameOf(application) + QStringLiteral(".ini");
}

QString IniSettingsStore::getSetting(const QString& application, const QString& section, const QString& key,
                                     const QString& defaultValue)
{
    const QString fileName = fileOf(application);
    if (refusalOf(fileName))
        return defaultValue;
    const std::lock_guard lock(m_mutex);
    const QMap<QString, QString>& entries = loaded(fileName).entries;
    const auto found = entries.constFind(nameAsWritten(settingPath(section, key)));
    return found == entries.cend() ? defaultValue : *found;
}

std::optional<QString> IniSettingsStore::refusal(const QString& application)
{
    return refusalOf(fileOf(application));
}

void IniSettingsStore::saveSettings(const QString& application, const QList<StoredSetting>& settings)
{
    const QString fileName = fileOf(application);
    if (const auto refused = refusalOf(fileName))
        kelvane::raiseError(kelvane::err::PathFileAccess, *refused + QStringLiteral(" The settings are not saved."));
    const std::lock_guard lock(m_mutex);
    makePrivate(fileName);
    // What the file holds (read again only when another writer changed it since), and the new
    // values, written out whole in one pass. Until the file is written, the entries are not the
    // file's: a save that fails leaves them to be read again.
    Loaded& file = loaded(fileName);
    file.current = false;
    for (const StoredSetting& setting : settings) {
        if (const QString name = nameAsWritten(settingPath(setting.section, setting.key)); !name.isEmpty())
            file.entries.insert(name, setting.value);
    }
    const QFileInfo replaced(fileName);
    CheckedSaveFile written(fileName);
    if (written.open())
        written.write(iniText(file.entries));
    if (!written.commit())
        kelvane::raiseError(kelvane::err::PathFileAccess, written.errorString());
    markReplaced(fileName, replaced);
    QFile::setPermissions(fileName, kOwnerOnly);
    file.identity = FileIdentity::of(fileName);
    file.current = true;
}

} // namespace platform
