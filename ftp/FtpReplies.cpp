/*
 * Reads FTP control reply lines and builds PORT arguments. isLastReplyLine and ReplyReader
 * classify the lines of one reply, multi-line replies included; passiveAddress, namesUtf8Feature
 * and pathOfPwdReply pull values out of specific replies, and portArgument encodes an address for
 * PORT.
 */
#include "ftp/FtpReplies.h"

namespace kelvane::ftp {

bool isLastReplyLine(const QByteArray& line)
{
    const auto digit = [&](int i) { return line.at(i) >= '0' && line.at(i) <= '9'; };
    // The size check comes first, and && short-circuits, so digit never reads past the end.
    return line.size() >= 3 && digit(0) && digit(1) && digit(2) && (line.size() == 3 || line.at(3) == ' ');
}

// Example: "211-Features" opens code 211; " UTF8" continues; "211 End" closes it and is Positive;
// "500 x" while open closes it as Negative.
ReplyReader::Line ReplyReader::add(const QByteArray& line)
{
    if (!m_openCode.isEmpty()) {
        if (!isLastReplyLine(line))
            return Line::Continues;
        // A last line with another code ends the reply all the same, as one not to be trusted.
        const bool sameCode = line.startsWith(m_openCode);
        m_openCode.clear();
        if (!sameCode)
            return Line::Negative;
    } else if (line.size() >= 4 && line.at(3) == '-') {
        m_openCode = line.left(3);
        return Line::Continues;
    }
    // Outside a multi-line reply, a line starting with a blank or tab counts as text.
    switch (line.isEmpty() ? '\0' : line.at(0)) {
    case ' ':
    case '\t': return Line::Continues;
    case '1': return Line::Preliminary;
    case '2':
    case '3': return Line::Positive;
    default: return Line::Negative;
    }
}

std::optional<platform::sockets::SocketAddress> passiveAddress(const QByteArray& line)
{
    const qsizetype open = line.indexOf('(');
    if (!line.startsWith("227") || open < 0)
        return std::nullopt;
    int numbers[6] = {};
    qsizetype at = open + 1;
    const auto skipBlanks = [&] {
        while (at < line.size() && line.at(at) == ' ')
            ++at;
    };
    for (int i = 0; i < 6; ++i) {
        skipBlanks();
        const qsizetype start = at;
        int value = 0;
        // Digits stop accumulating once past 255, so "2560" stops at 256 and is rejected without
        // overflow.
        while (at < line.size() && line.at(at) >= '0' && line.at(at) <= '9' && value <= 255)
            value = value * 10 + (line.at(at++) - '0');
        if (at == start || value > 255)
            return std::nullopt;
        numbers[i] = value;
        skipBlanks();
        if (i < 5) {
            // Each separator is any single non-digit, with blanks skipped around it; anything
            // after the sixth number is ignored.
            if (at >= line.size() || (line.at(at) >= '0' && line.at(at) <= '9'))
                return std::nullopt;
            ++at;
        }
    }
    const quint32 host = quint32(numbers[0]) << 24 | quint32(numbers[1]) << 16 | quint32(numbers[2]) << 8 | quint32(numbers[3]);
    // Port from "19,137" is 19·256+137 = 5001.
    const auto port = static_cast<quint16>(numbers[4] * 256 + numbers[5]);
    // No server listens on port 0.
    if (port == 0)
        return std::nullopt;
    return platform::sockets::SocketAddress {host, port};
}

QByteArray portArgument(const platform::sockets::SocketAddress& address)
{
    const quint32 a = address.address;
    // High bytes first: port 5001 gives "19,137".
    return QByteArray::number(a >> 24) + ',' + QByteArray::number((a >> 16) & 0xFF) + ','
        + QByteArray::number((a >> 8) & 0xFF) + ',' + QByteArray::number(a & 0xFF) + ','
        + QByteArray::number(address.port >> 8) + ',' + QByteArray::number(address.port & 0xFF);
}

bool namesUtf8Feature(const QByteArray& line)
{
    // Feature lines begin with a blank; the other lines of the reply carry its code.
    return line.startsWith(' ') && line.trimmed().toUpper() == "UTF8";
}

QByteArray pathOfPwdReply(const QByteArray& line)
{
    // Five characters skip the code, blank and opening quote: 257 "/pub" is current gives /pub.
    const QByteArray rest = line.mid(5);
    const qsizetype quote = rest.indexOf('"');
    return quote < 0 ? rest : rest.left(quote);
}

} // namespace kelvane::ftp
