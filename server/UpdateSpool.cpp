#include "server/UpdateSpool.h"

#include "platform/RuntimeError.h"
#include "server/TextFiles.h"

#include <QDir>
#include <QFile>

#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane {

namespace {

const QString kPrefix = QStringLiteral("orvik");
const QString kSuffix = QStringLiteral(".qsu");

// Why `folder` may not hold the spool files; nothing when it may, or when it is missing (the
// write then tells why). The folder itself is looked at, never what a link would lead to.
std::optional<QString> unfitFolder(const QString& folder)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0)
        return std::nullopt;
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("is a symbolic link");
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("is not a folder");
    if (status.st_uid != ::geteuid())
        return QStringLiteral("belongs to another user");
    if (status.st_mode & (S_IRWXG | S_IRWXO))
        return QStringLiteral("is open to other users");
    return std::nullopt;
}

} // namespace

// A trailing separator would make the folder's own checks look through a link.
UpdateSpool::UpdateSpool(QString folder) : m_folder(QDir::cleanPath(folder)) {}

QString UpdateSpool::FolderIn(const QString& temporaryFolder)
{
    return QDir(temporaryFolder).filePath(QStringLiteral("kelvane-spool-%1").arg(::geteuid()));
}

QString UpdateSpool::PathOf(qint64 number) const
{
    return QDir(m_folder).filePath(kPrefix + QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0')) + kSuffix);
}

qint64 UpdateSpool::highestRecorded() const
{
    qint64 highest = 0;
    const QStringList names = QDir(m_folder).entryList({kPrefix + u'*' + kSuffix}, QDir::AllEntries | QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        bool ok = false;
        const qint64 number = QStringView(name).sliced(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size()).toLongLong(&ok);
        if (ok && number > highest)
            highest = number;
    }
    return highest;
}

QString UpdateSpool::Spool(const QString& request)
{
    // Made for the user alone when missing; when it cannot be made, the write tells why.
    ::mkdir(QFile::encodeName(m_folder).constData(), S_IRWXU);
    if (const std::optional<QString> unfit = unfitFolder(m_folder))
        raiseError(err::PathFileAccess,
                   QStringLiteral("the folder %1 %2, so it cannot hold the records of online edits")
                       .arg(QDir::toNativeSeparators(m_folder), *unfit));
    if (!m_numbered) {
        m_counter = std::max(m_counter, highestRecorded());
        m_numbered = true;
    }
    for (qint64 number = m_counter;;) {
        // A record never takes a number below one already there.
        if (number == std::numeric_limits<qint64>::max())
            raiseError(err::PathFileAccess,
                       QStringLiteral("the folder %1 holds a record numbered %2, the highest number a record takes, so "
                                      "it cannot hold the records of online edits")
                           .arg(QDir::toNativeSeparators(m_folder))
                           .arg(number));
        const QString path = PathOf(++number);
        if (server::CreateTextFile(path, request)) {
            m_counter = number;
            return path;
        }
    }
}

} // namespace kelvane
