#include "framemob.h"

#include "actionlabel.h"
#include "dllimport.h"
#include "gethttp.h"
#include "palettecolours.h"
#include "platform.h"
#include "secondtick.h"
#include "servicereach.h"
#include "servicerequest.h"
#include "structutil.h"
#include "taskanswers.h"
#include "textsplit.h"
#include "timing.h"

#include "ui_frmmobtask.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QShortcut>
#include <QTextDocumentFragment>

#include <algorithm>

namespace {

const QString kPollCmd = QStringLiteral("getVcodeAndHoldMobilenum");
const QString kSendCmd = QStringLiteral("sendSms");
const QString kStatusCmd = QStringLiteral("getSmsStatus");
const QString kRule = QStringLiteral("--------------------------");

int pollIntervalMs() {
    return (SysInfo ? SysInfo->GetCodeTime() : 3) * 1000;
}

void copyText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void copyCode(const QString& code) {
    copyText(code);
    ShowNotice(Tframemob::tr("%1 验证码已复制").arg(code), true, 10);
}

} // namespace

Tframemob::Tframemob(QWidget* parent) : QWidget(parent), ui(new Ui::Tframemob) {
    ui->setupUi(this);
    ui->gb->setGeometry(rect());
    setBackgroundRole(QPalette::Window); // not the white of the list it sits in: its labels keep their colours
    setFixedHeight(135);
    for (QLabel* w : {ui->Label3, ui->Label5, ui->lblget}) {
        StyleAsLink(w);
        MakeActionLabel(w);
    }
    SetAlertColour(ui->lbltip, QPalette::WindowText, QPalette::Base);
    // The code strip stands out as the place of the code, in the palette's own colours.
    ui->pnlcode->setBackgroundRole(QPalette::Base);
    // A fixed strip: codes that no longer fit are cut off at its end instead of widening the frame, which would lay
    // out the whole list again at every new code.
    ui->pnlcode->setSizePolicy(QSizePolicy::Ignored, ui->pnlcode->sizePolicy().verticalPolicy());
    // Its text changes with every poll: at a fixed size that costs a repaint of the label, no layout pass. Wide
    // enough for the longest it says, that the service cannot be reached.
    ui->lblget->setFixedHeight(ui->lblget->sizeHint().height());
    ui->lblget->setFixedWidth(std::max(ui->lblget->minimumWidth(),
                                       ui->lblget->fontMetrics().horizontalAdvance(TServiceReach::UnreachableText()) +
                                           2 * ui->lblget->margin() + 4));
    for (QWidget* w :
         {static_cast<QWidget*>(ui->edtmob), static_cast<QWidget*>(ui->Label3), static_cast<QWidget*>(ui->Label5),
          static_cast<QWidget*>(ui->lblget), static_cast<QWidget*>(ui->pnlcode), static_cast<QWidget*>(ui->lbltip),
          ui->Memo1->viewport(), static_cast<QWidget*>(ui->Memo1)})
        w->installEventFilter(this);

    iStartTick = Platform::current().tickMs();
    ui->Memo1->clear();
    const bool autoget = !SysInfo || SysInfo->AutoGetCode;
    ui->lbltip->setText(autoget ? tr("正在获取验证码，请稍后...")
                                : tr("没有打开自动提取验证码，可在“参数设置”中进行设置"));
    trmget.setObjectName(QStringLiteral("trmget"));
    connect(&trmget, &TPollTimer::timeout, this, &Tframemob::trmgetTimer);
    tmrsend.setObjectName(QStringLiteral("tmrsend"));
    tmrsend.setInterval(pollIntervalMs());
    connect(&tmrsend, &TPollTimer::timeout, this, &Tframemob::tmrsendTimer);
    connect(ui->btnsend, &QPushButton::clicked, this, &Tframemob::btnsendClick);
    // Ctrl+Enter sends from the text box (a plain Enter there sends nothing by accident); gone with the box.
    for (const QKeyCombination keys : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(keys), ui->edtsms, nullptr, nullptr, Qt::WidgetShortcut),
                &QShortcut::activated, ui->btnsend, &QPushButton::click);
    // Frames made together do not poll in step: the first poll comes somewhere in the second half of the
    // interval, and the interval holds from then on.
    const int interval = pollIntervalMs();
    trmget.setInterval(interval / 2 + QRandomGenerator::global()->bounded(interval / 2 + 1));
    trmget.start();
    connect(&TServiceReach::Instance(), &TServiceReach::Changed, this, [this] {
        if (ipoll > 0 && !bclosing && !bended && ui->lblget->isEnabled() && (trmget.isActive() || objhttp))
            ShowPollState();
    });
    countdown = connect(&TSecondTick::Instance(), &TSecondTick::Tick, this, [this] {
        if (updatesEnabled()) // out of view it is brought up to date when it comes into view (SetInView)
            ShowTimeLeft();
    });
    ShowTimeLeft();
}

