/*
 * Exercises the basLibrary file routines on real files in a scratch folder: writing and reading in
 * fixed records, the errors for paths that cannot be opened, the refusal of pipes and devices,
 * existence checks, wildcard deletion, and the folders set by TemplatesDirectory. SetUp gives each
 * FileRoutines test its own folder. The write and read helpers handle raw bytes there through
 * QFile, so the routines' output is checked byte by byte, independent of the code under test.
 */
#include "tests/support/ErrorAssertions.h"
#include "model/basLibrary.h"
#include "platform/doubles/FixedSystemInfo.h"
#include "tests/support/PipeWithoutWriter.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace basLibrary;

namespace {

// Each test works in a fresh folder of its own.
class FileRoutines : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named after the running test, so files left by one test never meet
        // another's.
        folder = kelvane::test::scratchFolder() + u'/'
            + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    QString path(const QString& name) const { return folder + u'/' + name; }
    // ASSERT_TRUE needs a void function; a failed open ends only this helper, not the calling
    // test.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString& name) const
    {
        QFile file(path(name));
        // A file that cannot be opened reads as an empty array, so the failure shows up as a size
        // or content mismatch.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString folder;
};

} // namespace

TEST_F(FileRoutines, WholeFilesAreWrittenInBlankPaddedRecordsOverTheOldFile)
{
    // Records are 1024 bytes padded with spaces, and a full record is followed by a whole extra
    // one: 0 characters give 1024 bytes, 1024 characters give 2048.
    WriteWholeFile(QString(), path(QStringLiteral("empty.tmp")));
    EXPECT_EQ(read(QStringLiteral("empty.tmp")), QByteArray(1024, ' '));
    WriteWholeFile(QString(1024, u'a'), path(QStringLiteral("exact.tmp")));
    EXPECT_EQ(read(QStringLiteral("exact.tmp")).size(), 2048);

    // The old 5000-byte file is replaced rather than overwritten in place. Three characters, one
    // byte each, leave 3 bytes plus 1021 spaces, a single record.
    write(QStringLiteral("old.tmp"), QByteArray(5000, 'x'));
    WriteWholeFile(QStringLiteral("é€x"), path(QStringLiteral("old.tmp")));
    EXPECT_EQ(read(QStringLiteral("old.tmp")), QByteArray("\xE9\x80x", 3) + QByteArray(1021, ' '));
}

TEST_F(FileRoutines, WholeFilesAreReadInRecordsFilledToTheEnd)
{
    // Reading fills the last record with zero characters, and a full record is again followed by
    // another: 1024 bytes read back as 2048 characters.
    write(QStringLiteral("k.bin"), QByteArray(1024, 'k'));
    const QString text = ReadWholeFile(path(QStringLiteral("k.bin")));
    EXPECT_EQ(text, QString(1024, u'k') + QString(1024, QChar(0)));

    const QByteArray bytes("\x00\x80\xFF<<END OF FILE>>", 18);
    write(QStringLiteral("bytes.bin"), bytes);
    // Each byte becomes one character, so writing the first 18 characters back gives the same 18
    // bytes.
    const QString read18 = ReadWholeFile(path(QStringLiteral("bytes.bin"))).left(18);
    EXPECT_EQ(read18, QString(QChar(0)) + QChar(0x20AC) + QChar(0xFF) + QStringLiteral("<<END OF FILE>>"));
    WriteWholeFile(read18, path(QStringLiteral("copy.bin"))); // byte for byte back
    EXPECT_EQ(read(QStringLiteral("copy.bin")).left(18), bytes);
}

TEST_F(FileRoutines, PathsThatCannotBeOpenedRaiseErrorsAndCreateNothing)
{
    // A failed read must not create the file it looked for.
    EXPECT_EQ(kelvane::test::errorNumberOf([&] { ReadWholeFile(path(QStringLiteral("missing.tmp"))); }), kelvane::err::FileNotFound);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing.tmp"))));
    EXPECT_EQ(kelvane::test::errorNumberOf([&] { ReadWholeFile(path(QStringLiteral("no/such/f.tmp"))); }), kelvane::err::PathNotFound);
    // Writing into a missing folder fails as reading from one does; writing to the folder itself
    // is refused with PathFileAccess.
    EXPECT_EQ(kelvane::test::errorNumberOf([&] { WriteWholeFile({}, path(QStringLiteral("no/such/f.tmp"))); }), kelvane::err::PathNotFound);
    EXPECT_EQ(kelvane::test::errorNumberOf([&] { WriteWholeFile({}, folder); }), kelvane::err::PathFileAccess);
}

