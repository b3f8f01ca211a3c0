/*
 * Checks the compound-file storage: files written through GsfStructuredStorage or
 * compoundfile::write are read back by the code under test and, when python3 with olefile is
 * found, by that independent reader. The independent reader lists the streams and reports each
 * storage's sibling tree. Helpers write a two-network knowledge base, turn the opening and reading
 * of damaged bytes into an error number, and check a tree's order, colours and depth. Other tests
 * feed in truncated, bit-flipped and hand-built directories, and count how much of a file a read
 * looks at.
 */
#include "platform/CompoundDirectory.h"
#include "platform/CompoundFile.h"
#include "platform/GsfStructuredStorage.h"
#include "tests/platform/StorageTestHelpers.h"
#include "tests/support/CraftedCompoundFile.h"
#include "tests/support/IndependentOleReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <bit>
#include <cstring>
#include <optional>
#include <random>

using namespace kelvane::test;
using platform::StorageEntry;
using platform::StorageMode;
namespace compoundfile = platform::compoundfile;

namespace {

// The entry is a storage exactly when children are given, so an empty child list makes a stream.
// isStorage is set before the children are moved out of the argument.
StorageEntry entry(const QString& name, const QByteArray& bytes, std::vector<StorageEntry> children = {})
{
    StorageEntry e;
    e.name = name;
    e.bytes = bytes;
    e.isStorage = !children.empty();
    e.children = std::move(children);
    return e;
}

// The streams of a knowledge base with two networks, as the diagram control writes them.
QList<std::pair<QString, QString>> knowledgeBaseStreams()
{
    // The network name holds the euro sign, which is outside Latin-1, so a stream's stored bytes
    // are not one per character.
    const QString network = QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<!DOCTYPE kelvanedocument>\n\n"
                                           "<kelvanedocument>\n\n<network name=\"Caf\u00e9 \u20ac\">%1</network>\n"
                                           "</kelvanedocument>\r\n");
    const QString guid1 = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    // Picture and Background get the same text, which the shared-chain check below relies on:
    // reading one through the other's sectors would not change the text, so only a refusal shows
    // the damage.
    return {{QStringLiteral("Picture"), QStringLiteral("<<END OF FILE>>")},
            {QStringLiteral("Background"), QStringLiteral("<<END OF FILE>>")},
            {QStringLiteral("GUID"), guid1},
            {QStringLiteral("Networks"), QStringLiteral("2")},
            {QStringLiteral("GUID1"), guid1},
            {QStringLiteral("GUID2"), QStringLiteral("{66666666-7777-8888-9999-000000000000}")},
            {QStringLiteral("1"), network.arg(QString(6000, u'x'))}, // beyond the small-block limit
            {QStringLiteral("2"), network.arg(QStringLiteral("lower level"))}};
}

QByteArray writeKnowledgeBase(const QString& path)
{
    // The storage is committed before the bytes are taken, so they hold the whole written file.
    const auto root = platform::GsfStructuredStorage().OpenStorage(path, StorageMode::ReadWrite);
    for (const auto& [name, text] : knowledgeBaseStreams())
        storeText(*root, name, text);
    root->Commit();
    return fileBytes(path);
}

// Opens the bytes as a compound file and reads every stream: the error number when that
// fails, 0 when it works. Anything but the error type escapes and fails the test.
int openAndReadEverything(const QByteArray& bytes)
{
    // -1 means the bytes could not be written, and no reading was attempted.
    const QString path = testFile(QStringLiteral("damaged.qkb"));
    if (!writeFile(path, bytes))
        return -1;
    return errorNumberOf([&] {
        // Opening alone may succeed on damaged bytes, so every stream is read as well, to reach
        // damage that lies past the directory.
        const auto root = platform::GsfStructuredStorage().OpenStorage(path, StorageMode::Read);
        for (const QString& name : root->StreamNames())
            readText(*root, name);
    });
}

// The directory of the file as the independent reader sees it: for every entry its name, type,
// left and right siblings, child and colour (0 red, 1 black); null for unused entries.
QJsonArray directoryOf(const QString& python, const QString& path)
{
    const char* script = R"(
import json, sys, olefile
with olefile.OleFileIO(sys.argv[1]) as ole:
    print(json.dumps([[e.name, e.entry_type, e.sid_left, e.sid_right, e.sid_child, e.color] if e else None
                      for e in ole.direntries]))
)";
    QProcess reader;
    // The script is passed with -c, and the file becomes its first argument. The reader prints a
    // single JSON array on standard output.
    reader.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // A reader that runs over a minute or exits with an error gives an empty array, and callers
    // treat that as an unreadable file.
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
}

