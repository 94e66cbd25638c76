#pragma once

#include "historyrecords.h"
#include "polltimer.h"
#include "protocol.h"

#include <QPointer>
#include <QRecursiveMutex>
#include <QWidget>

#include <memory>

namespace Ui {
class Tframemob;
}
class QLabel;
class TGetHttp;

// One number handed out for one project: polls the service on its own timer for the project's SMS, shows it,
// extracts the code and offers number, text and code for copying. It makes its own requests, one at a time,
// so that many numbers are polled at once without the main window's pipeline. Its box fills it without a layout of
// its own: what changes inside (a new code, a status text) lays out the box alone, not the list of hundreds of frames
// it sits in.
class Tframemob final : public QWidget {
    Q_OBJECT
public:
    explicit Tframemob(QWidget* parent);
    ~Tframemob() override; // an outstanding request is told to give up; its answer reaches nothing

    QSize sizeHint() const override;        // the box's
    QSize minimumSizeHint() const override; // the box's

    // A task polls for at most this long after the frame was made.
    static constexpr qint64 kTaskBudgetMs = 300000;

    // Adapts the controls to the project type: 0 receive only, 1 send only (no polling), 2 both.
    void HideSend(int itype);
    // The numbers an SMS may be sent to, separated by ",".
    void SetRecvMob(const QString& sMob);

    QString Mobile() const;
    void SetMobile(const QString& mob);
    void SetProjectName(const QString& name);
    QString ProjectName() const;
    // Puts the keyboard focus on the number.
    void FocusNumber();
    // Starts the first-use guide chain with its bubble at the number.
    void StartGuide();
    // A task started before a restart, elapsedMs ago: its budget runs on from there, and the SMS it had are
    // shown again and count as received.
    void Resume(qint64 elapsedMs, const QList<THistorySms>& sms);
    // Stops polling for good and marks the frame as going away (before its deferred deletion).
    void CloseTask();
    bool Closing() const { return bclosing; }
    // The task still waits for its code (or, taking several SMS, for the end of its time).
    bool TaskOpen() const { return protype != 1 && !bclosing && !bended && (block || !bsmsrecv); }
    // Out of the list's view the frame takes no updates and its countdown waits; back in view it is drawn afresh
    // with the time left.
    void SetInView(bool inView);

    // One poll, from the timer or a click on lblget.
    void GetVcode();
    // The member that takes the answer of one of the frame's requests.
    using TAnswerHandler = void (Tframemob::*)(const QString& sRtn);
    // Starts the frame's own request, whose answer goes to handler; false, sending nothing, while another one
    // is outstanding. A request that has not answered within the request limit (StartAction) counts as failed.
    bool TaskCmd(const QString& cmd, const TParams& params, TAnswerHandler handler);
    // A poll answer.
    void ShowVcode(const QString& sRtn);
    // An SMS into the memo: the first takes the memo's place (once the time is up it follows the note that says so),
    // later ones follow it. True for the first.
    bool ShowSms(const QString& text);
    // hasLetters: the code was found under digits only but has letters (its tool tip says so).
    void AddCode(const QString& code, bool hasLetters = false);
    void ClearCodes();

    // Sends the SMS typed, or once it has been sent, checks its delivery at once.
    void btnsendClick();
    // One delivery check.
    void GetSmsStatus();
    void SendSmsResult(const QString& sRtn);
    void SmsStatusResult(const QString& sRtn);

    qint64 iStartTick = 0;
    quint8 protype = 0;
    bool bshowtip = false;
    bool block = false;
    QString sPid;
    QString historyKey; // the task's name in the history file

Q_SIGNALS:
    // The links "释放号码" and "加入黑名单": the page sends the request and removes the frame.
    void ReleaseClicked();
    void IgnoreClicked();
    // The service has charged the account for this number: its first SMS arrived, or an SMS was sent.
    void Charged();
    // An SMS arrived; code is what was taken out of it (empty when none was).
    void SmsArrived(const QString& sms, const QString& code);
    // Polling ended by itself: the code came, or the budget ran out.
    void PollingEnded(TTaskOutcome outcome);
    // An SMS was handed to the service; later its final state in the source words, whatever the language shown
    // ("发送成功", "发送失败！", "短信提交失败！").
    void SmsSubmitted(const QString& recipient, const QString& text);
    void SendFinished(const QString& state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void TaskCmdDone(TAnswerHandler handler, const QString& sRtn);
    void trmgetTimer();
    void tmrsendTimer();
    void SendSms();
    void edtmobClick();
    void Memo1Click();
    void pnlcodeClick();
    void CodeLabelClick(QLabel* label);
    void Guide(QWidget* at, const QString& text);
    // The time left of the budget beside the status, every second while the task polls.
    void ShowTimeLeft();
    void StopCountdown();
    // The poll count, or that the service cannot be reached.
    void ShowPollState();

    std::unique_ptr<Ui::Tframemob> ui;
    QRecursiveMutex CSMob;
    QPointer<TGetHttp> objhttp;
    TPollTimer trmget{this};
    TPollTimer tmrsend{this};
    QMetaObject::Connection countdown;
    QList<QLabel*> codeLabels;
    QWidget* guideAt = nullptr; // the control the guide chain points at now
    int ipoll = 0;
    bool bsmsrecv = false;
    bool bended = false; // the five minutes are over: a poll answered late shows its SMS and polls no more
    bool bclosing = false;
    bool bsent = false;        // the SMS has been handed to the service, or is being handed
    bool bsendwaiting = false; // the SMS waits for the request slot, held by a code poll
    int isend = 0;             // delivery checks since the last click
};
