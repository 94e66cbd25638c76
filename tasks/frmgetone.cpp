/*
 * Runs the specified-number dialog. Execute keeps the caller's duplicate check only for one modal
 * exec and clears it afterwards. OK accepts only when that check passes and the trimmed text has
 * eleven characters. The digits-only field gets focus with its text selected each time the dialog
 * shows and after every OK that is refused.
 */
#include "frmgetone.h"

#include "dllimport.h"

#include "ui_frmOne.h"

#include <QRegularExpressionValidator>

TFrmGetOne* FrmGetOne = nullptr;

TFrmGetOne::TFrmGetOne(QWidget* parent) : QDialog(parent), ui(new Ui::TFrmGetOne) {
    ui->setupUi(this);
    ui->EdtNum->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    setFixedSize(sizeHint());
    connect(ui->btnOK, &QPushButton::clicked, this, &TFrmGetOne::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmGetOne::~TFrmGetOne() = default;

bool TFrmGetOne::Execute(std::function<bool(const QString& mob)> checkSameMobile) {
    CheckSameMobile = std::move(checkSameMobile);
    const bool accepted = exec() == QDialog::Accepted;
    // Cleared so that an OK outside Execute runs no stale check; btnOKClick skips the check while
    // it is null.
    CheckSameMobile = nullptr;
    return accepted;
}

QString TFrmGetOne::Number() const {
    return ui->EdtNum->text();
}

void TFrmGetOne::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FocusNumber();
}

void TFrmGetOne::FocusNumber() {
    ui->EdtNum->setFocus();
    ui->EdtNum->selectAll();
}

void TFrmGetOne::btnOKClick() {
    const QString mob = ui->EdtNum->text().trimmed();
    if (CheckSameMobile && !CheckSameMobile(mob))
        return;
    // Length is the only test here, since the validator already keeps out anything but digits.
    if (mob.size() == 11)
        accept();
    else
        ShowNotice(tr("号码不正确!"), true, 1000);
    FocusNumber();
}
