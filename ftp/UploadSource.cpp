#include "ftp/UploadSource.h"

#include "ftp/FtpCodes.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

namespace kelvane::ftp {

int UploadSource::open(const QString& path, qint64 start)
{
    close();
    // Without waiting for a FIFO's writer; each read asks the file anew, so bytes added
    // meanwhile are seen.
    m_file.reset(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!m_file || ::fstat(m_file.get(), &info) != 0 || S_ISDIR(info.st_mode)) {
        close();
        return code::LocalFileNotOpened;
    }
    if (S_ISREG(info.st_mode) && start > info.st_size) {
        close();
        return code::LocalFileTooShort;
    }
    if (start != 0 && ::lseek(m_file.get(), start, SEEK_SET) != start) {
        close();
        return code::LocalFileSeekFailed;
    }
    if (!S_ISREG(info.st_mode))
        m_watch = std::make_unique<ReadinessWatch>(m_file.get(), ReadinessWatch::Kind::Readable);
    m_position = start;
    return 0;
}

void UploadSource::close()
{
    m_watch.reset();
    m_file.reset();
    m_block.clear();
    m_offset = 0;
}

bool UploadSource::awaitingWriter()
{
    if (!m_watch || !m_file)
        return false;
    // A FIFO shows data or its writer's close; until then its writer has not done anything.
    pollfd ready {m_file.get(), POLLIN, 0};
    if (::poll(&ready, 1, 0) > 0)
        return false;
    m_watch->arm();
    return true;
}

UploadSource::Read UploadSource::notYet()
{
    m_watch->arm();
    return Read::NotYet;
}

UploadSource::Read UploadSource::pending(QByteArrayView& bytes)
{
    if (m_offset == m_block.size()) {
        m_block.resize(BlockSize);
        m_offset = 0;
        ssize_t read = ::read(m_file.get(), m_block.data(), size_t(BlockSize));
        while (read < 0 && errno == EINTR)
            read = ::read(m_file.get(), m_block.data(), size_t(BlockSize));
        const int readError = errno;
        m_block.resize(qMax<ssize_t>(read, 0));
        if (read < 0)
            return readError == EAGAIN && m_watch ? notYet() : Read::Failed;
        // A FIFO no writer has opened yet reads as empty too; only its writer's close is its end.
        if (read == 0)
            return m_watch && awaitingWriter() ? Read::NotYet : Read::End;
    }
    bytes = QByteArrayView(m_block).sliced(m_offset);
    return Read::Bytes;
}

void UploadSource::advance(qint64 count)
{
    m_offset += count;
    m_position += count;
}

} // namespace kelvane::ftp