// The format's order of names: the shorter first, names of one length by their letters in upper case.
bool precedes(const QString& a, const QString& b)
{
    // For example, "Sub" precedes "Ansi" because 3 is less than 4. "mé5" and "MÉ5" compare equal,
    // so neither precedes the other, and the order check below reports such a pair.
    return a.size() != b.size() ? a.size() < b.size() : a.toUpper() < b.toUpper();
}

// A storage's sibling tree as the independent reader sees it, walked in order.
struct SiblingTree {
    // Held as a positive qint64 so it matches the link numbers the reader writes into JSON.
    // toInteger also falls back to it when a field is missing.
    static constexpr qint64 kNone = 0xFFFFFFFF; // the reader's "no entry"
    explicit SiblingTree(const QJsonArray& entries) : directory(entries) {}

    // A reference, so the array passed in must outlive the tree.
    const QJsonArray& directory;
    QStringList inOrder;
    int deepest = 0;
    QString fault;

    // The number of black entries on every path down from `entry`; a fault when they differ.
    int blackHeight(qint64 entry, int depth, bool belowRed)
    {
        // An empty link counts as height 0, and once a fault is found the walk stops going down.
        if (entry == kNone || !fault.isEmpty())
            return 0;
        // More levels than there are entries can only come from a link that leads back up, so the
        // walk stops instead of recursing forever.
        if (depth > directory.size()) {
            fault = QStringLiteral("a loop");
            return 0;
        }
        const QJsonArray fields = directory.at(entry).toArray();
        const bool red = fields.at(5).toInt() == 0;
        // Depth 1 is the entry named by the storage's child field, which is the tree's root and
        // must be black.
        if (red && (belowRed || depth == 1))
            fault = QStringLiteral("a red entry at the root or below a red one");
        deepest = std::max(deepest, depth);
        // The left subtree is walked first, then this entry's name is added, then the right
        // subtree is walked inside the comparison. This makes inOrder list the names in tree
        // order.
        const int left = blackHeight(fields.at(2).toInteger(kNone), depth + 1, red);
        inOrder << fields.at(0).toString();
        if (left != blackHeight(fields.at(3).toInteger(kNone), depth + 1, red) && fault.isEmpty())
            fault = QStringLiteral("paths of different black heights");
        // For example, a black entry over two red leaves gets 0 from each side and returns 1.
        return left + (red ? 0 : 1);
    }
};

// What is wrong with the sibling tree below `storage`: not ordered, not balanced, or not a
// red-black tree; empty when nothing is.
QString siblingTreeFault(const QJsonArray& directory, int storage)
{
    SiblingTree tree(directory);
    // Field 4 of the storage is its child, the root of its sibling tree. A storage with no
    // children gives kNone, which yields no names and no fault.
    tree.blackHeight(directory.at(storage).toArray().at(4).toInteger(SiblingTree::kNone), 1, false);
    // The loop stops at the first fault, so only one message comes back.
    for (qsizetype i = 1; i < tree.inOrder.size() && tree.fault.isEmpty(); ++i) {
        if (!precedes(tree.inOrder[i - 1], tree.inOrder[i]))
            tree.fault = QStringLiteral("\"%1\" before \"%2\"").arg(tree.inOrder[i - 1], tree.inOrder[i]);
    }
    // The depth limit is the bit width of the entry count: 300 names give 9, so a tree that
    // reaches a tenth level fails. This is tighter than the red-black rules alone demand.
    if (tree.fault.isEmpty() && tree.deepest > int(std::bit_width(unsigned(tree.inOrder.size()))))
        tree.fault = QStringLiteral("%1 entries %2 deep").arg(tree.inOrder.size()).arg(tree.deepest);
    return tree.fault;
}

} // namespace

