#include "https/LocalFileWriter.h"

#include "https/ResultCodes.h"

#include <QFile>
#include <sys/stat.h>

namespace kelvane::plexant {

bool LocalFileWriter::open(const QString& path)
{
    discard();
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return false;
    m_file.emplace(path);
    if (m_file->open())
        return true;
    m_file.reset();
    return false;
}

bool LocalFileWriter::write(const char* data, qint64 length)
{
    if (!m_file || m_failed)
        return false;
    qint64 written = 0;
    m_failed = platform::writeWhole(m_file->handle(), QByteArrayView(data, length), written).has_value();
    return !m_failed;
}

int LocalFileWriter::settle(int result)
{
    const bool committed = result == code::Ok && m_file && !m_failed && m_file->commit();
    const bool wasOpen = isOpen();
    discard();
    return result != code::Ok || committed || !wasOpen ? result : code::WriteFailed;
}

void LocalFileWriter::discard()
{
    // A file not committed takes its scratch file with it.
    m_file.reset();
    m_failed = false;
}

} // namespace kelvane::plexant