TEST_F(FileRoutines, WholeFilesAreReadOnlyFromRegularFilesWithoutWaiting)
{
    // A pipe nobody writes to would hold the program for ever, /dev/zero would fill memory.
    const kelvane::test::PipeWithoutWriter pipe(path(QStringLiteral("pipe.txt")));
    ASSERT_TRUE(pipe.made());
    const QString zeros = path(QStringLiteral("zeros.txt"));
    // The link ends in a character device, so the refusal must come from what the path leads to,
    // not from its name.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zeros));
    for (const QString& name : {pipe.path(), zeros})
        EXPECT_EQ(kelvane::test::errorNumberOf([&] { ReadWholeFile(name); }), kelvane::err::PathFileAccess) << name.toStdString();
    EXPECT_FALSE(pipe.readerWasStuck());
}

TEST_F(FileRoutines, FileExistsOnlyForReadableRegularFilesInEitherPathForm)
{
    QDir(folder).mkpath(QStringLiteral("sub"));
    write(QStringLiteral("sub/there.txt"), "x");
    EXPECT_TRUE(FileExists(path(QStringLiteral("sub/there.txt"))));
    // Backslashes are accepted as separators as well as slashes.
    EXPECT_TRUE(FileExists(folder + QStringLiteral("\\sub\\there.txt")));
    EXPECT_FALSE(FileExists(path(QStringLiteral("absent.txt"))));
    // A folder is not a file, and neither is the empty path.
    EXPECT_FALSE(FileExists(folder));
    EXPECT_FALSE(FileExists(QString()));
}

TEST_F(FileRoutines, DeleteFileInTakesWildcardsAndIgnoresErrors)
{
    for (const char* name : {"a.qsu", "b.qsu", "c.txt", "d.qsux", "[x].qsu"})
        write(QString::fromLatin1(name), "x");
    // The pattern must match the whole name: *.qsu takes [x].qsu too but leaves d.qsux.
    DeleteFileIn(folder, QStringLiteral("*.qsu"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"c.txt", "d.qsux"}));
    DeleteFileIn(folder, QStringLiteral("c.txt"));
    // Deleting a file already gone, or in a missing folder, raises nothing.
    DeleteFileIn(folder, QStringLiteral("c.txt")); // already gone
    DeleteFileIn(folder + QStringLiteral("/missing"), QStringLiteral("*"));
    // Each ? stands for exactly one character, so ?.qsu? takes d.qsux.
    DeleteFileIn(folder, QStringLiteral("?.qsu?"));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST(CommonFolders, TemplatesDirectorySetsDocumentsAndTempFolders)
{
    // ScopedService puts a FixedSystemInfo in place of the system service for this scope, so the
    // folders come from the fields set below.
    platform::ScopedService<platform::SystemInfo, platform::doubles::FixedSystemInfo> system;
    system->temp = QStringLiteral("/var/tmp/kelvane");
    // The user name holds a NUL; GetWindowsUserName keeps only what comes before it.
    system->user = QStringLiteral("tester") + QChar(u'\0') + QStringLiteral("rest");
    TemplatesDirectory();
    EXPECT_EQ(DocumentsFolder, system->documents);
    EXPECT_EQ(TempFolder, QStringLiteral("/var/tmp/kelvane"));
    // SpecialFolderPath gives an empty string for this folder with the double in place.
    EXPECT_EQ(SpecialFolderPath(0x1A), QString());
    EXPECT_EQ(GetWindowsUserName(), QStringLiteral("tester"));
    // DocumentsFolder and TempFolder are globals, cleared so later tests start without them.
    DocumentsFolder.clear();
    TempFolder.clear();
}
