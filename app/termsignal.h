#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM as a signal on the main thread: the handler only writes a byte to a pipe that the event loop watches.
// While one exists, SIGTERM no longer ends the program at once; the previous handler comes back with its end.
class TTermSignal final : public QObject {
    Q_OBJECT
public:
    explicit TTermSignal(QObject* parent = nullptr);
    ~TTermSignal() override;

Q_SIGNALS:
    void Received();

private:
    void Drain();
    QSocketNotifier* notifier = nullptr;
};
