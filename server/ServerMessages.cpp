#include "server/ServerMessages.h"

#include "platform/RuntimeError.h"
#include "platform/UiServices.h"
#include "platform/sockets/SocketErrors.h"

#include <QLoggingCategory>

#include <array>
#include <utility>

namespace kelvane::server {

namespace {

Q_LOGGING_CATEGORY(serverLog, "kelvane.server")

namespace socketerror = platform::sockets::error;

// The HTTPS control raises a socket error as its number plus this.
constexpr int kControlErrorBase = 15001;

// Why a connection failed, in words of the program's own, by the control's error number; null
// for a failure that is not the connection's.
QString connectionFailure(int number)
{
    static const QString kRefused = QStringLiteral("The server refused the connection");
    static const QString kReset = QStringLiteral("The connection was reset");
    static const QString kUnreachable = QStringLiteral("The server cannot be reached");
    static const QString kNotFound = QStringLiteral("No server of that name was found");
    static const QString kNoAnswer = QStringLiteral("The server did not answer in time");
    static const std::array<std::pair<int, const QString*>, 9> kWords {{
        {socketerror::ConnectionRefused, &kRefused},
        {socketerror::ConnectionReset, &kReset},
        {socketerror::ConnectionAborted, &kReset},
        {socketerror::NetworkReset, &kReset},
        {socketerror::HostNotFound, &kNotFound},
        {socketerror::NoData, &kNotFound},
        {socketerror::TimedOut, &kNoAnswer},
        {socketerror::NetworkUnreachable, &kUnreachable},
        {socketerror::HostUnreachable, &kUnreachable},
    }};
    const int code = number - kControlErrorBase;
    for (const auto& [known, words] : kWords) {
        if (known == code)
            return *words;
    }
    // Any other socket error: the connection failed, for a reason the user cannot act on.
    if (!platform::sockets::socketErrorText(code).isNull())
        return QStringLiteral("The connection to the server failed");
    return {};
}

void tell(const QString& text)
{
    platform::ui().messageBox(text, platform::msgbox::Exclamation, platform::applicationTitle());
}

} // namespace

void TellCannotConnect() { tell(kCannotConnect); }

void TellCannotConnect(const RuntimeError& cause)
{
    qCWarning(serverLog).noquote() << QStringLiteral("%1: error %2: %3").arg(kCannotConnect).arg(cause.Number()).arg(cause.Description());
    const QString words = connectionFailure(cause.Number());
    const QString reason = words.isNull() ? cause.Description() : words;
    tell(reason.isEmpty() ? kCannotConnect : kCannotConnect + u'\r' + reason);
}

} // namespace kelvane::server
