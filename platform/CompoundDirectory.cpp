#include "platform/CompoundDirectory.h"

#include "platform/RuntimeError.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

namespace err = kelvane::err;

namespace platform::compoundfile {

void raiseDamaged(const QString& what)
{
    kelvane::raiseError(err::InvalidFileFormat, QStringLiteral("Not a sound compound file: %1").arg(what));
}

namespace {

constexpr qint64 kHeaderSize = 512;
constexpr qint64 kEntrySize = 128;
constexpr quint32 kNoEntry = 0xFFFFFFFF;    // no sibling, no child; an allocation-table sector not in use
constexpr quint32 kEndOfChain = 0xFFFFFFFE; // the last sector of a chain
constexpr quint32 kHeaderTableSectors = 109;

constexpr quint8 kStorageType = 1;
constexpr quint8 kStreamType = 2;
constexpr quint8 kRootType = 5;

// Where the fields of a directory entry lie.
constexpr qsizetype kNameLengthAt = 0x40;
constexpr qsizetype kTypeAt = 0x42;
constexpr qsizetype kColourAt = 0x43;
constexpr qsizetype kLeftAt = 0x44;
constexpr qsizetype kRightAt = 0x48;
constexpr qsizetype kChildAt = 0x4C;
constexpr qsizetype kClassIdAt = 0x50;
constexpr qsizetype kStartAt = 0x74;
constexpr qsizetype kSizeAt = 0x78;
constexpr qsizetype kClassIdSize = 16;
constexpr char kRed = 0;
constexpr char kBlack = 1;

quint32 u32At(const QByteArray& bytes, qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }

// The header's fields of the store of small streams.
constexpr qsizetype kMiniSectorShiftAt = 0x20;
constexpr qsizetype kMiniCutoffAt = 0x38;
constexpr qsizetype kMiniTableStartAt = 0x3C;
constexpr qsizetype kMiniTableSectorsAt = 0x40;

QString nameOf(const QByteArray& entry)
{
    const qsizetype units = std::clamp<qsizetype>(qFromLittleEndian<quint16>(entry.constData() + kNameLengthAt) / 2 - 1, 0, 31);
    QString name(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i)
        name[i] = QChar(qFromLittleEndian<quint16>(entry.constData() + 2 * i));
    return name;
}

// The part of an entry that places it in its storage's sibling tree.
QByteArray siblingLinks(char colour, quint32 left, quint32 right)
{
    QByteArray bytes(9, Qt::Uninitialized);
    bytes[0] = colour;
    qToLittleEndian<quint32>(left, bytes.data() + 1);
    qToLittleEndian<quint32>(right, bytes.data() + 5);
    return bytes;
}

} // namespace

bool CompoundDirectory::precedes(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QChar x = a[i].isSurrogate() ? a[i] : a[i].toUpper();
        const QChar y = b[i].isSurrogate() ? b[i] : b[i].toUpper();
        if (x != y)
            return x < y;
    }
    return false;
}

CompoundDirectory::CompoundDirectory(FileAccess file) : m_file(std::move(file))
{
    static const QByteArray signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    m_header = m_file.read(0, kHeaderSize);
    if (m_header.size() < kHeaderSize || !m_header.startsWith(signature))
        raiseDamaged(QStringLiteral("no compound-file header"));
    m_sectorShift = qFromLittleEndian<quint16>(m_header.constData() + 0x1E);
    // A sector holds whole directory entries; no sector of 2 GB or more is taken.
    if (m_sectorShift < 7 || m_sectorShift > 30)
        raiseDamaged(QStringLiteral("sectors of 2^%1 bytes").arg(m_sectorShift));
    readAllocationTable();
    findDirectorySectors();
    walk();
}

qint64 CompoundDirectory::sectorOffset(quint32 sector) const
{
    // The header fills the first sector, whatever its size.
    return std::max(kHeaderSize, qint64(1) << m_sectorShift) + (qint64(sector) << m_sectorShift);
}

void CompoundDirectory::requireInFile(quint32 sector) const
{
    if (sectorOffset(sector) + (qint64(1) << m_sectorShift) > m_file.size)
        raiseDamaged(QStringLiteral("sector %1 lies beyond the end of the file").arg(sector));
}

// `length` bytes from `from` within the sector, which lies whole in the file.
QByteArray CompoundDirectory::readSector(quint32 sector, qint64 from, qint64 length) const
{
    requireInFile(sector);
    QByteArray bytes = m_file.read(sectorOffset(sector) + from, length);
    if (bytes.size() != length)
        raiseDamaged(QStringLiteral("sector %1 cannot be read").arg(sector));
    return bytes;
}

