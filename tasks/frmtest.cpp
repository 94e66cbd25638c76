#include "frmtest.h"

#include "structutil.h"

#include "ui_frmtest.h"

Tfmsmstest::Tfmsmstest(QWidget* owner) : QDialog(owner), ui(new Ui::Tfmsmstest) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(sizeHint());
    connect(ui->btnok, &QPushButton::clicked, this, &Tfmsmstest::btnokClick);
    connect(ui->btnexit, &QPushButton::clicked, this, &QDialog::reject);

    // A sibling still open holds the values from before any test: the ones in force now are its
    // test values and must not come back when this one closes.
    for (Tfmsmstest* other : owner->findChildren<Tfmsmstest*>(Qt::FindDirectChildrenOnly)) {
        if (other != this && other->Open()) {
            _TMPKeyStr = other->_TMPKeyStr;
            _TmpKeyType = other->_TmpKeyType;
            return;
        }
    }
    _TMPKeyStr = SysInfo->GetKey();
    _TmpKeyType = static_cast<quint8>(SysInfo->CodeType);
}

Tfmsmstest::~Tfmsmstest() = default;

void Tfmsmstest::showEvent(QShowEvent* event) {
    bopen = true;
    QDialog::showEvent(event);
}

void Tfmsmstest::btnokClick() {
    KeyStr.replace(QChar(0xFF0C), u',');
    SysInfo->SetGetKey(KeyStr);
    SysInfo->CodeType = static_cast<qint8>(KeyType);
    bool hasLetters = false;
    const QString code = SysInfo->ShownCode(ui->Memo1->toPlainText().trimmed(), &hasLetters);
    // An empty result would read as if the test had not run.
    ui->Label2->setText(code.isEmpty() ? tr("提取结果：未提取到验证码")
                        : hasLetters   ? tr("提取结果：%1（含字母）").arg(code)
                                       : tr("提取结果：%1").arg(code));
}

void Tfmsmstest::done(int r) {
    if (bopen) {
        bopen = false;
        SysInfo->SetGetKey(_TMPKeyStr);
        SysInfo->CodeType = static_cast<qint8>(_TmpKeyType);
    }
    QDialog::done(r);
}
