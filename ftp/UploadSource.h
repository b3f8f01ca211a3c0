#pragma once

#include "ftp/ReadinessWatch.h"
#include "platform/FileDescriptor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

namespace kelvane::ftp {

// The local file of an upload, read block by block from a start position. A block the socket
// took only in part is offered again from where it stopped. The file is read up to its end as
// it is at each read, so a file that grows during the upload is sent up to its new end.
// Positions count in 64 bits: files past 4 GiB are sent whole.
//
// Nothing here waits: a FIFO is opened whether or not a writer has come, and read only as far
// as its writer has written; its end is its writer's close. While it has nothing to give, its
// watch wakes the control's wait once it has.
class UploadSource {
public:
    // Each send costs the system a push of its own (on loopback with the receiver's side of it):
    // sends of a mebibyte move an upload to a fast server a fifth faster than sends of 64 KiB.
    static constexpr qsizetype BlockSize = 1024 * 1024;

    // 0, or the code of the Error event: 3 when the file cannot be opened, 8 when it cannot be
    // positioned at `start`; LocalFileTooShort when `start` lies beyond its end.
    int open(const QString& path, qint64 start);
    bool isOpen() const { return bool(m_file); }
    void close();
    // A FIFO whose writer has neither written nor closed yet.
    bool awaitingWriter();

    // The bytes of the file sent so far, counted from its start.
    qint64 position() const { return m_position; }
    enum class Read {
        Bytes,   // `bytes` holds the rest of the current block, or the next one
        NotYet,  // a FIFO has nothing now; the watch wakes the wait once it has
        End,     // the whole file went
        Failed,  // the file could not be read
    };
    Read pending(QByteArrayView& bytes);
    // The socket took `count` bytes of those.
    void advance(qint64 count);

private:
    Read notYet();

    platform::FileDescriptor m_file;
    std::unique_ptr<ReadinessWatch> m_watch; // for a file that may have nothing yet
    QByteArray m_block;
    qsizetype m_offset = 0;
    qint64 m_position = 0;
};

} // namespace kelvane::ftp
