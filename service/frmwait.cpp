#include "frmwait.h"

#include "actionlabel.h"
#include "dllimport.h"
#include "pipeline.h"

#include "ui_frmwait.h"

#include <QMouseEvent>
#include <QShortcut>

#include <algorithm>

Tfmwait* fmwait = nullptr;

Tfmwait::Tfmwait(THttpPipeline* pipeline)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), ui(new Ui::Tfmwait),
      pipeline(pipeline) {
    ui->setupUi(this);
    setFixedSize(size());
    // Nothing here needs the keyboard: the main window stays the active one, also where no window manager
    // would hand the focus back when this one goes.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // An underlined link in the palette's link colour; a plain label is cheaper to build than rich text.
    QFont font = ui->Label1->font();
    font.setUnderline(true);
    ui->Label1->setFont(font);
    ui->Label1->setForegroundRole(QPalette::Link);
    ui->Label1->installEventFilter(this);
    ui->Label1->setAccessibleName(tr("取消"));
    ui->Label1->setToolTip(tr("取消（Esc）"));
    MakeActionLabel(ui->Label1);
    // Captions longer than the designed ones: the link stays centred below, the text wraps above it.
    ui->Label1->resize(std::max(ui->Label1->width(), ui->Label1->sizeHint().width()), ui->Label1->height());
    ui->Label1->move((width() - ui->Label1->width()) / 2, ui->Label1->y());
    ui->Panel1->setWordWrap(true);
    cancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &Tfmwait::Label1Click, Qt::ApplicationShortcut);
    cancelKey->setEnabled(false);
}

bool Tfmwait::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->Label1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label1Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

Tfmwait::~Tfmwait() = default;

void Tfmwait::hideEvent(QHideEvent* event) {
    cancelKey->setEnabled(false);
    QWidget::hideEvent(event);
}

void Tfmwait::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    cancelKey->setEnabled(true);
    ui->Panel1->setText(pipeline->WaitText.isEmpty() ? tr("正在处理，请稍后...")
                                                     : tr("%1，请稍后...").arg(pipeline->WaitText));
}

void Tfmwait::Label1Click() {
    if (pipeline->CancelHttp())
        ShowNotice(tr("操作已取消!!"), true, 1000);
}