TEST(CompoundFile, IndependentReaderListsTheStreamsAndReadsTheirText)
{
    // Without an interpreter that has olefile, the test is skipped rather than failed.
    const auto python = kelvane::test::pythonWithOlefile();
    if (!python)
        GTEST_SKIP() << "python3 with the olefile module is not installed: the independent check is skipped";
    const QString path = testFile(QStringLiteral("kb.qkb"));
    writeKnowledgeBase(path);

    // Stream contents travel as hex, so any bytes pass through JSON unchanged. Each name is
    // listdir's path, joined with '/'.
    const char* script = R"(
import json, sys, olefile
assert olefile.isOleFile(sys.argv[1])
with olefile.OleFileIO(sys.argv[1]) as ole:
    print(json.dumps({'/'.join(e): ole.openstream(e).read().hex() for e in ole.listdir()}))
)";
    QProcess reader;
    reader.start(*python, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    ASSERT_TRUE(reader.waitForFinished(60000)) << "the independent reader did not finish";
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().constData();

    const QJsonObject streams = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    // Checks every stream and nothing more: the count of streams, and each name's bytes, which
    // must be the UTF-8 of its text.
    EXPECT_EQ(streams.size(), knowledgeBaseStreams().size());
    for (const auto& [name, text] : knowledgeBaseStreams())
        EXPECT_EQ(QByteArray::fromHex(streams.value(name).toString().toLatin1()), text.toUtf8()) << qPrintable(name);
}

TEST(CompoundFile, FilesMadeElsewhereAreReadAndWhatWeDoNotTouchIsKept)
{
    // The class ids of the root and of Sub must survive a read-write open and a commit.
    StorageEntry root = StorageEntry::emptyRoot();
    root.classId = QByteArray("0123456789abcdef");
    root.children.push_back(entry(QStringLiteral("Ansi"), QByteArray("caf\xe9 \x80")));
    // Ten bytes with zeros inside them, so the length is passed explicitly; built from the pointer
    // alone, the array would stop at the first zero.
    root.children.push_back(entry(QStringLiteral("Wide"), QByteArray("\x06\0\0\0\0\0h\0i\0", 10)));
    root.children.push_back(entry(QStringLiteral("Sub"), {}, {entry(QStringLiteral("Inner"), "\x01\xff")}));
    root.children.back().classId = QByteArray("fedcba9876543210");
    const QString path = testFile(QStringLiteral("elsewhere.qkb"));
    // compoundfile::write builds the file in memory, so GsfStructuredStorage reads a file it did
    // not write itself.
    ASSERT_TRUE(writeFile(path, compoundfile::write(root)));
    {
        const auto storage = platform::GsfStructuredStorage().OpenStorage(path, StorageMode::ReadWrite);
        QStringList names = storage->StreamNames();
        names.sort();
        EXPECT_EQ(names, QStringList({"Ansi", "Wide"})) << "storages are not streams";
        EXPECT_EQ(readText(*storage, QStringLiteral("Ansi")), QStringLiteral("caf\u00e9 \u20ac")) << "Windows-1252";
        EXPECT_EQ(readText(*storage, QStringLiteral("Wide")), QString::fromLatin1("\x06\0\0\0\0\0h\0i\0", 10))
            << "wide text comes back one byte per character";
        // Adding a stream and committing rewrites the file. The checks below read the file with
        // compoundfile::read to see what else survived.
        storeText(*storage, QStringLiteral("New"), QStringLiteral("added"));
        storage->Commit();
    }
    const StorageEntry saved = compoundfile::read(fileBytes(path));
    EXPECT_EQ(saved.classId, root.classId);
    // The Ansi bytes come back exactly as written, not re-encoded from the text that readText
    // returned.
    EXPECT_EQ(saved.findChild(QStringLiteral("Ansi"))->bytes, QByteArray("caf\xe9 \x80")) << "untouched bytes stay";
    EXPECT_EQ(saved.findChild(QStringLiteral("New"))->bytes, QByteArray("added"));
    const StorageEntry* sub = saved.findChild(QStringLiteral("Sub"));
    ASSERT_TRUE(sub && sub->isStorage && sub->findChild(QStringLiteral("Inner")));
    EXPECT_EQ(sub->classId, QByteArray("fedcba9876543210"));
    EXPECT_EQ(sub->findChild(QStringLiteral("Inner"))->bytes, QByteArray("\x01\xff"));
}

