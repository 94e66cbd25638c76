#include "desktopplatform.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QUrl>

int DesktopPlatform::messageBox(const QString& text, const QString& caption, int kind) {
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setText(text);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse); // an address in it can be copied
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

bool DesktopPlatform::openUrl(const QString& url) {
    return QDesktopServices::openUrl(QUrl(url));
}

bool DesktopPlatform::trayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}
