#pragma once

#include "platform/StorageEntry.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace platform::compoundfile {

// Raises InvalidFileFormat saying what makes the file no sound compound file.
[[noreturn]] void raiseDamaged(const QString& what);

// Random access to the bytes of a compound file: `read` gives up to `length` bytes from
// `offset` (fewer where the file ends).
struct FileAccess {
    qint64 size = 0;
    std::function<QByteArray(qint64 offset, qint64 length)> read;
};

// The directory of a compound file, read straight from its bytes, and the streams it names.
// Each storage keeps its entries in a binary tree of sibling links; the walk here follows the
// links with a stack of its own, so a directory whose links loop or run deep is found out
// rather than followed. Every part of the file is read once, whatever the shape of its trees.
class CompoundDirectory {
public:
    // At most this many entries, the root included, in one file: room for a document of 32,000
    // networks (two streams each) and its macros.
    static constexpr quint32 kMaxEntries = 65536;
    // Storages inside storages at most this deep below the root.
    static constexpr int kMaxNesting = 64;

    // Reads the directory. Raises InvalidFileFormat when the file is no sound compound file:
    // a header, allocation table or directory that cannot be followed, a link that leads
    // outside the directory, an entry reached twice (the links loop, or two storages share it),
    // storages nested deeper than kMaxNesting or more than kMaxEntries entries.
    explicit CompoundDirectory(FileAccess file);

    // Every entry below the root, each storage's in the format's order of names, with every
    // stream's bytes. Raises InvalidFileFormat when a stream cannot be read whole from the
    // sectors its chain names, a sector belongs to two streams, the streams claim more bytes
    // than the file holds, or two entries of a storage have one name.
    StorageEntry entries() const;

    // Writes the part of an entry at `offset` in the file.
    using Write = std::function<void(qint64 offset, const QByteArray& bytes)>;

    // Lays the entries of every storage out as a balanced red-black tree in the format's order
    // of names, as the file format asks, through `write`.
    void balance(const Write& write) const;

    // The format's order of entry names: the shorter first, names of one length by their
    // UTF-16 code units in upper case.
    static bool precedes(const QString& a, const QString& b);

private:
    struct Entry {
        quint32 index;    // in the directory
        QString name;
        bool isStorage;
        quint32 start;    // a stream's first sector
        quint64 size;     // a stream's length in bytes
        QByteArray classId;
        std::size_t storage = 0; // a storage's own, in m_storages
    };
    struct Storage {
        quint32 entry;
        std::vector<Entry> children;
    };
    class StreamReader;

    qint64 sectorOffset(quint32 sector) const;
    void requireInFile(quint32 sector) const;
    QByteArray readSector(quint32 sector, qint64 from, qint64 length) const;
    std::vector<quint32> allocationSectors() const;
    void readAllocationTable();
    void findDirectorySectors();
    qint64 entryOffset(quint32 entry) const;
    Entry entryAt(quint32 index, const QByteArray& bytes) const;
    void walk();
    // The storage's entries in the format's order of names (entries of one name by their place).
    static std::vector<const Entry*> inOrder(const Storage& storage);
    void fill(StorageEntry& into, const Storage& storage, StreamReader& streams) const;

    FileAccess m_file;
    QByteArray m_header;
    int m_sectorShift = 0;
    std::vector<quint32> m_table;           // the allocation table: each sector's next
    std::vector<qint64> m_directorySectors; // where each sector of the directory lies
    quint32 m_entryCount = 0;               // entries the directory's sectors hold
    Entry m_root {};
    std::vector<Storage> m_storages;
};

} // namespace platform::compoundfile
