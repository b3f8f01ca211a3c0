#pragma once

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace kelvane::test {

// The address of a port on 127.0.0.1.
inline sockaddr_in loopback(quint16 port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A socket bound to a port of 127.0.0.1 the system hands out, and that port.
inline int boundOnLoopback(quint16& port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return s;
}

// A socket listening on a port of 127.0.0.1 the system hands out, and that port.
inline int listeningOnLoopback(quint16& port)
{
    const int s = boundOnLoopback(port);
    ::listen(s, 4);
    return s;
}

} // namespace kelvane::test
