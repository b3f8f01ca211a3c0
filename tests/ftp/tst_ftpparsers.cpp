// The FTP control's readers and counters without sockets: how received bytes become reply
// lines and listing lines, which command each reply answers, what a reply says, the upload's
// position past 4 GiB, and the names' encoding.
#include "ftp/DownloadTarget.h"
#include "ftp/FtpReplies.h"
#include "ftp/LineAssembler.h"
#include "ftp/NameEncoding.h"
#include "ftp/PendingReplies.h"
#include "ftp/ReceiveBuffer.h"
#include "ftp/UploadSource.h"
#include "tests/support/QStringPrinter.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kelvane::ftp;

namespace {

// Feeds each read into the buffer as a socket read would, then drains every piece that read
// finished; a piece still open at the end of a read waits in the buffer and comes out after a
// later read closes it.
QList<QByteArray> piecesOf(ReceiveBuffer& buffer, const QList<QByteArray>& reads)
{
    QList<QByteArray> pieces;
    for (const QByteArray& bytes : reads) {
        int space = 0;
        // freeSpace hands back where the next bytes go and reports the room through space; commit
        // then counts that many bytes as received.
        char* into = buffer.freeSpace(space);
        memcpy(into, bytes.constData(), static_cast<size_t>(bytes.size()));
        buffer.commit(static_cast<int>(bytes.size()));
        QByteArrayView piece;
        // takePiece keeps returning true until no finished piece is left.
        while (buffer.takePiece(piece))
            pieces << piece.toByteArray();
    }
    return pieces;
}

} // namespace

TEST(FtpReceiveBuffer, LineEndsPairInDelimiterOrderAlsoAcrossReads)
{
    ReceiveBuffer buffer;
    // With true, either byte alone also ends a line, but "\r" then "\n" is one end even when split
    // across reads: "220 ready\r" plus "\n..." gives one piece and no extra empty one, while
    // "\n\r" is two ends, hence the empty piece before "cd".
    buffer.setDelimiter("\r\n", true);
    EXPECT_EQ(piecesOf(buffer, {"220 ready\r", "\n331 next\n\rc", "d\r\n"}),
              (QList<QByteArray> {"220 ready", "331 next", "", "cd"}));

    ReceiveBuffer exact;
    // With false only the exact pair ends a line: "b\nc" keeps its lone "\n", and the "\r" at the
    // end of the first read meets its "\n" in the second.
    exact.setDelimiter("\r\n", false);
    EXPECT_EQ(piecesOf(exact, {"a\r\nb\nc\r", "\nrest"}), (QList<QByteArray> {"a", "b\nc"}));
    QByteArrayView rest;
    // takeRest hands over what follows the last line end, here the unended "rest".
    ASSERT_TRUE(exact.takeRest(rest));
    EXPECT_EQ(rest, QByteArrayView("rest"));
}

TEST(FtpReceiveBuffer, AFullBufferWithoutALineEndIsHandedOverUnfinished)
{
    // A buffer of 8 bytes filled with no line end can take no more, so takeNext gives the bytes up
    // with complete set to false instead of waiting for an end.
    ReceiveBuffer buffer(8);
    buffer.setDelimiter("\r\n", false);
    int space = 0;
    memcpy(buffer.freeSpace(space), "12345678", 8);
    buffer.commit(8);
    QByteArrayView piece;
    bool complete = true;
    ASSERT_TRUE(buffer.takeNext(piece, complete));
    EXPECT_FALSE(complete);
    EXPECT_EQ(piece, QByteArrayView("12345678"));
    // Once handed over, the bytes are gone and nothing more comes.
    EXPECT_FALSE(buffer.takeNext(piece, complete));
}