TEST(CompoundFile, TruncatedOrDamagedFilesFailCleanly)
{
    // The intact file must read without error before its damaged copies mean anything.
    const QByteArray whole = writeKnowledgeBase(testFile(QStringLiteral("kb.qkb")));
    ASSERT_EQ(openAndReadEverything(whole), 0);
    // Cuts the file every 61 bytes. A cut that misses what the reader needs may still read, so 0
    // is accepted, but any other error number, or an exception, fails.
    for (qsizetype length = 1; length < whole.size(); length += 61) {
        const int number = openAndReadEverything(whole.left(length));
        EXPECT_TRUE(number == 0 || number == kelvane::err::InvalidFileFormat) << "length " << length << ": " << number;
    }
    // 511 bytes is one short of the 512-byte header.
    EXPECT_EQ(openAndReadEverything(whole.left(511)), kelvane::err::InvalidFileFormat) << "a cut header";
    EXPECT_EQ(openAndReadEverything(whole.left(whole.size() / 2)), kelvane::err::InvalidFileFormat);

    // A fixed seed keeps the damaged copies the same from run to run.
    std::mt19937 random(20240611u);
    for (int round = 0; round < 400; ++round) {
        QByteArray damaged = whole;
        // Every other round hits the header and the first sector, where damage matters most.
        const qsizetype span = round % 2 ? damaged.size() : 1024;
        // Makes one to four flips, each of a single bit in a byte drawn from below span.
        for (int flips = 1 + random() % 4; flips > 0; --flips)
            damaged[random() % span] ^= static_cast<char>(1u << (random() % 8));
        const int number = openAndReadEverything(damaged);
        EXPECT_TRUE(number == 0 || number == kelvane::err::InvalidFileFormat) << "round " << round << ": " << number;
    }

    // Two streams whose chains share their sectors: refused, rather than read as each other.
    QByteArray shared = whole;
    // The header field at 0x30 is the directory's first sector. With 512-byte sectors after a
    // 512-byte header, sector 3 starts at (3 + 1) × 512 = 2048.
    const qsizetype directory = (qFromLittleEndian<quint32>(whole.constData() + 0x30) + 1) * 512;
    // Scans the 128-byte directory entries for one whose UTF-16 name matches and whose length
    // field at 0x40 counts the name and its terminating zero in bytes: 16 for Picture.
    const auto entryNamed = [&](const QString& name) {
        for (qsizetype at = directory; at + 128 <= whole.size(); at += 128) {
            if (QString(reinterpret_cast<const QChar*>(whole.constData() + at), name.size()) == name
                && qFromLittleEndian<quint16>(whole.constData() + at + 0x40) == 2 * (name.size() + 1))
                return at;
        }
        return qsizetype(-1);
    };
    const qsizetype picture = entryNamed(QStringLiteral("Picture")), background = entryNamed(QStringLiteral("Background"));
    ASSERT_TRUE(picture > 0 && background > 0);
    // Offset 0x74 of an entry holds its starting sector, so Background now starts where Picture
    // does.
    std::memcpy(shared.data() + background + 0x74, whole.constData() + picture + 0x74, 4);
    EXPECT_EQ(openAndReadEverything(shared), kelvane::err::InvalidFileFormat);

    // Entries beside the root entry, which no storage holds: refused.
    QByteArray siblings = whole;
    // Offset 0x48 of the root entry is its right sibling, and setting it to 1 places entry 1
    // beside the root.
    qToLittleEndian<quint32>(1, siblings.data() + directory + 0x48);
    EXPECT_EQ(openAndReadEverything(siblings), kelvane::err::InvalidFileFormat);

    // Random bytes from the same generator, with no valid header at all.
    QByteArray garbage(3000, Qt::Uninitialized);
    for (char& byte : garbage)
        byte = static_cast<char>(random());
    EXPECT_EQ(openAndReadEverything(garbage), kelvane::err::InvalidFileFormat);
}