Tframemob::~Tframemob() {
    if (objhttp)
        objhttp->requestInterruption(); // it frees itself once its thread has given up; its answer reaches nothing
    ClearCodes();
}

void Tframemob::HideSend(int itype) {
    protype = static_cast<quint8>(itype);
    if (itype == 0) {
        // Never shown on a receive-only frame: not kept either, as hundreds of frames may be open.
        delete ui->Label4;
        delete ui->edtsms;
        delete ui->btnsend;
        delete ui->Label6;
        delete ui->cborecv;
        ui->Label4 = ui->Label6 = nullptr;
        ui->edtsms = nullptr;
        ui->btnsend = nullptr;
        ui->cborecv = nullptr;
        setFixedHeight(74);
    } else if (itype == 1) {
        setFixedHeight(104);
        ui->Label2->hide();
        ui->pnlcode->hide();
        ui->Memo1->hide();
        trmget.stop();
        ui->lblget->hide();
        StopCountdown();
    }
}

void Tframemob::SetRecvMob(const QString& sMob) {
    if (sMob.isEmpty() || !ui->cborecv)
        return;
    ui->cborecv->addItems(SeparatorSplit(sMob, u','));
    if (ui->cborecv->count() > 0)
        ui->cborecv->setCurrentIndex(0);
}

QString Tframemob::Mobile() const {
    return ui->edtmob->text();
}

void Tframemob::SetMobile(const QString& mob) {
    ui->edtmob->setText(mob);
}

void Tframemob::SetProjectName(const QString& name) {
    ui->gb->setTitle(name);
}

QString Tframemob::ProjectName() const {
    return ui->gb->title();
}

void Tframemob::FocusNumber() {
    show(); // a frame just added is shown by the list's next pass; the focus needs it now
    ui->edtmob->setFocus(Qt::OtherFocusReason);
}

void Tframemob::StartGuide() {
    bshowtip = true;
    guideAt = ui->edtmob;
    if (Plugin)
        Plugin->FGuideInfo(ui->edtmob, tr("点击此处即可复制“号码”"));
}

void Tframemob::Resume(qint64 elapsedMs, const QList<THistorySms>& sms) {
    iStartTick = Platform::current().tickMs() - std::max<qint64>(0, elapsedMs);
    ShowTimeLeft();
    for (const THistorySms& one : sms) {
        ShowSms(one.text);
        if (!one.code.isEmpty())
            AddCode(one.code);
    }
}

void Tframemob::CloseTask() {
    trmget.stop();
    tmrsend.stop();
    StopCountdown();
    bclosing = true;
}

