#pragma once

#include <QString>

namespace kelvane {
class RuntimeError;
}

namespace kelvane::server {

// What the user is told when the knowledge server cannot be reached, does not answer in
// time, refuses the log-on, presents a certificate that is not trusted or sends a reply too
// large to take.
inline const QString kCannotConnect = QStringLiteral("Cannot connect to server");

// Tells the user so (exclamation icon).
void TellCannotConnect();

// The same with why on the next line: a connection that failed in the program's own words
// ("The server refused the connection"), any other failure as the control described it. The
// control's number and description go to the log.
void TellCannotConnect(const RuntimeError& cause);

} // namespace kelvane::server
