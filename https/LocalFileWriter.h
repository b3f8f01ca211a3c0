#pragma once

#include "platform/CheckedSaveFile.h"

#include <QString>
#include <optional>

namespace kelvane::plexant {

// Where a reply's body goes when LocalFile names a file: a scratch file beside it, which takes
// the file's place only when the action ends in success (a reply of success whose end was
// proven). Until then, and whenever the action fails, the file stays as it was; the scratch
// file goes with the writer. A name that is not a regular file (a folder, a pipe, a device)
// and a file the user may not write are refused when the writer opens.
class LocalFileWriter {
public:
    // Starts the scratch file for `path`; false when it cannot be made there.
    bool open(const QString& path);
    bool isOpen() const { return m_file.has_value(); }
    // Appends the bytes; false when they could not all be written (nothing more is then).
    bool write(const char* data, qint64 length);
    // The end of the action with its result: on success (0) the scratch file takes the file's
    // place; otherwise it is dropped. Answers the result, or WriteFailed when the file could
    // not take the new content. The writer is closed afterwards.
    int settle(int result);
    // The file stays as it was; the scratch file goes.
    void discard();
    static constexpr const char* kWriteFailedText = "Error writing to LocalFile.";

private:
    std::optional<platform::CheckedSaveFile> m_file;
    bool m_failed = false;
    qint64 m_written = 0;
    qint64 m_sentToDisk = 0; // the bytes the system was asked to write out, from the start
};

} // namespace kelvane::plexant