void Tframemob::ShowTimeLeft() {
    const qint64 left = std::max<qint64>(0, kTaskBudgetMs - (Platform::current().tickMs() - iStartTick));
    const qint64 seconds = (left + 999) / 1000;
    const QString text = tr("剩余 %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    ui->lblleft->setText(text); // of fixed size in the form: a new text never lays the frame out again
}

void Tframemob::SetInView(bool inView) {
    if (inView == updatesEnabled())
        return;
    setUpdatesEnabled(inView);
    if (inView && countdown)
        ShowTimeLeft();
}

void Tframemob::StopCountdown() {
    disconnect(countdown);
    ui->lblleft->hide();
}

void Tframemob::ShowPollState() {
    ui->lblget->SetText(TServiceReach::Instance().Unreachable() ? TServiceReach::UnreachableText()
                                                                : tr("第%1次获取中").arg(ipoll));
}

void Tframemob::GetVcode() {
    ++ipoll;
    ShowPollState();
    TaskCmd(kPollCmd, {{QStringLiteral("pid"), sPid}, {QStringLiteral("mobile"), Mobile()}}, &Tframemob::ShowVcode);
}

bool Tframemob::TaskCmd(const QString& cmd, const TParams& params, TAnswerHandler handler) {
    if (objhttp)
        return false;
    // A stalled connection must not hold the only request slot for ever: past the limit the request ends as a
    // failed one, and the slot is free again.
    objhttp =
        StartAction(cmd, params, this, [this, handler](TGetHttp*, const QString& sRtn) { TaskCmdDone(handler, sRtn); });
    return true;
}

void Tframemob::TaskCmdDone(TAnswerHandler handler, const QString& sRtn) {
    QMutexLocker lock(&CSMob);
    objhttp = nullptr;
    if (bclosing)
        return; // the task has ended (released, signed out): its last answer acts on nothing
    (this->*handler)(sRtn);
    if (bsendwaiting && !objhttp)
        SendSms();
}

void Tframemob::trmgetTimer() {
    trmget.stop();
    if (Platform::current().tickMs() - iStartTick >= kTaskBudgetMs) {
        ui->lblget->SetText(tr("任务已结束"));
        SetLinkEnabled(ui->lblget, false);
        ui->Memo1->appendPlainText(kRule);
        ui->Memo1->appendPlainText(tr("任务已结束"));
        ui->Memo1->appendPlainText(kRule);
        StopCountdown();
        bended = true;
        Q_EMIT PollingEnded(TTaskOutcome::BudgetOver);
        return;
    }
    GetVcode();
    trmget.setInterval(Timing().rearmMs);
    trmget.start();
}

void Tframemob::ShowVcode(const QString& sRtn) {
    trmget.stop();
    trmget.setInterval(pollIntervalMs());
    QString sms;
    if (!ReadPollAnswer(sRtn, sms)) {
        if (!bclosing && !bended)
            trmget.start();
        return;
    }
    if (!block) {
        ui->lblget->SetText(tr("已获取"));
        SetLinkEnabled(ui->lblget, false);
    }
    if (ShowSms(sms))
        Q_EMIT Charged();
    QString code;
    if (SysInfo && SysInfo->AutoGetCode) {
        bool hasLetters = false;
        code = SysInfo->ShownCode(sms, &hasLetters);
        if (!code.isEmpty())
            AddCode(code, hasLetters);
    }
    if (!code.isEmpty() && SysInfo && SysInfo->AutoCopyCode)
        copyCode(code);
    Q_EMIT SmsArrived(sms, code);
    if (bended)
        return; // its end was said when the time ran out
    if (block && !bclosing) {
        trmget.start();
    } else if (!block) {
        StopCountdown();
        Q_EMIT PollingEnded(TTaskOutcome::CodeReceived);
    }
}

bool Tframemob::ShowSms(const QString& text) {
    const bool first = !bsmsrecv;
    bsmsrecv = true;
    if (first && !bended)
        ui->Memo1->setPlainText(text);
    else // after the SMS before it, or after the note that the time ran out
        ui->Memo1->appendPlainText(text);
    return first;
}

void Tframemob::AddCode(const QString& code, bool hasLetters) {
    if (!ui->lbltip->isHidden())
        ui->lbltip->hide();
    auto* label = new TActionLabel(code + QStringLiteral("  "), ui->pnlcode);
    label->setObjectName(QStringLiteral("code%1").arg(codeLabels.size() + 1));
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(hasLetters ? tr("此短信的验证码含有字母（“参数设置”中验证码类型可选“数字或字母”）\n点击复制")
                                 : tr("点击复制"));
    label->setForegroundRole(QPalette::Link);
    MakeActionLabel(label);
    label->setAccessibleName(tr("验证码 %1").arg(code));
    label->installEventFilter(this);
    auto* layout = static_cast<QHBoxLayout*>(ui->pnlcode->layout());
    layout->insertWidget(layout->count() - 1, label); // before the spacer: oldest on the left
    codeLabels.append(label);
    // A screen reader says that a code has come.
    QAccessibleEvent arrived(label, QAccessible::Alert);
    QAccessible::updateAccessibility(&arrived);
}

QSize Tframemob::sizeHint() const {
    return ui->gb->sizeHint();
}

QSize Tframemob::minimumSizeHint() const {
    return ui->gb->minimumSizeHint();
}

void Tframemob::resizeEvent(QResizeEvent* event) {
    ui->gb->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void Tframemob::ClearCodes() {
    qDeleteAll(codeLabels);
    codeLabels.clear();
}

bool Tframemob::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Enter, Space and Ctrl+C copy the focused number, SMS or code as a click does, with its notice.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool copy = key->matches(QKeySequence::Copy);
        const bool press = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
                           (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space);
        if (auto* label = qobject_cast<QLabel*>(watched); copy && label && codeLabels.contains(label)) {
            CodeLabelClick(label);
            return true;
        }
        if ((copy || press) && watched == ui->edtmob) {
            edtmobClick();
            return true;
        }
        if ((copy || press) && watched == ui->Memo1) {
            if (const QTextCursor cursor = ui->Memo1->textCursor(); copy && cursor.hasSelection()) {
                copyText(cursor.selection().toPlainText()); // the part chosen
                ShowNotice(tr("短信内容已复制"), true, 10);
            } else {
                Memo1Click();
            }
            return true;
        }
    }
    if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return QWidget::eventFilter(watched, event);
    // Filters see the clicks of a disabled control too (an ended task's lblget): it must do nothing.
    if (auto* w = qobject_cast<QWidget*>(watched); w && !w->isEnabled())
        return true;
    if (watched == ui->edtmob)
        edtmobClick();
    else if (watched == ui->Memo1->viewport())
        Memo1Click();
    else if (watched == ui->pnlcode || watched == ui->lbltip)
        pnlcodeClick();
    else if (watched == ui->lblget)
        GetVcode();
    else if (watched == ui->Label3)
        Q_EMIT ReleaseClicked();
    else if (watched == ui->Label5)
        Q_EMIT IgnoreClicked();
    else if (auto* label = qobject_cast<QLabel*>(watched); label && codeLabels.contains(label))
        CodeLabelClick(label);
    else
        return QWidget::eventFilter(watched, event);
    return true; // a label passes an unhandled click to its parent: the code strip would answer it twice
}

