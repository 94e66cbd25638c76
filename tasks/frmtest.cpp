#include "frmtest.h"

#include "structutil.h"

#include "ui_frmtest.h"

Tfmsmstest::Tfmsmstest(QWidget* owner, TSysInfo& settings)
    : QDialog(owner), ui(new Ui::Tfmsmstest), settings(settings) {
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
    _TMPKeyStr = settings.GetKey();
    _TmpKeyType = static_cast<quint8>(settings.CodeType);
}

Tfmsmstest::~Tfmsmstest() = default;

void Tfmsmstest::showEvent(QShowEvent* event) {
    bopen = true;
    QDialog::showEvent(event);
}

void Tfmsmstest::btnokClick() {
    KeyStr.replace(QChar(0xFF0C), u',');
    settings.SetGetKey(KeyStr);
    settings.CodeType = static_cast<qint8>(KeyType);
    bool hasLetters = false;
    const QString code = settings.ShownCode(ui->Memo1->toPlainText().trimmed(), &hasLetters);
    // An empty result would read as if the test had not run.
    ui->Label2->setText(code.isEmpty() ? tr("提取结果：未提取到验证码")
                        : hasLetters   ? tr("提取结果：%1（含字母）").arg(code)
                                       : tr("提取结果：%1").arg(code));
}

void Tfmsmstest::done(int r) {
    if (bopen) {
        bopen = false;
        settings.SetGetKey(_TMPKeyStr);
        settings.CodeType = static_cast<qint8>(_TmpKeyType);
    }
    QDialog::done(r);
}
