#include "frmprolist.h"

#include "pipeline.h"

#include "ui_frmprolist.h"

Tframepro::Tframepro(THttpPipeline* pipeline, QWidget* parent)
    : QWidget(parent), ui(new Ui::Tframepro), pipeline(pipeline) {
    ui->setupUi(this);
}

Tframepro::~Tframepro() = default;

void Tframepro::showlist() {
    pipeline->ExecCMD(QStringLiteral("getfavlist"), {});
}

void Tframepro::getprolist(const QString&) {}

void Tframepro::getfavlist(const QString&) {}

void Tframepro::setfav(const QString&) {}
