/*
 * Builds the update window from its designer form, exposes its progress bar, refuses close
 * requests and centres itself each time it is shown.
 */
#include "frmupwin.h"

#include "ui_frmupwin.h"

#include <QCloseEvent>
#include <QScreen>

Tfmupwin::Tfmupwin(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      ui(new Ui::Tfmupwin) {
    ui->setupUi(this);
}

Tfmupwin::~Tfmupwin() = default;

QProgressBar* Tfmupwin::pro1() const {
    return ui->pro1;
}

void Tfmupwin::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void Tfmupwin::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred on every show, using the window's current size, on whatever screen it now lies.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}