TEST(FtpLineAssembler, KeepsTheStartOfLongLinesAndRefusesLinesPastTheLimit)
{
    // Keeps the first 4 bytes of each line and refuses lines longer than 10: "220 " plus "ready"
    // is 9 bytes and is accepted, but line() holds only "220 ".
    LineAssembler lines(4, 10);
    EXPECT_EQ(lines.add("220 ", false), LineAssembler::Result::Partial);
    EXPECT_EQ(lines.add("ready", true), LineAssembler::Result::Line);
    EXPECT_EQ(lines.line(), QByteArray("220 "));
    EXPECT_EQ(lines.add("ok", true), LineAssembler::Result::Line);
    EXPECT_EQ(lines.line(), QByteArray("ok"));
    EXPECT_EQ(lines.add("0123456", false), LineAssembler::Result::Partial);
    // 7 plus 4 bytes is 11, past the limit of 10.
    EXPECT_EQ(lines.add("7890", false), LineAssembler::Result::TooLong);
    // Refused until cleared: the rest of that line is no line.
    EXPECT_EQ(lines.add("x", true), LineAssembler::Result::TooLong);
    lines.clear();
    // Exactly 10 bytes is still a line, so the limit is inclusive.
    EXPECT_EQ(lines.add("0123456789", true), LineAssembler::Result::Line);

    LineAssembler listing = LineAssembler::forListings();
    // A listing line of exactly MaxListingLine bytes is accepted and kept whole.
    EXPECT_EQ(listing.add(QByteArray(LineAssembler::MaxListingLine, 'x'), true), LineAssembler::Result::Line);
    EXPECT_EQ(listing.line().size(), LineAssembler::MaxListingLine);
    EXPECT_EQ(listing.add("last line", false), LineAssembler::Result::Partial);
    QByteArray unfinished;
    // takeUnfinished gives a last line that had no end once, then reports nothing.
    ASSERT_TRUE(listing.takeUnfinished(unfinished));
    EXPECT_EQ(unfinished, QByteArray("last line"));
    EXPECT_FALSE(listing.takeUnfinished(unfinished));
}

TEST(FtpReplies, ReplyLinesAreReadAsRfc959Says)
{
    using Line = ReplyReader::Line;
    ReplyReader reader;
    // "220-" opens a reply of several lines; every line belongs to it until one starts with "220
    // ".
    EXPECT_EQ(reader.add("220-Welcome"), Line::Continues);
    EXPECT_EQ(reader.add("Anything at all"), Line::Continues);
    EXPECT_EQ(reader.add("220-still the same reply"), Line::Continues);
    EXPECT_EQ(reader.add("220 Ready"), Line::Positive);
    // The first digit gives the kind: 1 preliminary, 2 and 3 positive, 4 and 5 negative.
    EXPECT_EQ(reader.add("150 Opening"), Line::Preliminary);
    EXPECT_EQ(reader.add("350 Restarting"), Line::Positive);
    EXPECT_EQ(reader.add("550 No such file"), Line::Negative);
    // A line without a code outside any reply is read as continuing text, not as a reply.
    EXPECT_EQ(reader.add(" continued"), Line::Continues);
    // A reply of several lines closed by another code ends there, as one not to be trusted.
    EXPECT_EQ(reader.add("211-Features:"), Line::Continues);
    EXPECT_EQ(reader.add("212 End"), Line::Negative);
    // After the mismatched close the reader is back in step.
    EXPECT_EQ(reader.add("200 NOOP ok"), Line::Positive);
}

