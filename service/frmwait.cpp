#include "frmwait.h"

#include "dllimport.h"
#include "pipeline.h"

#include "ui_frmwait.h"

Tfmwait* fmwait = nullptr;

Tfmwait::Tfmwait(THttpPipeline* pipeline)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), ui(new Ui::Tfmwait),
      pipeline(pipeline) {
    ui->setupUi(this);
    setFixedSize(size());
    connect(ui->Label1, &QLabel::linkActivated, this, &Tfmwait::Label1Click);
}

Tfmwait::~Tfmwait() = default;

void Tfmwait::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ui->Panel1->setText(pipeline->WaitText.isEmpty() ? QStringLiteral("正在处理，请稍后...")
                                                     : pipeline->WaitText + QStringLiteral("，请稍后..."));
}

void Tfmwait::Label1Click() {
    if (pipeline->CancelHttp())
        ShowNotice(QStringLiteral("操作已取消!!"), true, 1000);
}