// The sectors of the allocation table, listed by the header and the chain of sectors that
// continues its list; a table sector listed as not in use marks its sectors as not in use.
std::vector<quint32> CompoundDirectory::allocationSectors() const
{
    const quint32 count = u32At(m_header, 0x2C);
    const qint64 fileSectors = m_file.size >> m_sectorShift;
    if (count == 0 || count >= fileSectors)
        raiseDamaged(QStringLiteral("an allocation table of %1 sectors").arg(count));
    std::vector<quint32> sectors;
    sectors.reserve(count);
    for (quint32 i = 0; i < std::min(count, kHeaderTableSectors); ++i)
        sectors.push_back(u32At(m_header, 0x4C + 4 * i));
    const quint32 perSector = quint32(1) << (m_sectorShift - 2);
    quint32 next = u32At(m_header, 0x44);
    for (quint32 listed = u32At(m_header, 0x48); sectors.size() < count && listed > 0; --listed) {
        const QByteArray list = readSector(next, 0, qint64(perSector) * 4);
        for (quint32 i = 0; i + 1 < perSector && sectors.size() < count; ++i)
            sectors.push_back(u32At(list, 4 * i));
        next = u32At(list, 4 * (perSector - 1));
    }
    if (sectors.size() < count)
        raiseDamaged(QStringLiteral("the allocation table lists %1 of its %2 sectors").arg(sectors.size()).arg(count));
    return sectors;
}

void CompoundDirectory::readAllocationTable()
{
    const std::vector<quint32> sectors = allocationSectors();
    const quint32 perSector = quint32(1) << (m_sectorShift - 2);
    m_table.reserve(sectors.size() * perSector);
    for (const quint32 sector : sectors) {
        if (sector == kNoEntry) {
            m_table.insert(m_table.end(), perSector, kNoEntry);
            continue;
        }
        const QByteArray part = readSector(sector, 0, qint64(perSector) * 4);
        for (quint32 i = 0; i < perSector; ++i)
            m_table.push_back(u32At(part, 4 * i));
    }
}

void CompoundDirectory::findDirectorySectors()
{
    const qint64 fileSectors = m_file.size >> m_sectorShift;
    quint32 sector = u32At(m_header, 0x30);
    while (sector < m_table.size()) {
        if (qint64(m_directorySectors.size()) >= fileSectors)
            raiseDamaged(QStringLiteral("the directory's sectors form a loop"));
        requireInFile(sector);
        m_directorySectors.push_back(sectorOffset(sector));
        sector = m_table[sector];
    }
    if (sector != kEndOfChain || m_directorySectors.empty())
        raiseDamaged(QStringLiteral("the directory's chain of sectors is broken"));
    m_entryCount = quint32(std::min<qint64>(qint64(m_directorySectors.size()) << (m_sectorShift - 7), kNoEntry));
}

qint64 CompoundDirectory::entryOffset(quint32 entry) const
{
    const qint64 at = qint64(entry) * kEntrySize;
    return m_directorySectors[std::size_t(at >> m_sectorShift)] + (at & ((qint64(1) << m_sectorShift) - 1));
}

CompoundDirectory::Entry CompoundDirectory::entryAt(quint32 index, const QByteArray& bytes) const
{
    Entry entry {index, nameOf(bytes), quint8(bytes[kTypeAt]) != kStreamType, u32At(bytes, kStartAt), u32At(bytes, kSizeAt), {}};
    // Files of 512-byte sectors keep a stream's length in 32 bits, whatever follows them.
    if (m_sectorShift != 9)
        entry.size |= quint64(u32At(bytes, kSizeAt + 4)) << 32;
    const QByteArray classId = bytes.mid(kClassIdAt, kClassIdSize);
    if (classId.count('\0') != kClassIdSize)
        entry.classId = classId;
    return entry;
}

