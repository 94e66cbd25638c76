#include "framecode.h"

#include "dllimport.h"
#include "pipeline.h"
#include "session.h"

#include "ui_framecode.h"

Tfrmcode::Tfrmcode(THttpPipeline* pipeline, QWidget* parent)
    : QWidget(parent), ui(new Ui::Tfrmcode), pipeline(pipeline) {
    ui->setupUi(this);
}

Tfrmcode::~Tfrmcode() = default;

void Tfrmcode::GetFavProlist(int itype, const QString& keystr) {
    pipeline->ExecCMD(QStringLiteral("getfavpro"),
                      {{QStringLiteral("type"), QString::number(itype)}, {QStringLiteral("key"), keystr}});
}

void Tfrmcode::ShowWeb() {
    if (Plugin)
        Plugin->FShowWebUrl(ui->sbbox, BaseUrl + QStringLiteral("info/info.html"));
}

void Tfrmcode::SetFirst(bool b) {
    if (b)
        itip1 = 1;
}

void Tfrmcode::getfavpro(const QString&) {}

void Tfrmcode::getMobilenum(const QString&) {}

QSpinBox* Tfrmcode::upnum() const {
    return ui->upnum;
}
