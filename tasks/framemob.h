#pragma once

#include "numbertask.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace Ui {
class Tframemob;
}
class QLabel;

// Shows one number's task (TNumberTask) and forwards the user's clicks to it: the poll count, the SMS and its codes
// for copying, the time left, sending an SMS and its delivery. The task does the work; the frame owns it and it goes
// with the frame. Its box fills it without a layout of its own: what changes inside (a new code, a status text) lays
// out the box alone, not the list of hundreds of frames it sits in.
class Tframemob final : public QWidget {
    Q_OBJECT
public:
    // Takes task over; the task is started by whoever made it, once the frame shows it.
    Tframemob(TNumberTask* task, QWidget* parent);
    ~Tframemob() override;

    QSize sizeHint() const override;        // the box's
    QSize minimumSizeHint() const override; // the box's

    TNumberTask* Task() const { return task; }
    QString Mobile() const;
    QString ProjectName() const;
    // Puts the keyboard focus on the number.
    void FocusNumber();
    // Starts the first-use guide chain with its bubble at the number.
    void StartGuide();
    // Ends the task for good and marks the frame as going away (before its deferred deletion).
    void CloseTask();
    bool Closing() const { return !task || task->Ended(); }
    // The task still waits for its code (or, locked, for the end of its time).
    bool TaskOpen() const { return task && task->Open(); }
    // Out of the list's view the frame takes no updates and its countdown waits; back in view it is drawn afresh
    // with the time left.
    void SetInView(bool inView);

    bool bshowtip = false;

Q_SIGNALS:
    // The links "释放号码" and "加入黑名单": the page ends the task, sends the request and removes the frame.
    void ReleaseClicked();
    void IgnoreClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Adapts the controls to the project type: 0 receive only, 1 send only (no polling), 2 both.
    void HideSend(int itype);
    // The numbers an SMS may be sent to, separated by ",".
    void SetRecvMob(const QString& sMob);
    void StateChanged(TTaskState state);
    void SmsArrived(const QString& sms, const QString& code, bool hasLetters);
    void SendStateChanged(TSendState state);
    // An SMS into the memo: the first takes the memo's place (once the time is up it follows the note that says so),
    // later ones follow it.
    void ShowSms(const QString& text, bool first);
    // hasLetters: the code was found under digits only but has letters (its tool tip says so).
    void AddCode(const QString& code, bool hasLetters = false);
    void ClearCodes();
    void btnsendClick();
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
    QPointer<TNumberTask> task; // a release or blacklisting under way takes it from the frame
    QMetaObject::Connection countdown;
    QList<QLabel*> codeLabels;
    QWidget* guideAt = nullptr; // the control the guide chain points at now
};