// Follows every link from the root entry, depth first with a stack of its own.
void CompoundDirectory::walk()
{
    const QByteArray root = m_file.read(entryOffset(0), kEntrySize);
    if (root.size() != kEntrySize || quint8(root[kTypeAt]) != kRootType)
        raiseDamaged(QStringLiteral("the directory has no root entry"));
    // Entries beside the root entry have no storage to hold them.
    if (u32At(root, kLeftAt) != kNoEntry || u32At(root, kRightAt) != kNoEntry)
        raiseDamaged(QStringLiteral("the root entry of the directory has siblings"));
    m_root = entryAt(0, root);

    struct Pending {
        quint32 entry;
        std::size_t storage; // in m_storages
        int nesting;         // storages above the entry, the root not counted
    };
    std::vector<bool> reached(m_entryCount);
    reached[0] = true;
    quint32 count = 1;
    m_storages.push_back({0, {}});
    std::vector<Pending> pending {{u32At(root, kChildAt), 0, 0}};
    while (!pending.empty()) {
        const Pending link = pending.back();
        pending.pop_back();
        if (link.entry == kNoEntry)
            continue;
        if (link.entry >= m_entryCount)
            raiseDamaged(QStringLiteral("an entry links to entry %1, beyond the directory").arg(link.entry));
        if (reached[link.entry])
            raiseDamaged(QStringLiteral("entry %1 is linked twice").arg(link.entry));
        reached[link.entry] = true;
        if (++count > kMaxEntries)
            raiseDamaged(QStringLiteral("more than %1 entries").arg(kMaxEntries));
        if (link.nesting > kMaxNesting)
            raiseDamaged(QStringLiteral("storages nested too deeply"));

        const QByteArray bytes = m_file.read(entryOffset(link.entry), kEntrySize);
        if (bytes.size() != kEntrySize)
            raiseDamaged(QStringLiteral("entry %1 cannot be read").arg(link.entry));
        const quint8 type = quint8(bytes[kTypeAt]);
        if (type != kStorageType && type != kStreamType && type != kRootType)
            raiseDamaged(QStringLiteral("entry %1 is of unknown type %2").arg(link.entry).arg(type));
        Entry entry = entryAt(link.entry, bytes);
        pending.push_back({u32At(bytes, kLeftAt), link.storage, link.nesting});
        pending.push_back({u32At(bytes, kRightAt), link.storage, link.nesting});
        const quint32 child = u32At(bytes, kChildAt);
        if (!entry.isStorage) {
            if (child != kNoEntry)
                raiseDamaged(QStringLiteral("stream entry %1 has entries below it").arg(link.entry));
        } else {
            entry.storage = m_storages.size();
            m_storages.push_back({link.entry, {}});
            pending.push_back({child, entry.storage, link.nesting + 1});
        }
        m_storages[link.storage].children.push_back(std::move(entry));
    }
}

// Reads the streams' bytes from the chains of sectors their entries start, each sector once:
// large streams from the file's sectors, small ones from the small sectors of the store the
// root entry keeps (read, with its table, when the first small stream is). A sector that a
// second chain reaches, or that a chain reaches again, makes the file unsound. The streams
// together hold no more bytes than the file.
class CompoundDirectory::StreamReader {
public:
    explicit StreamReader(const CompoundDirectory& directory)
        : m_directory(directory), m_budget(directory.m_file.size), m_used(directory.m_table.size())
    {
    }

    QByteArray read(const Entry& stream)
    {
        if (stream.size > quint64(m_budget))
            raiseDamaged(QStringLiteral("the stream \"%1\" claims more bytes than the file holds").arg(stream.name));
        m_budget -= qint64(stream.size);
        const qint64 length = qint64(stream.size);
        if (length == 0)
            return {};
        if (length < qint64(u32At(m_directory.m_header, kMiniCutoffAt)))
            return readSmall(stream.start, length, stream.name);
        return readChain(stream.start, length, stream.name);
    }

private:
    // `length` bytes from the file's sectors, starting at `first`.
    QByteArray readChain(quint32 first, qint64 length, const QString& name)
    {
        const qint64 sectorSize = qint64(1) << m_directory.m_sectorShift;
        QByteArray bytes(length, Qt::Uninitialized);
        quint32 sector = first;
        for (qint64 done = 0; done < length; done += sectorSize) {
            take(m_used, sector, name);
            const qint64 part = std::min(sectorSize, length - done);
            std::memcpy(bytes.data() + done, m_directory.readSector(sector, 0, part).constData(), std::size_t(part));
            sector = m_directory.m_table[sector];
        }
        return bytes;
    }

    // `length` bytes from the small sectors, starting at `first`.
    QByteArray readSmall(quint32 first, qint64 length, const QString& name)
    {
        readSmallStore();
        const qint64 sectorSize = qint64(1) << m_smallShift;
        QByteArray bytes(length, Qt::Uninitialized);
        quint32 sector = first;
        for (qint64 done = 0; done < length; done += sectorSize) {
            take(m_smallUsed, sector, name);
            const qint64 at = qint64(sector) << m_smallShift;
            const qint64 part = std::min(sectorSize, length - done);
            if (at + part > m_smallStore.size())
                raiseDamaged(QStringLiteral("the stream \"%1\" lies beyond the store of small streams").arg(name));
            std::memcpy(bytes.data() + done, m_smallStore.constData() + at, std::size_t(part));
            sector = m_smallTable[sector];
        }
        return bytes;
    }

    // Marks the sector of a chain as read; raises when the chain ends early or reaches it again.
    static void take(std::vector<bool>& used, quint32 sector, const QString& name)
    {
        if (sector >= used.size())
            raiseDamaged(QStringLiteral("the chain of sectors of \"%1\" is broken").arg(name));
        if (used[sector])
            raiseDamaged(QStringLiteral("sector %1 of \"%2\" belongs to another chain too").arg(sector).arg(name));
        used[sector] = true;
    }

