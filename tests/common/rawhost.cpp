/*
 * Runs a hand-written HTTP host on a kernel-chosen loopback port. A single thread accepts one
 * connection at a time, reads the request head, passes it to the handler and closes the
 * connection. The destructor sets stopping and shuts the listener down, which makes the blocked
 * accept fail so Serve returns and the thread can be joined.
 */
#include "rawhost.h"

#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A head longer than this is not a request any test sends.
constexpr qsizetype kLongestHead = 65536;

} // namespace

RawHost::RawHost(Handler handler) : handler(std::move(handler)) {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address's port is 0, so the kernel picks one, and getsockname reads it back. On any
    // failure port stays 0 and no thread starts.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port = ntohs(address.sin_port);
    thread = std::thread([this] { Serve(); });
}

RawHost::~RawHost() {
    stopping = true;
    ::shutdown(listener, SHUT_RDWR);
    if (thread.joinable())
        thread.join();
    ::close(listener);
}

QByteArray RawHost::PathOf(const QByteArray& head) {
    // For "GET /a/b?x=1 HTTP/1.1" the second field is "/a/b?x=1", which is cut at '?' to give
    // "/a/b". A head with no second field gives an empty path.
    return head.split(' ').value(1).split('?').value(0);
}

bool RawHost::SendAll(int connection, const QByteArray& data) {
    for (qsizetype sent = 0; sent < data.size();) {
        // MSG_NOSIGNAL makes a vanished peer fail the send instead of raising SIGPIPE.
        const ssize_t n = ::send(connection, data.constData() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

void RawHost::Serve() {
    while (!stopping) {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        QByteArray head;
        char buffer[4096];
        // Reading stops at the blank line, at kLongestHead bytes, or when the peer closes or errs.
        // The head may also carry body bytes that came after the blank line.
        while (!head.contains("\r\n\r\n") && head.size() < kLongestHead) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            head.append(buffer, n);
        }
        handler(connection, head, stopping);
        ::close(connection);
    }
}