TEST(CompoundFile, EveryStorageIsWrittenAsABalancedTreeInTheFormatsOrderAndReadsBack)
{
    const auto python = kelvane::test::pythonWithOlefile();
    if (!python)
        GTEST_SKIP() << "python3 with the olefile module is not installed: the independent check is skipped";
    // Names of every length, in mixed case, given in no order.
    std::vector<StorageEntry> inner;
    StorageEntry root = StorageEntry::emptyRoot();
    for (int i = 0; i < 300; ++i) {
        // Multiplying and taking the remainder puts the numbers out of order, with one to three
        // digits. Every third name is upper case with an x, for example "mé919" for i = 1 and
        // "MÉx757" for i = 3.
        const QString name = (i % 3 ? QStringLiteral("m\u00e9") : QStringLiteral("M\u00c9x")) + QString::number(i * 7919 % 1000);
        root.children.push_back(entry(name, QByteArray::number(i)));
        // Sub holds the same names with an S in front, so a nested storage's tree is checked too.
        inner.push_back(entry(u'S' + name, QByteArray::number(i)));
    }
    root.children.push_back(entry(QStringLiteral("Sub"), {}, inner));

    const QString inMemory = testFile(QStringLiteral("memory.qkb"));
    ASSERT_TRUE(writeFile(inMemory, compoundfile::write(root)));
    // The on-disk file gets only the streams, so it has no Sub.
    const QString onDisk = testFile(QStringLiteral("disk.qkb"));
    {
        const auto storage = platform::GsfStructuredStorage().OpenStorage(onDisk, StorageMode::ReadWrite);
        for (const StorageEntry& child : root.children) {
            if (!child.isStorage)
                storeText(*storage, child.name, QString::fromLatin1(child.bytes));
        }
        storage->Commit();
    }
    for (const QString& path : {inMemory, onDisk}) {
        const QJsonArray directory = directoryOf(*python, path);
        ASSERT_FALSE(directory.isEmpty()) << "the independent reader cannot read " << qPrintable(path);
        int storages = 0;
        for (int i = 0; i < directory.size(); ++i) {
            // Types 1 and 5 are a storage and the root storage in the reader's numbering, and only
            // these own sibling trees.
            const int type = directory.at(i).toArray().at(1).toInt();
            if (type != 1 && type != 5)
                continue;
            ++storages;
            const QString fault = siblingTreeFault(directory, i);
            EXPECT_TRUE(fault.isEmpty()) << qPrintable(path) << " storage " << i << ": " << qPrintable(fault);
        }
        // The in-memory file holds the root and Sub, while the file written through
        // GsfStructuredStorage holds only the root.
        EXPECT_EQ(storages, path == inMemory ? 2 : 1);

        const StorageEntry read = compoundfile::read(fileBytes(path));
        ASSERT_EQ(read.children.size(), path == inMemory ? 301u : 300u);
        for (const StorageEntry& child : root.children) {
            const StorageEntry* found = read.findChild(child.name);
            // A missing child is allowed only for Sub, which the on-disk file never got.
            ASSERT_TRUE(found || child.isStorage) << qPrintable(child.name);
            if (found) {
                EXPECT_EQ(found->children.size(), child.children.size());
            }
        }
    }
}

TEST(CompoundFile, DirectoriesThatLoopShareEntriesNestDeeplyOrHoldTooManyAreRefused)
{
    namespace crafted = kelvane::test::crafted;
    // A storage's entries in one long chain, as earlier versions wrote them, still open.
    const QByteArray chain = crafted::compoundFile(crafted::chainedStreams(3000));
    const QString path = testFile(QStringLiteral("chain.qkb"));
    ASSERT_TRUE(writeFile(path, chain));
    // 3000 streams linked one after another, rather than as a balanced tree, must still open and
    // list every stream.
    EXPECT_EQ(platform::GsfStructuredStorage().OpenStorage(path, StorageMode::Read)->StreamNames().size(), 3000);

    // More entries than a file may hold, chained deeper than the reader's stack reaches.
    EXPECT_EQ(openAndReadEverything(crafted::compoundFile(crafted::chainedStreams(100000))),
              kelvane::err::InvalidFileFormat);

    std::vector<crafted::Entry> loop = crafted::chainedStreams(3);
    // Entry 3's right link goes back to entry 2, so following the links comes round again.
    loop[3].right = 2;
    EXPECT_EQ(openAndReadEverything(crafted::compoundFile(loop)), kelvane::err::InvalidFileFormat) << "a loop";

    std::vector<crafted::Entry> shared = crafted::chainedStreams(2);
    // Entry 2 becomes a storage whose child is entry 1, so entry 1 is reached both as a sibling
    // and as a child.
    shared[2] = {QStringLiteral("Sub"), crafted::kStorage, crafted::kNoEntry, crafted::kNoEntry, 1};
    EXPECT_EQ(openAndReadEverything(crafted::compoundFile(shared)), kelvane::err::InvalidFileFormat)
        << "an entry that is both a sibling and a child";

    std::vector<crafted::Entry> nested = crafted::chainedStreams(0);
    nested[0].child = 1;
    // Each storage L1 to L70 names the next one as its only child, and the last names none.
    for (quint32 level = 1; level <= 70; ++level)
        nested.push_back({QStringLiteral("L%1").arg(level), crafted::kStorage, crafted::kNoEntry, crafted::kNoEntry,
                          level < 70 ? level + 1 : crafted::kNoEntry});
    EXPECT_EQ(openAndReadEverything(crafted::compoundFile(nested)), kelvane::err::InvalidFileFormat) << "nested";

    std::vector<crafted::Entry> outside = crafted::chainedStreams(2);
    // Entry 1's left link names entry 40, which lies past the entries written.
    outside[1].left = 40;
    EXPECT_EQ(openAndReadEverything(crafted::compoundFile(outside)), kelvane::err::InvalidFileFormat)
        << "a link beyond the directory";
}

