#include "server/TextFiles.h"
#include "server/UpdateSpool.h"
#include "tests/support/ErrorAssertions.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using kelvane::UpdateSpool;

namespace {

int modeOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// A sender replays the records by number: a new record never takes a number below one already
// there, or an older record would be sent after a newer one.
TEST(UpdateSpool, NumbersPastTheRecordsOfEarlierRunsAndCountsPastSixteenBits)
{
    QTemporaryDir folder;
    for (const char* name : {"orvik00001.qsu", "orvik00003.qsu"})
        QFile::copy(kelvane::test::dataPath(QStringLiteral("server/listing.xml")), folder.filePath(QLatin1String(name)));
    const QByteArray earlier = contentOf(folder.filePath(QStringLiteral("orvik00003.qsu")));
    UpdateSpool spool(folder.path() + u'/');
    EXPECT_EQ(spool.Spool(QStringLiteral("first \u00E9")), folder.path() + QStringLiteral("/orvik00004.qsu"));
    EXPECT_EQ(spool.Spool(QStringLiteral("second")), folder.path() + QStringLiteral("/orvik00005.qsu"));
    EXPECT_EQ(contentOf(folder.filePath(QStringLiteral("orvik00004.qsu"))), QByteArray("first \xC3\xA9\r\n"));
    EXPECT_EQ(contentOf(folder.filePath(QStringLiteral("orvik00003.qsu"))), earlier);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("orvik00002.qsu"))));

    QString last;
    while (spool.Counter() < 32768)
        last = spool.Spool(QStringLiteral("u"));
    EXPECT_EQ(last, folder.path() + QStringLiteral("/orvik32768.qsu"));
    EXPECT_EQ(spool.PathOf(123456), folder.path() + QStringLiteral("/orvik123456.qsu"));

    // A record numbered as high as numbers go leaves no number above it: the spool says so and
    // writes nothing.
    QTemporaryDir full;
    QFile::copy(kelvane::test::dataPath(QStringLiteral("server/listing.xml")),
                full.filePath(QStringLiteral("orvik9223372036854775807.qsu")));
    UpdateSpool topped(full.path());
    const auto error = kelvane::test::errorOf([&] { topped.Spool(QStringLiteral("x")); });
    EXPECT_EQ(error.Number(), kelvane::err::PathFileAccess);
    EXPECT_TRUE(error.Description().contains(QStringLiteral("9223372036854775807"))) << error.Description().toStdString();
    EXPECT_EQ(QDir(full.path()).count(), 3u); // ".", ".." and the record
}

TEST(UpdateSpool, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothing)
{
    QTemporaryDir folder;
    UpdateSpool spool(folder.filePath(QStringLiteral("missing/spool")));
    EXPECT_EQ(kelvane::test::errorNumberOf([&] { spool.Spool(QStringLiteral("x")); }), kelvane::err::PathFileAccess);
    EXPECT_EQ(spool.Counter(), 0);

    // A full disk: the failure says why, and no file is left of it.
    UpdateSpool full(folder.path());
    {
        const kelvane::test::FileSizeLimit diskFull(0);
        const auto error = kelvane::test::errorOf([&] { full.Spool(QStringLiteral("<request/>")); });
        EXPECT_EQ(error.Number(), kelvane::err::PathFileAccess);
        EXPECT_TRUE(error.Description().contains(QStringLiteral("File too large"))) << error.Description().toStdString();
    }
    EXPECT_FALSE(QFile::exists(full.PathOf(1)));
    EXPECT_EQ(full.Spool(QStringLiteral("<request/>")), full.PathOf(1));

    // The request file is replaced whole.
    const QString request = folder.filePath(QStringLiteral("xmlrpc.txt"));
    kelvane::server::WriteTextFile(request, QStringLiteral("one\r\n"));
    kelvane::server::WriteTextFile(request, QStringLiteral("two\r\n"));
    EXPECT_EQ(contentOf(request), QByteArray("two\r\n\r\n"));
    EXPECT_EQ(kelvane::test::errorNumberOf([&] { kelvane::server::WriteTextFile(folder.filePath(QStringLiteral("no/such.txt")), QStringLiteral("x")); }),
              kelvane::err::PathFileAccess);
}

TEST(UpdateSpool, SpoolFilesAreTheUsersAloneAndNeverLieInAFolderOthersCanOpen)
{
    QTemporaryDir temporary;
    const QString folder = UpdateSpool::FolderIn(temporary.path());
    UpdateSpool spool(folder);
    EXPECT_EQ(modeOf(spool.Spool(QStringLiteral("<key>"))), 0600);
    EXPECT_EQ(modeOf(folder), 0700); // made for the spool

    // A link planted under the next name is passed over, and what it points at stays untouched.
    const QString target = temporary.filePath(QStringLiteral("elsewhere"));
    QFile::link(target, spool.PathOf(2));
    EXPECT_EQ(spool.Spool(QStringLiteral("x")), spool.PathOf(3));
    EXPECT_FALSE(QFile::exists(target));

    // A folder other users may enter, or that is not the user's, is refused, and nothing is
    // written there.
    QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadOther | QFile::ExeOther);
    EXPECT_EQ(kelvane::test::errorNumberOf([&] { spool.Spool(QStringLiteral("x")); }), kelvane::err::PathFileAccess);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (::geteuid() == 0) {
        constexpr uid_t kOtherUser = 65534;
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kOtherUser, gid_t(-1)), 0);
        const auto error = kelvane::test::errorOf([&] { spool.Spool(QStringLiteral("x")); });
        EXPECT_EQ(error.Number(), kelvane::err::PathFileAccess);
        EXPECT_TRUE(error.Description().contains(QStringLiteral("another user"))) << error.Description().toStdString();
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), ::geteuid(), gid_t(-1)), 0);
    }
    EXPECT_FALSE(QFile::exists(spool.PathOf(4)));
    EXPECT_EQ(spool.Counter(), 3);

    // A link planted in the temporary folder under the spool folder's name, to a folder of the
    // user's, is refused with a message, and nothing is written where it leads.
    QTemporaryDir planted;
    const QString linked = UpdateSpool::FolderIn(planted.path());
    const QString usersOwn = temporary.filePath(QStringLiteral("own"));
    ASSERT_TRUE(QDir().mkdir(usersOwn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile::link(usersOwn, linked));
    UpdateSpool throughLink(linked + u'/');
    const auto error = kelvane::test::errorOf([&] { throughLink.Spool(QStringLiteral("x")); });
    EXPECT_EQ(error.Number(), kelvane::err::PathFileAccess);
    EXPECT_TRUE(error.Description().contains(QStringLiteral("symbolic link"))) << error.Description().toStdString();
    EXPECT_TRUE(QDir(usersOwn).isEmpty());
}