TEST(FtpReplies, PassiveAddressesPortArgumentsPathsAndFeatures)
{
    using platform::sockets::SocketAddress;
    EXPECT_EQ(passiveAddress("227 Entering Passive Mode (192,168,1,2,19,137)"), (SocketAddress {0xC0A80102, 5001}));
    // Spaces after the commas and a trailing period are accepted.
    EXPECT_EQ(passiveAddress("227 Entering Passive Mode (192, 168, 1, 2, 19, 137)."), (SocketAddress {0xC0A80102, 5001}));
    // Refused: five numbers, a number over 255, an empty field, no numbers, a code other than 227,
    // a port byte of 1000, and port 0.
    for (const char* refused : {"227 (192,168,1,2,19)", "227 (256,1,1,1,1,1)", "227 (1,,1,1,1,1)", "227 no numbers",
                                "200 (1,2,3,4,5,6)", "227 (1,2,3,4,5,1000)", "227 (1,2,3,4,0,0)"})
        EXPECT_FALSE(passiveAddress(refused)) << refused;
    // The reverse of passiveAddress: port 5001 splits into 19 and 137.
    EXPECT_EQ(portArgument({0x7F000001, 5001}), QByteArray("127,0,0,1,19,137"));
    // The path is what stands between the quotes of the 257 reply.
    EXPECT_EQ(pathOfPwdReply("257 \"/pub/x\" is current"), QByteArray("/pub/x"));

    // A feature line starts with a space; the name matches in any case and may carry trailing
    // spaces.
    EXPECT_TRUE(namesUtf8Feature(" UTF8"));
    EXPECT_TRUE(namesUtf8Feature(" utf8 "));
    // A line without the leading space, a longer name, or UTF8 inside another feature's facts does
    // not count.
    for (const char* other : {"211-Features:", " UTF8X", " MLST type*;UTF8", "UTF8 is not a feature line", "211 End"})
        EXPECT_FALSE(namesUtf8Feature(other)) << other;
}

TEST(FtpPendingReplies, EachFinalReplyAnswersTheOldestCommandStillWaiting)
{
    // Keeps the commands waiting in the order they were sent; sent returns a serial by which the
    // answer is later taken.
    PendingReplies pending;
    const auto retr = pending.sent("RETR");
    // A 1xx reply is preliminary and answers no command.
    EXPECT_FALSE(pending.read("150 Opening"));
    const auto abor = pending.sent("ABOR");
    // The transfer's end, then the abort's own reply.
    const auto first = pending.read("226 Transfer complete");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->serial, retr);
    EXPECT_TRUE(first->positive);
    // The ABOR is still owed its reply.
    EXPECT_TRUE(pending.owed());
    const auto second = pending.read("225 No transfer to abort");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->serial, abor);
    EXPECT_FALSE(pending.owed());
    // Each answer goes to whoever asks for it, once; a nested reader may have read it.
    EXPECT_EQ(pending.takeAnswer(abor)->line, QByteArray("225 No transfer to abort"));
    // Taking an answer removes it.
    EXPECT_FALSE(pending.takeAnswer(abor));
    EXPECT_EQ(pending.takeAnswer(retr)->line, QByteArray("226 Transfer complete"));

    // 426 then 226: the abort of a command answered long ago.
    const auto lone = pending.sent("ABOR");
    // With only the ABOR waiting, the 426 is not taken as its answer; the 226 after it is.
    EXPECT_FALSE(pending.read("426 Transfer aborted"));
    EXPECT_EQ(pending.read("226 Abort done")->serial, lone);

    // A reply of several lines answers once, at its last line; a line nobody waits for
    // answers nothing.
    EXPECT_FALSE(pending.read("421 Closing"));
    const auto feat = pending.sent("FEAT");
    EXPECT_FALSE(pending.read("211-Features:"));
    // Inside a reply of several lines, a line beginning with a space is text even when a code
    // follows.
    EXPECT_FALSE(pending.read(" 226 padded, as text that begins with a code is"));
    const auto end = pending.read("211 End");
    ASSERT_TRUE(end);
    EXPECT_EQ(end->serial, feat);

    const auto dele = pending.sent("DELE");
    EXPECT_FALSE(pending.read("550-No"));
    // clear drops both the waiting DELE and the half-read 550 reply, so that reply's closing line
    // answers nothing and the DELE's answer never comes.
    pending.clear();
    EXPECT_FALSE(pending.owed());
    EXPECT_FALSE(pending.read("550 such file"));
    EXPECT_FALSE(pending.takeAnswer(dele));
}

