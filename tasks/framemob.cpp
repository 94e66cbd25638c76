#include "framemob.h"

#include "actionlabel.h"
#include "announcement.h"
#include "dllimport.h"
#include "palettecolours.h"
#include "platform.h"
#include "secondtick.h"
#include "servicereach.h"
#include "structutil.h"
#include "textsplit.h"

#include "ui_frmmobtask.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QTextDocumentFragment>

#include <algorithm>

namespace {

const QString kRule = QStringLiteral("--------------------------");

void copyText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void copyCode(const QString& code) {
    copyText(code);
    ShowNotice(Tframemob::tr("%1 验证码已复制").arg(code), true, 10);
}

} // namespace

Tframemob::Tframemob(TNumberTask* shown, QWidget* parent) : QWidget(parent), ui(new Ui::Tframemob), task(shown) {
    task->setParent(this);
    ui->setupUi(this);
    ui->gb->setGeometry(rect());
    setBackgroundRole(QPalette::Window); // not the white of the list it sits in: its labels keep their colours
    setFixedHeight(135);
    for (QLabel* w : {ui->Label3, ui->Label5, ui->lblget}) {
        StyleAsLink(w);
        MakeActionLabel(w);
    }
    SetAlertColour(ui->lbltip, QPalette::WindowText, QPalette::Base);
    ui->Memo1->verticalScrollBar()->setAccessibleName(tr("短信内容滚动条"));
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

    const THistoryTask& what = task->Task();
    HideSend(what.protype);
    if (what.protype > 0)
        SetRecvMob(what.recvMobiles);
    ui->edtmob->setText(what.mobile);
    ui->gb->setTitle(what.project);
    ui->Memo1->clear();
    const TSysInfo* sys = task->Settings();
    const bool autoget = !sys || sys->AutoGetCode;
    ui->lbltip->setText(autoget ? tr("正在获取验证码，请稍后...")
                                : tr("没有打开自动提取验证码，可在“参数设置”中进行设置"));
    if (ui->btnsend) {
        connect(ui->btnsend, &QPushButton::clicked, this, &Tframemob::btnsendClick);
        // Ctrl+Enter sends from the text box (a plain Enter there sends nothing by accident); gone with the box.
        for (const QKeyCombination keys : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter})
            connect(new QShortcut(QKeySequence(keys), ui->edtsms, nullptr, nullptr, Qt::WidgetShortcut),
                    &QShortcut::activated, ui->btnsend, &QPushButton::click);
    }
    connect(task, &TNumberTask::PollSent, this, &Tframemob::ShowPollState);
    connect(task, &TNumberTask::StateChanged, this, &Tframemob::StateChanged);
    connect(task, &TNumberTask::SmsArrived, this, &Tframemob::SmsArrived);
    connect(task, &TNumberTask::SendStateChanged, this, &Tframemob::SendStateChanged);
    connect(&TServiceReach::Instance(), &TServiceReach::Changed, this, [this] {
        if (task->PollCount() > 0 && task->Open() && ui->lblget->isEnabled() && task->Polling())
            ShowPollState();
    });
    if (what.protype != 1) {
        countdown = connect(&TSecondTick::Instance(), &TSecondTick::Tick, this, [this] {
            if (updatesEnabled()) // out of view it is brought up to date when it comes into view (SetInView)
                ShowTimeLeft();
        });
        ShowTimeLeft();
    }
    // What it had before a restart.
    for (const THistorySms& one : task->Sms()) {
        ShowSms(one.text, false);
        if (!one.code.isEmpty())
            AddCode(one.code);
    }
}

Tframemob::~Tframemob() {
    ClearCodes();
}

void Tframemob::HideSend(int itype) {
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
        ui->lblget->hide();
        ui->lblleft->hide();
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

void Tframemob::CloseTask() {
    task->End(TTaskState::Closed);
}

void Tframemob::ShowTimeLeft() {
    const qint64 left = task->TimeLeftMs();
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
                                                                : tr("第%1次获取中").arg(task->PollCount()));
}

