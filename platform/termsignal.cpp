/*
 * Turns a POSIX signal into the Received Qt signal through a pipe per signal number: the handler
 * writes one byte to the nonblocking write end, and a QSocketNotifier on the read end calls Drain
 * on the main thread, which empties the pipe and emits once for all bytes waiting.
 */
#include "termsignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Every array is indexed by signal number, so only signals 1 to 64 are accepted.
constexpr int kSignals = 65;
int pipeEnds[kSignals][2];
struct sigaction previous[kSignals];
bool taken[kSignals];

void onSignal(int signo) {
    // write may change errno, which the interrupted code may be in the middle of reading.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipeEnds[signo][1], &byte, 1); // a full pipe already has its wake-up
    errno = saved;
}

} // namespace

TTermSignal::TTermSignal(int signo, bool once, QObject* parent) : QObject(parent), signo(signo) {
    if (signo <= 0 || signo >= kSignals || taken[signo] || ::pipe2(pipeEnds[signo], O_CLOEXEC | O_NONBLOCK) != 0)
        return; // one at a time; without a pipe the signal keeps its default
    taken[signo] = true;
    notifier = new QSocketNotifier(pipeEnds[signo][0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TTermSignal::Drain);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | (once ? SA_RESETHAND : 0);
    ::sigaction(signo, &action, &previous[signo]);
}

TTermSignal::~TTermSignal() {
    if (!notifier)
        return;
    ::sigaction(signo, &previous[signo], nullptr);
    delete notifier;
    ::close(pipeEnds[signo][0]);
    ::close(pipeEnds[signo][1]);
    taken[signo] = false;
}

void TTermSignal::Drain() {
    char bytes[16];
    while (::read(pipeEnds[signo][0], bytes, sizeof bytes) > 0) {
    }
    Q_EMIT Received();
}
