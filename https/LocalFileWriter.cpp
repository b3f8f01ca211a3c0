#include "https/LocalFileWriter.h"

#include "https/ResultCodes.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>

namespace kelvane::plexant {

namespace {

// The scratch file is sent to the disk as it is written, this much at a time: the sync that puts
// it in place, which holds the host's events, then waits for the last of it only rather than
// for the whole download.
constexpr qint64 kSentToDiskAtOnce = 8 << 20;

} // namespace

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
    m_written += written;
    if (!m_failed && m_written - m_sentToDisk >= kSentToDiskAtOnce) {
        // Only asks for the writing to begin; a failure shows in the sync at the end.
        ::sync_file_range(m_file->handle(), m_sentToDisk, m_written - m_sentToDisk, SYNC_FILE_RANGE_WRITE);
        m_sentToDisk = m_written;
    }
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
    m_written = 0;
    m_sentToDisk = 0;
}

} // namespace kelvane::plexant