void Tframemob::StateChanged(TTaskState state) {
    switch (state) {
    case TTaskState::TimedOut:
        ui->lblget->SetText(tr("任务已结束"));
        SetLinkEnabled(ui->lblget, false);
        ui->Memo1->appendPlainText(kRule);
        ui->Memo1->appendPlainText(tr("任务已结束"));
        ui->Memo1->appendPlainText(kRule);
        StopCountdown();
        Announce(this, tr("号码 %1 的任务已结束，未收到短信").arg(Mobile()));
        break;
    case TTaskState::Waiting:
    case TTaskState::SendOnly:
        break;
    case TTaskState::Received:
    case TTaskState::Released:
    case TTaskState::Blacklisted:
    case TTaskState::Closed:
        StopCountdown();
        break;
    }
}

void Tframemob::SmsArrived(const QString& sms, const QString& code, bool hasLetters) {
    if (!task->Locked()) {
        ui->lblget->SetText(tr("已获取"));
        SetLinkEnabled(ui->lblget, false);
    }
    ShowSms(sms, task->Sms().size() == 1 && task->State() != TTaskState::TimedOut);
    Announce(this,
             code.isEmpty() ? tr("号码 %1 收到短信").arg(Mobile()) : tr("号码 %1 收到验证码 %2").arg(Mobile(), code));
    if (code.isEmpty())
        return;
    AddCode(code, hasLetters);
    if (const TSysInfo* sys = task->Settings(); sys && sys->AutoCopyCode)
        copyCode(code);
}

void Tframemob::ShowSms(const QString& text, bool first) {
    if (first)
        ui->Memo1->setPlainText(text);
    else // after the SMS before it, or after the note that the time ran out
        ui->Memo1->appendPlainText(text);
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
    // Read where it stands: after the controls to its left and above, before the SMS box to its right.
    QWidget* before = ui->btnsend ? static_cast<QWidget*>(ui->btnsend) : ui->lblget;
    QWidget::setTabOrder(codeLabels.isEmpty() ? before : codeLabels.last(), label);
    QWidget::setTabOrder(label, ui->Memo1);
    codeLabels.append(label);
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
        task->PollNow();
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
    if (task->SendState() == TSendState::None && ui->edtsms->text().isEmpty()) {
        ShowNotice(tr("还没输入短信内容！"), true, 1500);
        return;
    }
    task->Send(ui->cborecv->currentText(), ui->edtsms->text());
}

void Tframemob::SendStateChanged(TSendState state) {
    switch (state) {
    case TSendState::None:
        break;
    case TSendState::Queued: // a code poll holds the task's only request: the SMS goes when it ends
        ui->btnsend->setText(tr("发送中..."));
        ui->btnsend->setEnabled(false);
        break;
    case TSendState::Submitting:
        ui->btnsend->setText(tr("发送中..."));
        ui->btnsend->setEnabled(true);
        break;
    case TSendState::Submitted:
        ShowNotice(tr("短信提交成功,正在检测发送状态！"), true, 1500);
        break;
    case TSendState::Checking:
        ui->btnsend->setText(tr("发送中(%1)...").arg(task->SendChecks()));
        break;
    case TSendState::Delivered:
        ui->btnsend->setText(tr("发送成功"));
        ui->btnsend->setEnabled(false);
        break;
    case TSendState::Failed:
        ui->btnsend->setText(tr("发送失败！"));
        ui->btnsend->setEnabled(true);
        break;
    case TSendState::SubmitFailed:
        // A refusal of the service says no more than that; a request that got no answer says why.
        if (const auto& why = task->LastFailure(); why && why->kind() == TServiceFailure::Kind::Transport)
            ShowNotice(tr("短信提交失败：%1").arg(why->Message()), true, 1500);
        else
            ShowNotice(SmsRejectedText(), true, 1500);
        break;
    }
}
