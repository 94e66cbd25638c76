/*
 * Edits the poll and extraction settings. Execute builds a modal dialog on the caller's TSysInfo
 * and Fill loads the controls; only an accepted exec leads to Apply writing the values back. The
 * scroll bar and the digits-only field mirror each other, and the two radio buttons switch the
 * hint text. Button3 opens modeless test dialogs, and done closes any that are still open before
 * this dialog itself closes.
 */
#include "frmpara.h"

#include "dllimport.h"
#include "frmtest.h"
#include "structutil.h"

#include "ui_frmpara.h"

#include <QRegularExpressionValidator>

Tfmpara::Tfmpara(QWidget* owner, TSysInfo& inForce) : QDialog(owner), ui(new Ui::Tfmpara), inForce(inForce) {
    ui->setupUi(this);
    setWindowFlag(Qt::Tool);
    ui->Label3->setForegroundRole(QPalette::Link); // the hint stands out, in light and dark themes alike
    // edttimeKeyPress: digits only, typed or pasted.
    ui->edttime->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    // This does not loop back, because setText emits no textEdited.
    connect(ui->UpDown1, &QScrollBar::valueChanged, this,
            [this](int value) { ui->edttime->setText(QString::number(value)); });
    connect(ui->edttime, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        // Empty or out-of-range text leaves the bar where it was; Apply reads the field, not the
        // bar.
        if (ok && value >= ui->UpDown1->minimum() && value <= ui->UpDown1->maximum()) {
            const QSignalBlocker block(ui->UpDown1); // the text stays as typed ("05" is not rewritten)
            ui->UpDown1->setValue(value);
        }
    });
    connect(ui->rbnum, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbnumClick();
    });
    connect(ui->rbnz, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbnzClick();
    });
    connect(ui->Button1, &QPushButton::clicked, this, &Tfmpara::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::reject); // Button2Click
    connect(ui->Button3, &QPushButton::clicked, this, &Tfmpara::Button3Click);
}

Tfmpara::~Tfmpara() = default;

bool Tfmpara::Execute(QWidget* owner, TSysInfo& sys) {
    Tfmpara dialog(owner, sys);
    dialog.Fill(sys);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.Apply(sys);
    return true;
}

void Tfmpara::Fill(const TSysInfo& sys) {
    // A stored interval above the bar's maximum shows as the maximum, and after OK Apply saves
    // that lower value.
    ui->UpDown1->setValue(qMin(sys.GetCodeTime(), ui->UpDown1->maximum()));
    ui->edttime->setText(QString::number(ui->UpDown1->value()));
    ui->chkcode->setChecked(sys.AutoGetCode);
    if (sys.CodeType != 0)
        ui->rbnz->setChecked(true);
    else
        ui->rbnum->setChecked(true);
    ui->edtselkey->setText(sys.GetKey());
    ui->chknotice->setChecked(sys.NotifyCode);
    ui->chkautocopy->setChecked(sys.AutoCopyCode);
}

void Tfmpara::Apply(TSysInfo& sys) const {
    bool ok = false;
    const int seconds = ui->edttime->text().toInt(&ok, 10);
    // An empty field fails toInt and is saved as 1; SetGetCodeTime also raises 0 to 1.
    sys.SetGetCodeTime(ok ? seconds : 1);
    sys.AutoGetCode = ui->chkcode->isChecked();
    sys.CodeType = ui->rbnum->isChecked() ? 0 : 1;
    sys.SetGetKey(ui->edtselkey->text());
    sys.NotifyCode = ui->chknotice->isChecked();
    sys.AutoCopyCode = ui->chkautocopy->isChecked();
}

void Tfmpara::KeywordsMissing() {
    ShowNotice(tr("关键词不能为空！"), true, 1000);
    ui->edtselkey->setFocus();
}

void Tfmpara::Button1Click() {
    // Keywords are required only while automatic extraction is on.
    if (ui->chkcode->isChecked() && ui->edtselkey->text().trimmed().isEmpty()) {
        KeywordsMissing();
        return;
    }
    accept();
}

void Tfmpara::Button3Click() {
    const QString keys = ui->edtselkey->text().trimmed();
    if (keys.isEmpty()) {
        KeywordsMissing();
        return;
    }
    // It is parented here so that done can find it. Its constructor saves the values to restore,
    // so the KeyStr and KeyType set afterwards are only what it tests.
    auto* test = new Tfmsmstest(this, inForce);
    test->KeyStr = keys;
    test->KeyType = ui->rbnum->isChecked() ? 0 : 1;
    test->show();
}

void Tfmpara::rbnumClick() {
    ui->lbltitle->setText(tr("提取以下关键词附近的数字"));
}

void Tfmpara::rbnzClick() {
    ui->lbltitle->setText(tr("提取以下关键词附近的数字或字母"));
}

void Tfmpara::done(int r) {
    // Only direct children that are shown and not yet closed are rejected, and each one restores
    // its saved keywords before this dialog's result is used.
    const auto tests = findChildren<Tfmsmstest*>(Qt::FindDirectChildrenOnly);
    for (Tfmsmstest* test : tests)
        if (test->Open())
            test->reject();
    QDialog::done(r);
}
