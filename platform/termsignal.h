#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

// A signal (SIGTERM unless told otherwise) as a Qt signal on the main thread: the handler only writes a byte to a
// pipe that the event loop watches. While one exists, the signal no longer ends the program at once; the previous
// handler comes back with its end. One at a time per signal.
class TTermSignal final : public QObject {
    Q_OBJECT
public:
    explicit TTermSignal(QObject* parent = nullptr) : TTermSignal(SIGTERM, false, parent) {}
    // once: only the first delivery is caught; the next one has the default effect at once (a second Ctrl+C ends
    // the program whatever it is doing).
    TTermSignal(int signo, bool once, QObject* parent = nullptr);
    ~TTermSignal() override;

Q_SIGNALS:
    void Received();

private:
    void Drain();
    int signo;
    QSocketNotifier* notifier = nullptr;
};
