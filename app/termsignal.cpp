/*
 * Turns SIGTERM into a Qt signal. The handler writes one byte into a non-blocking pipe, a socket
 * notifier on the read end wakes the event loop, and Drain empties the pipe and emits Received.
 * The pipe ends are file-wide, so only one instance installs at a time.
 */
#include "termsignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};
struct sigaction previous {};

void onTerm(int) {
    // The handler's write may change errno under the interrupted code, so it is restored.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &byte, 1); // a full pipe already has its wake-up
    errno = saved;
}

} // namespace

TTermSignal::TTermSignal(QObject* parent) : QObject(parent) {
    if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // one at a time; without a pipe SIGTERM keeps its default
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TTermSignal::Drain);
    struct sigaction action {};
    action.sa_handler = onTerm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previous);
}

TTermSignal::~TTermSignal() {
    if (!notifier)
        return;
    ::sigaction(SIGTERM, &previous, nullptr);
    delete notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TTermSignal::Drain() {
    char bytes[16];
    // The read end is non-blocking, so this ends once the pipe is empty.
    while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
    }
    Q_EMIT Received();
}
