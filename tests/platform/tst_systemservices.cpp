/*
 * Tests the platform services: how the temporary folder is chosen from the environment, the user's
 * and the program's folders, how a command line is split into arguments, and how a detached
 * process is launched. ScopedEnvironment guards change environment variables for a test and put
 * back the earlier values when they go out of scope. Guards are destroyed in the reverse order of
 * their making, so nested guards on the same variable unwind to the value that stood before each
 * one.
 */
#include "platform/CommandLine.h"
#include "platform/ProcessLauncher.h"
#include "platform/RuntimeError.h"
#include "platform/SystemInfo.h"
#include "tests/support/ErrorAssertions.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QDir>
#include <gtest/gtest.h>

namespace {
// Sets (or, for null, clears) an environment variable for the guard's lifetime.
class ScopedEnvironment {
public:
    // The constructor records whether the variable was set, and its old bytes, before it changes
    // anything; a null `value` unsets the variable instead of setting it.
    ScopedEnvironment(const char* name, const char* value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        value ? qputenv(name, value) : qunsetenv(name);
    }
    // A variable that was set gets its old bytes back, even when those bytes were empty; one that
    // was unset is unset again.
    ~ScopedEnvironment() { m_had ? qputenv(m_name, m_old) : qunsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive the guard; every caller here passes a
    // string literal.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};
} // namespace

// Each variable counts only when it names a folder that is there: a missing one would make
// every save and report fail.
TEST(SystemInfo, TempFolderFallsBackFromTmpToTmpdirToSlashTmp)
{
    platform::LinuxSystemInfo system;
    const QByteArray fromTmp = (kelvane::test::scratchFolder() + QStringLiteral("/from-tmp")).toLocal8Bit();
    const QByteArray fromTmpdir = (kelvane::test::scratchFolder() + QStringLiteral("/from-tmpdir")).toLocal8Bit();
    QDir().mkpath(QString::fromLocal8Bit(fromTmp));
    QDir().mkpath(QString::fromLocal8Bit(fromTmpdir));
    // With TMP cleared and TMPDIR naming a folder that exists, TMPDIR is the one chosen.
    ScopedEnvironment tmp("TMP", nullptr);
    ScopedEnvironment tmpdir("TMPDIR", fromTmpdir.constData());
    EXPECT_EQ(system.tempFolder(), QString::fromLocal8Bit(fromTmpdir));
    {
        ScopedEnvironment tmpSet("TMP", fromTmp.constData());
        EXPECT_EQ(system.tempFolder(), QString::fromLocal8Bit(fromTmp));
    }
    {
        // A TMP that names no existing folder is passed over for TMPDIR; once TMPDIR is missing
        // too, only /tmp is left.
        ScopedEnvironment tmpMissing("TMP", "/no/such/folder");
        EXPECT_EQ(system.tempFolder(), QString::fromLocal8Bit(fromTmpdir));
        ScopedEnvironment tmpdirMissing("TMPDIR", "/no/such/folder/either");
        EXPECT_EQ(system.tempFolder(), QStringLiteral("/tmp"));
    }
    // By now the inner scopes have ended and TMP is unset again, so an empty TMPDIR leaves /tmp as
    // the answer.
    ScopedEnvironment tmpdirEmpty("TMPDIR", "");
    EXPECT_EQ(system.tempFolder(), QStringLiteral("/tmp"));
}

TEST(SystemInfo, FoldersOfTheUserAndTheProgram)
{
    platform::LinuxSystemInfo system;
    // The expectation ties the documents folder to a home inside the scratch folder of the test
    // environment.
    EXPECT_EQ(system.documentsFolder(), kelvane::test::scratchFolder() + QStringLiteral("/home/Documents"));
    // The program folder is the one that holds this test's own executable.
    EXPECT_TRUE(QFile::exists(system.programFolder() + QStringLiteral("/tst_systemservices")));
}

TEST(CommandLine, SplitsAtBlanksOutsideQuotes)
{
    using platform::splitCommandLine;
    // Trace: the quoted path keeps its space and loses its quotes, two blanks or a tab separate no
    // more than one blank does, "" gives an empty argument, and the trailing blank adds nothing.
    EXPECT_EQ(splitCommandLine(QStringLiteral("\"C:\\Program Files\\app.exe\" /p  x\t\"\" ")),
              QStringList({"C:\\Program Files\\app.exe", "/p", "x", ""}));
    // Quotes inside a word only switch blanks off, so a"b c"d becomes "ab cd"; a quote that is
    // never closed runs to the end of the line.
    EXPECT_EQ(splitCommandLine(QStringLiteral("a\"b c\"d \"open end")), QStringList({"ab cd", "open end"}));
    // A line of blanks alone gives no arguments at all.
    EXPECT_TRUE(splitCommandLine(QStringLiteral("   ")).isEmpty());
}

TEST(ProcessLauncher, PassesArgumentsUntouchedAndFailsForMissingPrograms)
{
    // The name holds $(x) and single quotes: a shell would expand or split them, so a file with
    // exactly this name shows that the argument reached the program as it was given.
    const QString marker = kelvane::test::scratchFolder() + QStringLiteral("/started $(x) 'y'.txt");
    platform::DetachedProcessLauncher launcher;
    launcher.start(QStringLiteral("/usr/bin/touch"), {marker});
    // The launch is detached, so this waits for the file for up to 3000 × 10 ms, which is 30
    // seconds.
    for (int i = 0; i < 3000 && !QFile::exists(marker); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(marker));
    // Starting a program that does not exist fails at once with FileNotFound, instead of failing
    // silently in the child.
    EXPECT_EQ(kelvane::test::errorNumberOf([&] { launcher.start(QStringLiteral("/no/such/program"), {}); }),
              kelvane::err::FileNotFound);
}