TEST(FtpUploadSource, CountsPastFourGibibytesAndResendsWhatTheSocketDidNotTake)
{
    // A sparse file a little over 4 GiB with a marked tail; the upload starts just below
    // 4 GiB, where a 32-bit count would wrap.
    constexpr qint64 kFourGiB = qint64(1) << 32;
    const QString path = kelvane::test::scratchFolder() + QStringLiteral("/huge.bin");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is 2^32 + 5000 bytes; its last 10 are the marker written next.
        ASSERT_TRUE(file.resize(kFourGiB + 5000));
        ASSERT_TRUE(file.seek(kFourGiB + 4990));
        file.write("0123456789");
    }
    UploadSource source;
    // open returns 0 on success; reading starts 3000 bytes below 4 GiB.
    ASSERT_EQ(source.open(path, kFourGiB - 3000), 0);
    QByteArray sent;
    QByteArrayView bytes;
    // pending offers the bytes not yet taken; advance moves past only what the socket took, so the
    // rest is offered again on the next call.
    while (source.pending(bytes) == UploadSource::Read::Bytes) {
        // The socket takes at most 1000 bytes at a time.
        const qint64 taken = std::min<qint64>(bytes.size(), 1000);
        sent += bytes.first(taken);
        source.advance(taken);
    }
    // From 2^32 - 3000 to 2^32 + 5000 is 8000 bytes, and the position passes 2^32 without
    // wrapping.
    EXPECT_EQ(source.position(), kFourGiB + 5000);
    EXPECT_EQ(sent.size(), 8000);
    EXPECT_EQ(sent.right(10), QByteArray("0123456789"));
    EXPECT_EQ(sent.left(7990), QByteArray(7990, '\0'));
    source.close();
    QFile::remove(path);

    UploadSource missing;
    // A file that is gone is refused with 3 instead of 0.
    EXPECT_EQ(missing.open(path, 0), 3);
}

TEST(FtpDownloadTarget, ACopyIntoAnExistingFileLetsTheHostRunAndGoesOnWhateverItDoes)
{
    const QString path = kelvane::test::scratchFolder() + QStringLiteral("/existing.bin");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the old content");
    }
    DownloadTarget target;
    ASSERT_EQ(target.open(path, 0), 0);
    // 20 blocks of 1 MiB make 20 MiB.
    const QByteArray block(1 << 20, 'n');
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(target.write(block), DownloadTarget::Write::Done);
    // Between the steps of 8 MiB the host may even abort, which drops what the target holds.
    int steps = 0;
    // commit calls the host between its steps; the discard the host makes there does not stop the
    // copy, and commit still reports success.
    EXPECT_TRUE(target.commit([&] {
        ++steps;
        target.discard();
    }));
    // 20 MiB in steps of 8 MiB is three steps, so the host runs twice between them.
    EXPECT_EQ(steps, 2);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds exactly the 20 MiB, with none of the old content left.
    EXPECT_EQ(file.readAll(), block.repeated(20));
}

TEST(FtpNameEncoding, UsesUtf8WhenAnnouncedAndTheAnsiCodePageOtherwise)
{
    NameEncoding ansi;
    // In the ANSI code page é is byte 0xE9 and € is byte 0x80.
    EXPECT_EQ(ansi.encode(QStringLiteral("caf\u00e9 \u20ac.txt")), QByteArray("caf\xe9 \x80.txt"));
    // A character the code page lacks makes encode give nothing.
    EXPECT_FALSE(ansi.encode(QStringLiteral("\u65e5\u672c.txt")));
    EXPECT_EQ(ansi.decode("caf\xe9"), QStringLiteral("caf\u00e9"));

    // With true, names go out as UTF-8.
    NameEncoding utf8 {true};
    EXPECT_EQ(utf8.encode(QStringLiteral("\u65e5\u672c.txt")), QByteArray("\xe6\x97\xa5\xe6\x9c\xac.txt"));
    EXPECT_EQ(utf8.decode("caf\xc3\xa9"), QStringLiteral("caf\u00e9"));
    // Bytes that are no UTF-8 are read as the old code page.
    EXPECT_EQ(utf8.decode("caf\xe9"), QStringLiteral("caf\u00e9"));
}