    void readSmallStore()
    {
        if (m_smallRead)
            return;
        m_smallRead = true;
        const QByteArray& header = m_directory.m_header;
        m_smallShift = qFromLittleEndian<quint16>(header.constData() + kMiniSectorShiftAt);
        if (m_smallShift < 2 || m_smallShift > m_directory.m_sectorShift)
            raiseDamaged(QStringLiteral("small sectors of 2^%1 bytes").arg(m_smallShift));
        const QString tableName = QStringLiteral("the table of small sectors");
        const quint32 tableSectors = u32At(header, kMiniTableSectorsAt);
        if (qint64(tableSectors) > (m_directory.m_file.size >> m_directory.m_sectorShift))
            raiseDamaged(QStringLiteral("a table of small sectors of %1 sectors").arg(tableSectors));
        const QByteArray table = readChain(u32At(header, kMiniTableStartAt), qint64(tableSectors) << m_directory.m_sectorShift, tableName);
        m_smallTable.reserve(std::size_t(table.size() / 4));
        for (qsizetype at = 0; at + 4 <= table.size(); at += 4)
            m_smallTable.push_back(u32At(table, at));
        m_smallUsed.resize(m_smallTable.size());
        const Entry& root = m_directory.m_root;
        if (root.size > quint64(m_directory.m_file.size))
            raiseDamaged(QStringLiteral("the store of small streams claims more bytes than the file holds"));
        m_smallStore = readChain(root.start, qint64(root.size), QStringLiteral("the store of small streams"));
    }

    const CompoundDirectory& m_directory;
    qint64 m_budget;
    std::vector<bool> m_used; // the file's sectors read so far
    bool m_smallRead = false;
    int m_smallShift = 0;
    std::vector<quint32> m_smallTable;
    std::vector<bool> m_smallUsed;
    QByteArray m_smallStore;
};

std::vector<const CompoundDirectory::Entry*> CompoundDirectory::inOrder(const Storage& storage)
{
    std::vector<const Entry*> ordered;
    ordered.reserve(storage.children.size());
    for (const Entry& child : storage.children)
        ordered.push_back(&child);
    std::sort(ordered.begin(), ordered.end(), [](const Entry* a, const Entry* b) {
        return precedes(a->name, b->name) || (!precedes(b->name, a->name) && a->index < b->index);
    });
    return ordered;
}

StorageEntry CompoundDirectory::entries() const
{
    StorageEntry root = StorageEntry::emptyRoot();
    root.classId = m_root.classId;
    StreamReader streams(*this);
    fill(root, m_storages.front(), streams);
    return root;
}

// The storage's entries, in the format's order, each storage filled in turn; the walk kept
// storages no deeper than kMaxNesting.
void CompoundDirectory::fill(StorageEntry& into, const Storage& storage, StreamReader& streams) const
{
    for (const Entry* child : inOrder(storage)) {
        StorageEntry entry;
        entry.name = child->name;
        if (into.findChild(entry.name))
            raiseDamaged(QStringLiteral("the name \"%1\" appears twice").arg(entry.name));
        if (child->isStorage) {
            entry.isStorage = true;
            entry.classId = child->classId;
            fill(entry, m_storages[child->storage], streams);
        } else {
            entry.bytes = streams.read(*child);
        }
        into.children.push_back(std::move(entry));
    }
}

void CompoundDirectory::balance(const Write& write) const
{
    for (const Storage& storage : m_storages) {
        const std::vector<const Entry*> children = inOrder(storage);
        // Each range's middle is the root of the range's tree, so the tree is as deep as its
        // width allows. The entries on its deepest level are red, the others black: every path
        // down passes as many black entries.
        const int deepestLevel = std::bit_width(children.size()) - 1;
        const auto place = [&](const auto& self, std::size_t from, std::size_t to, int level) -> quint32 {
            if (from == to)
                return kNoEntry;
            const std::size_t middle = from + (to - from) / 2;
            const quint32 entry = children[middle]->index;
            const quint32 left = self(self, from, middle, level + 1);
            const quint32 right = self(self, middle + 1, to, level + 1);
            const char colour = level == deepestLevel && level > 0 ? kRed : kBlack;
            write(entryOffset(entry) + kColourAt, siblingLinks(colour, left, right));
            return entry;
        };
        QByteArray root(4, Qt::Uninitialized);
        qToLittleEndian<quint32>(place(place, 0, children.size(), 0), root.data());
        write(entryOffset(storage.entry) + kChildAt, root);
    }
}

} // namespace platform::compoundfile
