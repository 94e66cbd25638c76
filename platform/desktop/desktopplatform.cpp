#include "desktopplatform.h"

#include "desktopnotices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QUrl>

namespace {

// A failure of the opener after this long is the browser's own end, not a failure to open.
constexpr qint64 kOpenerVerdictMs = 10000;

// Without an owner (it stays on top of everything), but over the window the user is working in, as a box with
// an owner would be.
class CentredMessageBox final : public QMessageBox {
public:
    CentredMessageBox() {
        over = QApplication::activeWindow();
        const auto windows = QApplication::topLevelWidgets();
        for (auto it = windows.cbegin(); !over && it != windows.cend(); ++it) {
            const Qt::WindowType type = (*it)->windowType();
            if ((*it)->isVisible() && (type == Qt::Window || type == Qt::Dialog))
                over = *it;
        }
    }

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // sizes the box
        if (over && over->isVisible())
            move(over->frameGeometry().center() - rect().center());
    }

private:
    QPointer<QWidget> over;
};

} // namespace

int DesktopPlatform::messageBox(const QString& text, const QString& caption, int kind) {
    CentredMessageBox box;
    box.setWindowTitle(caption);
    box.setText(text);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // An address in it can be selected and copied, by mouse and by keyboard.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    switch (kind) {
    case 1:
        box.setIcon(QMessageBox::Information);
        break;
    case 2:
        box.setIcon(QMessageBox::Warning);
        break;
    case 3:
        box.setIcon(QMessageBox::Critical);
        break;
    default:
        box.setIcon(QMessageBox::Question);
        break;
    }
    if (kind == 4) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok ? kIdOk : kIdCancel;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return 0;
}

void DesktopPlatform::openUrl(const QString& url, std::function<void()> failed) {
    // xdg-open tells by its exit status whether anything took the address; QDesktopServices only that it
    // started xdg-open.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl(url)))
            failed();
        return;
    }
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({url});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer started;
    started.start();
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed, started](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if ((status != QProcess::NormalExit || code != 0) && started.elapsed() < kOpenerVerdictMs)
                             failed();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        failed();
    });
    process->start();
}

bool DesktopPlatform::trayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool DesktopPlatform::desktopNotice(const QString& title, const QString& text, std::function<void()> clicked) {
    return DesktopNotices::instance().show(title, text, std::move(clicked));
}