void Tframemob::Guide(QWidget* at, const QString& text) {
    guideAt = at;
    if (!Plugin)
        return;
    Plugin->FCloseGuide();
    if (at && !at->isHidden())
        Plugin->FGuideInfo(at, text);
}

void Tframemob::edtmobClick() {
    if (bshowtip)
        Guide(ui->Memo1, tr("点击此处可复制“短信内容”"));
    copyText(Mobile());
    SetAlertColour(ui->edtmob, QPalette::Text, QPalette::Base); // copied
    ShowNotice(tr("%1 号码已复制").arg(Mobile()), true, 10);
}

void Tframemob::Memo1Click() {
    if (bshowtip)
        Guide(ui->pnlcode, tr("点击此处可直接复制“验证码”"));
    const QString text = ui->Memo1->toPlainText();
    if (text.trimmed().isEmpty()) {
        ShowNotice(tr("还没有短信内容，无法复制"), true, 1000);
        return;
    }
    copyText(text);
    ShowNotice(tr("短信内容已复制"), true, 10);
}

void Tframemob::pnlcodeClick() {
    if (bshowtip) {
        bshowtip = false;
        Guide(nullptr, QString());
    }
    ShowNotice(tr("暂无验证码可复制"), true, 10);
}

void Tframemob::CodeLabelClick(QLabel* label) {
    if (bshowtip && guideAt == ui->pnlcode) { // the code itself is the last step of the chain
        bshowtip = false;
        Guide(nullptr, QString());
    }
    SetAlertColour(label, QPalette::Link, QPalette::Base); // copied
    copyCode(label->text().trimmed());
}

