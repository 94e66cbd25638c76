#include "frmlogin.h"

#include "osutils.h"
#include "session.h"

#include "ui_frmlogin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>

Tfmlogin* fmlogin = nullptr;

namespace {

// The password edit shows "*" for each character.
class StarPasswordStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The wait panel's picture: a circling arrow, drawn. A themed icon would make the first paint wait for the icon
// theme and the image plug-ins.
QPixmap waitPicture(const QColor& color) {
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(64, 64) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 6, Qt::SolidLine, Qt::RoundCap));
    const QRectF circle(12, 12, 40, 40);
    painter.drawArc(circle, 100 * 16, 290 * 16); // counter-clockwise from the top, leaving a gap
    // The head at the arc's open end (top left), pointing along the turn.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(QPolygonF{QPointF(36, 2), QPointF(36, 22), QPointF(24, 12)});
    return pixmap;
}

} // namespace

Tfmlogin::Tfmlogin()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(new Ui::Tfmlogin) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(size()); // no resizing
    // Placed by hand: a longer caption than the designed one widens its box to the right.
    for (QWidget* box : {static_cast<QWidget*>(ui->chkpwd), static_cast<QWidget*>(ui->chkauto)})
        box->resize(std::max(box->width(), box->sizeHint().width()), box->height());
    for (QWidget* edit : {static_cast<QWidget*>(ui->edtusers), static_cast<QWidget*>(ui->edtpwd)}) {
        QFont font = edit->font();
        font.setPointSizeF(10.5);
        edit->setFont(font);
    }
    auto* star = new StarPasswordStyle;
    star->setParent(this);
    ui->edtpwd->setStyle(star);
    ui->Image1->setPixmap(waitPicture(palette().color(QPalette::Highlight)));
    ui->pnlwait->raise();
    connect(ui->btnlogin, &QPushButton::clicked, this, &Tfmlogin::btnloginClick);
    // The default button: Enter signs in (keyPressEvent). Until a host is known there is nobody to sign in with.
    ui->btnlogin->setDefault(true);
    ui->btnlogin->setEnabled(false);
    ui->btnreg->setAutoDefault(true); // Enter on it opens the page, as on a dialog's button
    connect(ui->btnreg, &QPushButton::clicked, this, &Tfmlogin::btnregClick);
    connect(ui->chkpwd, &QCheckBox::toggled, this, &Tfmlogin::chkpwdClick);
    connect(ui->chkauto, &QCheckBox::toggled, this, &Tfmlogin::chkautoClick);
    connect(ui->edtusers, &QLineEdit::editingFinished, this, [this] {
        if (const QString user = ui->edtusers->text().trimmed(); !user.isEmpty() && user != filledUser)
            Q_EMIT AccountChosen(user);
    });
}

Tfmlogin::~Tfmlogin() {
    ui->edtusers->disconnect(this); // its focus goes as the window's children go: no account is chosen then
    if (fmlogin == this)
        fmlogin = nullptr;
}

void Tfmlogin::Fill(const QString& user, const QString& pwd, bool repwd, bool autologin) {
    ui->edtusers->setText(user);
    ui->edtpwd->setText(repwd ? pwd : QString());
    filledUser = user;
    filledPassword = ui->edtpwd->text();
    ui->chkpwd->setChecked(repwd);
    ui->chkauto->setChecked(autologin);
    // A known name leaves only the password to type.
    (user.isEmpty() ? ui->edtusers : ui->edtpwd)->setFocus();
}

void Tfmlogin::SetBtn(bool b) {
    ui->btnlogin->setEnabled(b);
    ui->btnlogin->setText(b ? tr("马上登录") : tr("登录中..."));
}

void Tfmlogin::ShowMe() {
    raise();
    activateWindow();
}

void Tfmlogin::HideWait() {
    ui->pnlwait->hide();
    ui->btnlogin->setEnabled(true);
}

void Tfmlogin::ClickLogin() {
    ui->btnlogin->click();
}

void Tfmlogin::FillPassword(const QString& pwd) {
    filledUser = ui->edtusers->text().trimmed();
    if (ui->edtpwd->text() != filledPassword)
        return; // typed by the user: theirs to keep
    ui->edtpwd->setText(pwd);
    filledPassword = pwd;
    ui->chkpwd->setChecked(!pwd.isEmpty()); // remembered for this account, or not
}

void Tfmlogin::btnloginClick() {
    if (ui->edtusers->text().isEmpty()) {
        ShowMessageBox(tr("用户名不能为空！"), NoticeCaption(), 1);
        ui->edtusers->setFocus();
        return;
    }
    if (ui->edtpwd->text().isEmpty()) {
        ShowMessageBox(tr("用户密码不能为空！"), NoticeCaption(), 1);
        ui->edtpwd->setFocus();
        return;
    }
    Q_EMIT LoginRequested(ui->edtusers->text(), ui->edtpwd->text(), ui->chkpwd->isChecked(), ui->chkauto->isChecked());
    SetBtn(false);
}

void Tfmlogin::btnregClick() {
    OpenUrl(BaseUrl + QStringLiteral("register.aspx"));
}

void Tfmlogin::chkpwdClick() {
    if (!ui->chkpwd->isChecked())
        ui->chkauto->setChecked(false);
}

void Tfmlogin::chkautoClick() {
    // Automatic login always comes with a remembered password.
    if (ui->chkauto->isChecked())
        ui->chkpwd->setChecked(true);
}

void Tfmlogin::keyPressEvent(QKeyEvent* event) {
    // A plain window has no default button of its own: Enter that no control took (in the edits, on the check
    // boxes) presses it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ui->btnlogin->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Tfmlogin::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    fmlogin = nullptr;
    Q_EMIT Closed();
}