TEST(CompoundFile, ChildrenAreFoundByNameWithoutLookingThroughTheOthers)
{
    StorageEntry storage = StorageEntry::emptyRoot();
    // Twenty thousand names, followed by one that differs from Module7 only in case.
    constexpr int kCount = 20000;
    for (int i = 0; i < kCount; ++i)
        storage.children.push_back(entry(QStringLiteral("Module%1").arg(i), QByteArray::number(i)));
    storage.children.push_back(entry(QStringLiteral("MODULE7"), "a second of that name"));
    const StorageEntry& stored = storage;
    for (int i = 0; i < kCount; i += 7) {
        // Lookup ignores case, so mOdUlE14 finds Module14.
        const StorageEntry* found = stored.findChild(QStringLiteral("mOdUlE%1").arg(i));
        ASSERT_TRUE(found) << i;
        EXPECT_EQ(found->bytes, QByteArray::number(i));
    }
    EXPECT_FALSE(stored.findChild(QStringLiteral("Module%1").arg(kCount)));
    EXPECT_EQ(stored.findChild(QStringLiteral("module7"))->bytes, "7") << "the first of a name is found";
    // The loop makes 2858 lookups, 20000 / 7 rounded up. With the miss and the module7 lookup that
    // comes to 2860 = 20000 / 7 + 3, so each lookup may look at only one entry.
    EXPECT_LE(stored.children.entriesVisited(), kCount / 7 + 3) << "one entry looked at for each name found";

    // startsWith and endsWith compare with case by default, so MODULE7 stays while Module7,
    // Module17 and every other Module name ending in 7 go.
    storage.children.eraseIf([](const StorageEntry& child) { return child.name.startsWith(u"Module") && child.name.endsWith(u'7'); });
    EXPECT_EQ(storage.findChild(QStringLiteral("module7"))->bytes, "a second of that name")
        << "what is taken out is no longer found";
    // Module8 came after erased entries and must still be found once they are gone.
    EXPECT_EQ(storage.findChild(QStringLiteral("Module8"))->bytes, "8");
}

// Reading a file looks at each of its parts once, whatever the shape of its storages' trees:
// the most entries a file holds, chained one after the other as earlier versions wrote them,
// and a storage of many streams with their content, large and small.
TEST(CompoundFile, EveryPartOfTheFileIsReadOnceWhateverTheShapeOfItsTrees)
{
    namespace crafted = kelvane::test::crafted;
    StorageEntry written = StorageEntry::emptyRoot();
    // Every tenth stream is over 5000 bytes and the rest are 100 to 3099 bytes, so streams both
    // above and below the 4096-byte small-block limit are read.
    for (int i = 0; i < 3000; ++i)
        written.children.push_back(entry(QStringLiteral("S%1").arg(i), QByteArray(i % 10 ? 100 + i : 5000 + i, char('a' + i % 26))));
    // The crafted file holds the most streams allowed beside its root, linked in a chain.
    const QByteArray files[] = {crafted::compoundFile(crafted::chainedStreams(compoundfile::CompoundDirectory::kMaxEntries - 1)),
                                compoundfile::write(written)};
    for (const QByteArray& file : files) {
        qint64 read = 0;
        // The directory reads through this callback, which adds up the bytes it hands back. mid
        // stops at the end of the file, so only bytes actually returned are counted.
        const compoundfile::FileAccess counted {file.size(), [&](qint64 offset, qint64 length) {
                                                    const QByteArray part = file.mid(offset, length);
                                                    read += part.size();
                                                    return part;
                                                }};
        const StorageEntry root = compoundfile::CompoundDirectory(counted).entries();
        // Allows an eighth of slack over one pass: a 1,048,576-byte file may be read up to
        // 1,179,648 bytes in all.
        EXPECT_LE(read, file.size() + file.size() / 8);
        // Compared by address to tell the crafted file from the written one.
        if (&file == &files[0]) {
            EXPECT_EQ(root.children.size(), compoundfile::CompoundDirectory::kMaxEntries - 1);
        } else {
            ASSERT_EQ(root.children.size(), written.children.size());
            for (const StorageEntry& stream : written.children)
                EXPECT_EQ(root.findChild(stream.name)->bytes, stream.bytes) << qPrintable(stream.name);
        }
    }
}