void Tframemob::btnsendClick() {
    isend = 0;
    if (bsent) {
        tmrsend.stop();
        tmrsend.start();
        GetSmsStatus();
        return;
    }
    if (ui->edtsms->text().isEmpty()) {
        ShowNotice(tr("还没输入短信内容！"), true, 1500);
        return;
    }
    ui->btnsend->setText(tr("发送中..."));
    bsent = true;
    SendSms();
}

void Tframemob::SendSms() {
    // The content goes through the per-value escaping only: UrlEncodeText of its UTF-8 bytes, blanks as %20.
    const TParams params{{QStringLiteral("pid"), sPid},
                         {QStringLiteral("mobile"), Mobile()},
                         {QStringLiteral("recv"), ui->cborecv->currentText()},
                         {QStringLiteral("content"), ui->edtsms->text()}};
    bsendwaiting = !TaskCmd(kSendCmd, params, &Tframemob::SendSmsResult);
    // A code poll holds the only slot: the SMS goes out when it ends, and only then are deliveries checked.
    ui->btnsend->setEnabled(!bsendwaiting);
    if (!bsendwaiting) {
        tmrsend.start();
        Q_EMIT SmsSubmitted(ui->cborecv->currentText(), ui->edtsms->text());
    }
}

void Tframemob::GetSmsStatus() {
    ++isend;
    ui->btnsend->setText(tr("发送中(%1)...").arg(isend));
    TaskCmd(kStatusCmd, {{QStringLiteral("pid"), sPid}, {QStringLiteral("mobile"), Mobile()}},
            &Tframemob::SmsStatusResult);
}

void Tframemob::tmrsendTimer() {
    tmrsend.stop();
    GetSmsStatus();
    tmrsend.setInterval(Timing().rearmMs);
    tmrsend.start();
}

void Tframemob::SendSmsResult(const QString& sRtn) {
    if (sRtn == QLatin1String("OK")) {
        ShowNotice(tr("短信提交成功,正在检测发送状态！"), true, 1500);
        if (!tmrsend.isActive())
            tmrsend.start();
    } else {
        ShowNotice(tr("短信提交失败！"), true, 1500);
        tmrsend.stop();
        Q_EMIT SendFinished(QStringLiteral("短信提交失败！")); // the history keeps the source words
    }
}

void Tframemob::SmsStatusResult(const QString& sRtn) {
    tmrsend.setInterval(pollIntervalMs()); // restarts a running timer
    if (sRtn == QLatin1String("succ")) {
        ui->btnsend->setText(tr("发送成功"));
        ui->btnsend->setEnabled(false);
        tmrsend.stop();
        Q_EMIT SendFinished(QStringLiteral("发送成功"));
        Q_EMIT Charged();
        return;
    }
    ui->btnsend->setEnabled(true);
    if (sRtn == QLatin1String("fail")) {
        ui->btnsend->setText(tr("发送失败！"));
        tmrsend.stop();
        Q_EMIT SendFinished(QStringLiteral("发送失败！"));
    } else if (!tmrsend.isActive()) {
        tmrsend.start();
    }
}
