#pragma once

#include <QString>

namespace kelvane {

// The update requests of online edits, each written to a numbered file of its own: "orvik",
// the number in at least five digits, ".qsu". They are kept for the user, or another tool, to
// send in the order of their numbers: the folder lasts from run to run. A request holds the
// whole document and the session's next key, so the folder must be the user's alone (it is
// made so when missing; a folder that is a symbolic link, belongs to another user or is open
// to others is refused) and each file is readable by its owner only. A run numbers its files
// past the highest number in the folder when it writes its first, and passes over numbers
// taken since, so no file is ever overwritten and no newer record is numbered below an older.
class UpdateSpool {
public:
    explicit UpdateSpool(QString folder);

    // The user's spool folder in the temporary folder: "kelvane-spool-" and the user's number.
    static QString FolderIn(const QString& temporaryFolder);

    // Writes the request (and a line end) as the next spool file and gives its path; raises
    // PathFileAccess when the file cannot be written whole (nothing is left of it then) or the
    // folder may not hold it.
    QString Spool(const QString& request);

    // The number of the last file written; 0 before the first.
    qint64 Counter() const { return m_counter; }

    // The path of spool file `number`.
    QString PathOf(qint64 number) const;

private:
    // The highest number of a spool file in the folder; 0 when there is none.
    qint64 highestRecorded() const;

    QString m_folder;
    qint64 m_counter = 0;
    bool m_numbered = false; // the folder's records were looked at
};

} // namespace kelvane
