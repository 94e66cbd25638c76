#include "framecode.h"

#include "actionlabel.h"
#include "clientsession.h"
#include "dllimport.h"
#include "focusstyle.h"
#include "framemob.h"
#include "frmgetone.h"
#include "osutils.h"
#include "palettecolours.h"
#include "pipeline.h"
#include "platform.h"
#include "serviceanswers.h"
#include "serviceclient.h"
#include "servicereach.h"
#include "structutil.h"
#include "taskrecorder.h"
#include "textsplit.h"
#include "timing.h"
#include "wirenumbers.h"

#include "ui_framecode.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLocale>
#include <QScrollBar>
#include <QStyle>
#include <QUuid>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Restored tasks get their frames in slices of this long (but at least kRestoreLeast frames each).
constexpr int kRestoreSliceMs = 4;
constexpr int kRestoreLeast = 4;

// The answer the pipeline hands a handler, with why it is empty.
TActionAnswer answerOf(const THttpPipeline* pipeline, const QString& sRtn) {
    return {sRtn, pipeline->AnswerFailure(), pipeline->AnswerStatus()};
}

// A word about the session itself (locked, signed in elsewhere) rather than the action: a message box, as the
// pipeline shows it for its own requests. True when it was one.
bool SessionTrouble(const TServiceFailure& failure) {
    if (failure.kind() != TServiceFailure::Kind::ServiceWord || SharedErrorText(failure.Word()).isEmpty())
        return false;
    ShowMessageBox(failure.Message(), NoticeCaption(), 1);
    return true;
}

} // namespace

Tfrmcode::Tfrmcode(THttpPipeline* pipeline, TServiceClient* client, const TSysInfo* settings, QWidget* parent)
    : QWidget(parent), ui(new Ui::Tfrmcode), pipeline(pipeline), client(client), settings(settings) {
    ui->setupUi(this);
    ui->imglink->setPixmap(style()->standardIcon(QStyle::SP_DirLinkIcon).pixmap(16, 16));
    ui->imglink->hide();
    ui->linklbl->hide();
    StyleAsLink(ui->linklbl);
    MakeActionLabel(ui->linklbl);
    // The notes panel stands out like a list, in the palette's colours.
    ui->Panel1->setBackgroundRole(QPalette::Base);
    ui->lblinfo->setForegroundRole(QPalette::Text);
    ui->cbopro->setStyleSheet(QStringLiteral("QComboBox QAbstractItemView::item { min-height: 20px; }"));
    // White behind the frames (each frame draws as on a window again). Not a style sheet: one on the scroll area
    // would put every widget of every frame through the style-sheet style, which keeps its rules for each of
    // them (most of a frame's memory) and matches them at every paint.
    for (QWidget* w : {ui->sbbox->viewport(), ui->sbboxContents}) {
        w->setBackgroundRole(QPalette::Base);
        w->setAutoFillBackground(true);
    }
    // Scrolling moves the list, a new size of the view resizes it: the frames in view change.
    ui->sbboxContents->installEventFilter(this);

    connect(ui->cbopro, &QComboBox::currentIndexChanged, this, &Tfrmcode::cboproChange);
    connect(ui->btnsearch, &QPushButton::clicked, this, &Tfrmcode::btnsearchClick);
    connect(ui->edtkey, &QLineEdit::returnPressed, ui->btnsearch, &QPushButton::click);
    // Keys for the two commands of the page, said in their tool tips.
    ui->btnget->setShortcut(QKeySequence::New);
    ui->btnget->setToolTip(tr("获取号码（%1）").arg(ui->btnget->shortcut().toString(QKeySequence::NativeText)));
    ui->btnfree->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete));
    ui->btnfree->setToolTip(tr("释放所有号码（%1）").arg(ui->btnfree->shortcut().toString(QKeySequence::NativeText)));
    connect(ui->btnget, &QPushButton::clicked, this, [this] { RequestMobile(QString()); });
    connect(ui->btngetone, &QPushButton::clicked, this, &Tfrmcode::btngetoneClick);
    connect(ui->btnfree, &QPushButton::clicked, this, &Tfrmcode::btnfreeClick);
    connect(ui->edtnum, &QLineEdit::editingFinished, this, &Tfrmcode::edtnumExit);
    connect(ui->upnum, &QSpinBox::valueChanged, this,
            [this](int value) { ui->edtnum->setText(QString::number(value)); });
    ui->edtnum->installEventFilter(this);
    ui->imglink->installEventFilter(this);
    ui->linklbl->installEventFilter(this);

    tmrrestore.setObjectName(QStringLiteral("tmrrestore"));
    tmrrestore.setSingleShot(true);
    tmrrestore.setInterval(0);
    connect(&tmrrestore, &QTimer::timeout, this, &Tfrmcode::RestoreSome);
    tmrfigures.setObjectName(QStringLiteral("tmrfigures"));
    tmrfigures.setSingleShot(true);
    tmrfigures.setInterval(Timing().figuresIntervalMs);
    connect(&tmrfigures, &TPollTimer::timeout, this, &Tfrmcode::tmrfiguresTimer);

    pipeline->Route(QStringLiteral("getfavpro"), [this](const QString& a) {
        bfavloaded = true;
        getfavpro(a);
    });
}

Tfrmcode::~Tfrmcode() {
    numbersCall.Cancel();
    releaseCall.Cancel();
    ClearList();
}

void Tfrmcode::ClearList() {
    const QSignalBlocker blocker(ui->cbopro);
    for (const auto& entry : std::as_const(SLCbo))
        delete entry.second;
    SLCbo.clear();
    ui->cbopro->clear();
}

void Tfrmcode::GetFavProlist(int itype, const QString& keystr) {
    pipeline->ExecCMD(QStringLiteral("getfavpro"),
                      {{QStringLiteral("type"), QString::number(itype)}, {QStringLiteral("key"), keystr}});
}

void Tfrmcode::EnsureFavourites() {
    if (!bfavloaded)
        GetFavProlist(0, QString());
}

void Tfrmcode::FavouritesChanged() {
    bfavloaded = false;
}

void Tfrmcode::SetMaxNumbers(int most) {
    ui->upnum->setMaximum(most);
}

void Tfrmcode::ShowWeb() {
    if (Plugin)
        // Inside the list's viewport, where a screen reader finds it (beside the scroll area's own parts it sees none).
        Plugin->FShowWebUrl(ui->sbbox->viewport(), client->Session().BaseUrl() + QStringLiteral("info/info.html"));
}

void Tfrmcode::SetFirst(bool b) {
    if (b)
        itip1 = 1;
}

void Tfrmcode::ResetPage() {
    bfavloaded = false;
    DelAllFrames(TTaskOutcome::Removed);
    if (releaseCall.Pending()) {
        releaseCall.Cancel();
        pipeline->AwaitEnded();
    }
    tmrfigures.stop();
    if (numbersCall.Pending()) {
        numbersCall.Cancel();
        pipeline->AwaitEnded();
    }
    bfiguresdue = false;
    ClearList();
    cboproChange(); // no project chosen: the notes go
    ui->edtkey->clear();
    {
        // The next account starts from one number, as after the start of the program.
        const QSignalBlocker blocker(ui->upnum);
        ui->upnum->setValue(1);
        ui->edtnum->setText(QStringLiteral("1"));
        ui->chklock->setChecked(false);
    }
    TaskAreaEmptied();
}

void Tfrmcode::AccountCharged() {
    // Not while another request is out either: the wait window and its cancel belong to that one.
    if (tmrfigures.isActive() || !pipeline->bhttpdone) {
        bfiguresdue = true;
        if (!tmrfigures.isActive())
            tmrfigures.start();
        return;
    }
    RefreshFigures();
    tmrfigures.start();
}

void Tfrmcode::RefreshFigures() {
    // Through the pipeline, whose answer reaches the session (the main window routes it): its requests end in order.
    pipeline->ExecCMD(QStringLiteral("getUserInfos"), {});
}

void Tfrmcode::tmrfiguresTimer() {
    if (!bfiguresdue)
        return;
    bfiguresdue = false;
    AccountCharged();
}

// ---- project picker

void Tfrmcode::getfavpro(const QString& sRtn) {
    const int chosen = SelectedIndex();
    const qint32 chosenPid = chosen >= 0 ? SLCbo[chosen].second->PID : 0;
    ClearList();
    const QSignalBlocker blocker(ui->cbopro); // choosing the header by program is no change of project
    const TServiceResult<QList<TFavPro>> favourites = ReadFavourites(answerOf(pipeline, sRtn));
    if (favourites.Ok()) {
        for (const TFavPro& one : favourites.Value()) {
            auto* pro = new TFavPro(one);
            SLCbo.append({pro->PName, pro});
            ui->cbopro->addItem(pro->PName + QStringLiteral(" (") + ProTypeText(QString::number(pro->Protype)) + u')');
        }
    }
    ui->linklbl->hide();
    ui->imglink->hide();
    int keep = -1; // the project chosen before, when it is still offered
    for (qsizetype n = 0; chosen >= 0 && n < SLCbo.size() && keep < 0; ++n) {
        if (SLCbo[n].second->PID == chosenPid)
            keep = static_cast<int>(n);
    }
    if (ui->cbopro->count() > 0) {
        ui->cbopro->insertItem(0, tr("共有%1个项目").arg(SLCbo.size()));
    } else {
        ui->cbopro->addItem(tr("暂无记录"));
        // The picker holds favourites only: a new account finds nothing here that the catalogue has.
        if (const QString key = ui->edtkey->text().trimmed(); !key.isEmpty()) {
            if (ShowMessageBox(tr("收藏的项目中没有“%1”，是否在全部项目中搜索？").arg(key), NoticeCaption(), 4) ==
                kIdOk)
                Q_EMIT CatalogueSearchWanted(key);
            else if (ShowMessageBox(tr("没有相关的项目，是否立即添加一个项目？"), NoticeCaption(), 4) == kIdOk)
                Q_EMIT ServicePageWanted(QStringLiteral("/User/Add_project.aspx"));
        }
    }
    ui->cbopro->setCurrentIndex(keep + 1);
    cboproChange(); // the notes follow the choice kept, or go with it
}

int Tfrmcode::SelectedIndex() const {
    const int i = ui->cbopro->currentIndex() - 1;
    return i >= 0 && i < SLCbo.size() ? i : -1;
}

void Tfrmcode::cboproChange() {
    const int i = SelectedIndex();
    if (i < 0) {
        ui->lblinfo->clear();
        ui->linklbl->hide();
        ui->imglink->hide();
        return;
    }
    const TFavPro* pro = SLCbo[i].second;
    ui->lblinfo->setText(tr("项目ID：%1\n项目名称 :%2\n项目单价 :%3\n项目说明 :%4\n")
                             .arg(QString::number(pro->PID), pro->PName,
                                  QLocale::system().toString(pro->Cost, 'g', QLocale::FloatingPointShortest),
                                  pro->Info));
    ui->linklbl->show();
    ui->imglink->show();
    ui->linklbl->setToolTip(pro->PUrl());
}

void Tfrmcode::btnsearchClick() {
    const QString key = ui->edtkey->text().trimmed();
    if (key.isEmpty())
        GetFavProlist(0, QString());
    else
        GetFavProlist(1, key);
}

void Tfrmcode::linklblClick() {
    OpenUrl(ui->linklbl->toolTip());
}

bool Tfrmcode::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        if (watched == ui->sbboxContents) {
            for (Tframemob* frame : Frames())
                FollowView(frame);
        } else if (auto* frame = qobject_cast<Tframemob*>(watched)) {
            FollowView(frame);
        }
    }
    if (watched == ui->edtnum && event->type() == QEvent::KeyPress) {
        // Only digits get in as text; keys without printable text (backspace, paste, Enter, Tab, moving)
        // keep their own meaning.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        return text.size() == 1 && text[0].isPrint() && !(text[0] >= u'0' && text[0] <= u'9');
    }
    if ((watched == ui->linklbl || watched == ui->imglink) && event->type() == QEvent::MouseButtonRelease) {
        linklblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Tfrmcode::wheelEvent(QWheelEvent* event) {
    ui->sbbox->verticalScrollBar()->triggerAction(event->angleDelta().y() < 0 ? QAbstractSlider::SliderSingleStepAdd
                                                                              : QAbstractSlider::SliderSingleStepSub);
    event->ignore();
}

// ---- number requests

bool Tfrmcode::CheckProject() {
    const int i = ui->cbopro->currentIndex() - 1;
    if (i < 0) {
        ShowNotice(tr("还没有选择项目，请选择项目后再继续操作！"), true, 1000);
        return false;
    }
    if (i >= SLCbo.size()) {
        ShowNotice(tr("项目不存在，请重新选择！"), true, 1000);
        return false;
    }
    return true;
}

void Tfrmcode::RequestMobile(const QString& mob) {
    CurPro.Clear();
    if (!CheckProject())
        return;
    const int i = ui->cbopro->currentIndex() - 1;
    const int cr = ui->cbocr->currentIndex();
    int size = WireInteger(ui->edtnum->text());
    if (size <= 0)
        size = 1;
    if (!mob.trimmed().isEmpty())
        size = 1;
    // The service refuses a request that does not fit beside the numbers held as a whole: ask for what fits, and
    // say so. With no room left the request goes as asked, and the service's answer says why.
    const int limit = client->Session().Account().MaxMobNum;
    const int room = limit > 0 ? limit - HeldNumbers() : size;
    if (room > 0 && size > room) {
        size = room;
        ShowNotice(tr("已占用%1个号码，最多还可获取%2个，本次获取%2个").arg(HeldNumbers()).arg(room), true, 2000);
    }
    CurPro.Copy(*SLCbo[i].second);
    iAskSize = size;
    if (client->Session().BaseUrl().isEmpty())
        return; // no host yet: nothing can be asked
    TNumberRequest request;
    request.pid = CurPro.PID;
    request.lock = ui->chklock->isChecked();
    request.size = size;
    request.mobile = mob;
    request.carrier = cr;
    numbersCall = client->TakeNumbers(request, [this](const TServiceResult<QStringList>& taken) {
        numbersCall = TServiceCall();
        pipeline->AwaitEnded();
        getMobilenum(taken);
    });
    pipeline->Await(numbersCall); // the user waits for it as for the pipeline's own requests
}

void Tfrmcode::getMobilenum(const TServiceResult<QStringList>& taken) {
    if (taken.Ok()) {
        QStringList numbers = taken.Value();
        // Each number polls on its own: never more frames than were asked for, nor than the account may hold.
        qsizetype most = iAskSize;
        if (const int limit = client->Session().Account().MaxMobNum; limit > 0)
            most = std::min<qsizetype>(most, limit);
        if (numbers.size() > most)
            numbers.resize(most);
        for (qsizetype n = 0; n < numbers.size(); ++n) {
            const bool showtip = n == numbers.size() - 1 && itip1 == 1;
            if (showtip)
                itip1 = 0;
            AddFrame(numbers[n], ui->chklock->isChecked(), showtip);
            if (showtip)
                Q_EMIT FirstTipShown();
        }
        if (!numbers.isEmpty())
            Frames().first()->FocusNumber(); // the keyboard goes on where the new numbers are
        RefreshFigures();
        return;
    }
    const TServiceFailure& failure = taken.Failure();
    if (SessionTrouble(failure))
        return;
    if (failure.Word() == QLatin1String("max_count_disable"))
        LimitReached();
    else if (failure.kind() == TServiceFailure::Kind::Transport) // the user learns why: no service, no answer...
        ShowNotice(tr("获取号码发生了错误：%1").arg(failure.Message()), true, 2000);
    else // the service's own text is longer than the words of a failed read
        ShowNotice(failure.Message(), true,
                   failure.kind() == TServiceFailure::Kind::ServiceWord && failure.Word() != QLatin1String("message")
                       ? 2000
                       : 1000);
}

void Tfrmcode::LimitReached() {
    const int held = HeldNumbers();
    const int most = client->Session().Account().MaxMobNum;
    if (most <= 0 || held >= most) {
        ShowNotice(NumberLimitText(), true, 2000);
        return;
    }
    // The service counts numbers this page does not show (an earlier sign-in, another client of the account):
    // without a word they stay held for the service's lease time, and only 释放所有 gives them back.
    // The service does not say how many it counts, only that the limit is reached: no count is made up for it.
    const QString text = tr("已达到最大号码获取数（%1个）：本页只有%2个号码，其余的可能来自上次登录或其他客户端。\n"
                            "是否释放所有号码（释放所有）？")
                             .arg(most)
                             .arg(held);
    if (ShowMessageBox(text, NoticeCaption(), kAskCautious) != kIdOk)
        return;
    FreeNum(QString()); // the frames go once the service has released them
}

void Tfrmcode::AddFrame(const QString& mob, bool block, bool showtip) {
    THistoryTask task;
    task.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    task.account = client->Session().User();
    task.pid = QString::number(CurPro.PID);
    task.project = CurPro.PName;
    task.protype = CurPro.Protype;
    task.mobile = mob;
    task.carrier = ui->cbocr->currentIndex();
    task.lock = block;
    task.recvMobiles = CurPro.RecvMob;
    Tframemob* frame = MakeFrame(task);
    Q_EMIT TaskStarted(frame->Task());
    frame->Task()->Start();
    if (showtip) {
        itip1 = 0;
        frame->StartGuide();
    }
}

void Tfrmcode::RestoreTasks(const QList<TOpenTask>& tasks) {
    restoring += tasks;
    RestoreSome();
}

void Tfrmcode::RestoreSome() {
    // A slice at a time, each laid out and painted before the next: many tasks do not hold up the window.
    QElapsedTimer spent;
    spent.start();
    const qint64 now = Platform::current().wallClockMs();
    for (int made = 0; !restoring.isEmpty() && (made < kRestoreLeast || spent.elapsed() < kRestoreSliceMs); ++made) {
        const TOpenTask open = restoring.takeFirst();
        Tframemob* frame = MakeFrame(open.task, now - open.task.startedMs, open.sms);
        if (open.task.lock) // the box shows how the tasks on the page take their SMS
            ui->chklock->setChecked(true);
        Q_EMIT TaskRestored(frame->Task());
        frame->Task()->Start();
    }
    if (!restoring.isEmpty())
        tmrrestore.start();
}

Tframemob* Tfrmcode::MakeFrame(const THistoryTask& spec, qint64 elapsedMs, const QList<THistorySms>& sms) {
    if (Plugin)
        Plugin->FHideWebUrl(false);
    ++iMaxID;
    auto* task = new TNumberTask(*client, spec, settings);
    if (elapsedMs >= 0)
        task->Resume(elapsedMs, sms);
    auto* frame = new Tframemob(task, ui->sbboxContents);
    ui->sbboxLayout->insertWidget(0, frame); // newest on top
    ChainAfter(frame);
    frame->setObjectName(QStringLiteral("task%1").arg(iMaxID));
    frame->installEventFilter(this); // its moves and resizes: in view or not
    connect(task, &TNumberTask::Charged, this, &Tfrmcode::AccountCharged);
    // The task tells the service; its frame goes at once, before the answer: the keyboard focus, in it, moves on
    // while the page still takes it.
    connect(frame, &Tframemob::ReleaseClicked, this, [this, frame] {
        TNumberTask* task = TakeTask(frame, TTaskOutcome::Released);
        const QString mob = task->Mobile();
        connect(task, &TNumberTask::ReleaseDone, this, [this, task, mob](const TServiceResult<TDone>& released) {
            EndAnswered(task);
            ReleaseAnswered(mob, released);
        });
        RemoveFrame(frame, [](TNumberTask* ending) { ending->Release(); });
        Awaiting(task, tr("正在释放号码 %1…").arg(mob));
    });
    connect(frame, &Tframemob::IgnoreClicked, this, [this, frame] {
        TNumberTask* task = TakeTask(frame, TTaskOutcome::Blacklisted);
        const QString mob = task->Mobile().trimmed();
        connect(task, &TNumberTask::BlacklistDone, this, [this, task, mob](const TServiceResult<int>& blacklisted) {
            EndAnswered(task);
            BlacklistAnswered(mob, blacklisted);
        });
        RemoveFrame(frame, [](TNumberTask* ending) { ending->Blacklist(); });
        Awaiting(task, tr("正在将号码 %1 加入黑名单…").arg(mob));
    });
    Q_EMIT HeldChanged();
    return frame;
}

TNumberTask* Tfrmcode::TakeTask(Tframemob* frame, TTaskOutcome outcome) {
    TNumberTask* task = frame->Task();
    task->setParent(this); // it outlives its frame until the service has answered
    Q_EMIT TaskEnded(task->Key(), outcome);
    return task;
}

void Tfrmcode::Awaiting(const TNumberTask* task, const QString& action) {
    Q_EMIT ActionDone(action);
    pipeline->Await(task->EndCall());
}

void Tfrmcode::EndAnswered(TNumberTask* task) {
    pipeline->AwaitEnded();
    task->deleteLater();
}

void Tfrmcode::FollowView(Tframemob* frame) {
    // The countdowns and poll counts of hundreds of frames change every second: only those in view are kept drawn.
    const QRect view(-ui->sbboxContents->pos(), ui->sbbox->viewport()->size());
    frame->SetInView(frame->geometry().intersects(view));
}

void Tfrmcode::ShowFrame(Tframemob* frame) {
    if (Frames().contains(frame))
        ui->sbbox->ensureWidgetVisible(frame);
}

void Tfrmcode::ShowTask(const TNumberTask* task) {
    for (Tframemob* frame : Frames()) {
        if (frame->Task() == task)
            ui->sbbox->ensureWidgetVisible(frame);
    }
}

int Tfrmcode::HeldNumbers() const {
    return static_cast<int>(Frames().size() + restoring.size());
}

void Tfrmcode::DropAllFrames() {
    tmrrestore.stop();
    restoring.clear();
    for (Tframemob* frame : Frames()) {
        frame->CloseTask();
        frame->hide();
        frame->deleteLater();
    }
    TaskAreaEmptied();
    Q_EMIT HeldChanged();
}

void Tfrmcode::RecordTasks(TTaskRecorder* recorder) {
    connect(this, &Tfrmcode::TaskStarted, recorder, &TTaskRecorder::Start);
    connect(this, &Tfrmcode::TaskRestored, recorder, &TTaskRecorder::Follow);
    connect(this, &Tfrmcode::TaskEnded, recorder, &TTaskRecorder::End);
}

namespace {

// What Tab reaches inside each child of holder, in the focus chain's order (the chain of the window: earlier moves
// may have taken them away from their widget's own place).
QHash<QWidget*, QList<QWidget*>> TabStops(QWidget* holder) {
    QHash<QWidget*, QList<QWidget*>> stops;
    QWidget* start = holder->window();
    for (QWidget* next = start->nextInFocusChain(); next != start; next = next->nextInFocusChain()) {
        if (!(next->focusPolicy() & Qt::TabFocus))
            continue;
        QWidget* child = next;
        while (child && child->parentWidget() != holder)
            child = child->parentWidget();
        if (child)
            stops[child] << next;
    }
    return stops;
}

} // namespace

void Tfrmcode::ChainAfter(Tframemob* top) {
    // A new widget joins the focus chain at its end, the frames in the order they were made: Tab would visit them
    // oldest first while the newest is on top. The frames below follow the top one as they read.
    const QHash<QWidget*, QList<QWidget*>> stops = TabStops(ui->sbboxContents);
    if (stops.value(top).isEmpty())
        return;
    QWidget* last = stops.value(top).last();
    for (int n = 0; n < ui->sbboxLayout->count(); ++n) {
        QWidget* below = ui->sbboxLayout->itemAt(n)->widget();
        if (!below || below == top)
            continue;
        for (QWidget* stop : stops.value(below)) {
            QWidget::setTabOrder(last, stop);
            last = stop;
        }
    }
}

QList<Tframemob*> Tfrmcode::Frames() const {
    QList<Tframemob*> frames;
    for (int n = 0; n < ui->sbboxLayout->count(); ++n) {
        auto* frame = qobject_cast<Tframemob*>(ui->sbboxLayout->itemAt(n)->widget());
        if (frame && !frame->Closing())
            frames.append(frame);
    }
    return frames;
}

void Tfrmcode::DelFrame(const QString& fname, TTaskState how) {
    const QList<Tframemob*> frames = Frames();
    for (auto it = frames.crbegin(); it != frames.crend(); ++it) {
        if ((*it)->objectName() == fname) {
            RemoveFrame(*it, [how](TNumberTask* task) { task->End(how); });
            return;
        }
    }
    TaskAreaEmptied();
    Q_EMIT HeldChanged();
}

void Tfrmcode::RemoveFrame(Tframemob* frame, const std::function<void(TNumberTask*)>& end) {
    if (frame->isAncestorOf(QApplication::focusWidget())) { // the keyboard stays on the page
        const QList<Tframemob*> frames = Frames();
        const qsizetype at = frames.indexOf(frame);
        if (Tframemob* next = frames.value(at + 1, frames.value(at - 1)); next && next != frame)
            next->FocusNumber();
        else
            ui->btnget->setFocus(Qt::OtherFocusReason);
    }
    end(frame->Task());
    frame->hide();
    // The frame may be inside its own click handler: it goes once that has returned.
    frame->deleteLater();
    TaskAreaEmptied();
    Q_EMIT HeldChanged();
}

void Tfrmcode::DelAllFrames(TTaskOutcome outcome) {
    tmrrestore.stop();
    for (const TOpenTask& open : std::exchange(restoring, {})) // not yet shown: they end all the same
        Q_EMIT TaskEnded(open.task.key, outcome);
    const QList<Tframemob*> frames = Frames();
    for (auto it = frames.crbegin(); it != frames.crend(); ++it) {
        Q_EMIT TaskEnded((*it)->Task()->Key(), outcome);
        (*it)->Task()->End(outcome == TTaskOutcome::Released ? TTaskState::Released : TTaskState::Closed);
        (*it)->hide();
        (*it)->deleteLater();
    }
    Q_EMIT HeldChanged();
}

void Tfrmcode::TaskAreaEmptied() {
    if (Frames().isEmpty() && Plugin)
        Plugin->FHideWebUrl(true);
}

void Tfrmcode::FocusProject() {
    FocusWithMark(ui->cbopro);
}

void Tfrmcode::btnfreeClick() {
    if (ShowMessageBox(tr("释放号码会同时停止任务，是否释放所有号码？"), NoticeCaption(), kAskCautious) != kIdOk)
        return;
    FocusWithMark(ui->btnget); // where the user goes on; it comes back there when the release has been answered
    // The frames stay until the service has released their numbers: a release that fails leaves them held there,
    // and they must stay in sight with their tasks.
    FreeNum(QString());
}

void Tfrmcode::edtnumExit() {
    const int value = WireInteger(ui->edtnum->text());
    if (value > ui->upnum->maximum())
        ui->edtnum->setText(QString::number(ui->upnum->maximum()));
    else if (value <= 0)
        ui->edtnum->setText(QStringLiteral("1"));
    const QSignalBlocker blocker(ui->upnum);
    ui->upnum->setValue(WireInteger(ui->edtnum->text()));
}

bool Tfrmcode::CheckSameMobile(const QString& mob) {
    const int i = SelectedIndex();
    if (i < 0)
        return true;
    const QList<Tframemob*> frames = Frames();
    for (auto it = frames.crbegin(); it != frames.crend(); ++it) {
        if (WireInteger((*it)->Task()->Pid()) == SLCbo[i].second->PID && (*it)->Mobile() == mob) {
            ShowNotice(tr("已存在相同项目号码,请更换号码或项目！"), true, 1000);
            return false;
        }
    }
    return true;
}

void Tfrmcode::btngetoneClick() {
    if (!CheckProject() || !FrmGetOne)
        return;
    if (FrmGetOne->Execute([this](const QString& mob) { return CheckSameMobile(mob); }))
        RequestMobile(FrmGetOne->Number());
}

void Tfrmcode::FreeNum(const QString& selmob) {
    Q_EMIT ActionDone(selmob.isEmpty() ? tr("正在释放所有号码…") : tr("正在释放号码 %1…").arg(selmob));
    releaseCall = client->Release(selmob, [this, selmob](const TServiceResult<TDone>& released) {
        releaseCall = TServiceCall();
        pipeline->AwaitEnded();
        ReleaseAnswered(selmob, released);
    });
    pipeline->Await(releaseCall);
}

void Tfrmcode::ReleaseAnswered(const QString& mob, const TServiceResult<TDone>& released) {
    const QString what = mob.isEmpty() ? tr("所有号码") : tr("号码 %1").arg(mob);
    if (!released.Ok()) {
        const TServiceFailure& failure = released.Failure();
        if (SessionTrouble(failure))
            return;
        const QString why = failure.kind() == TServiceFailure::Kind::Transport ? failure.Message() : QString();
        if (mob.isEmpty()) // the numbers are still held: their frames stay, and the user learns why
            Q_EMIT ActionDone(why.isEmpty() ? tr("所有号码释放失败，号码仍在本页")
                                            : tr("所有号码释放失败：%1，号码仍在本页").arg(why));
        else
            Q_EMIT ActionDone(why.isEmpty() ? tr("%1 释放失败").arg(what) : tr("%1 释放失败：%2").arg(what, why));
        ShowNotice(tr("号码释放发生了错误！"), true, 1000);
        return;
    }
    if (mob.isEmpty()) {
        DelAllFrames(TTaskOutcome::Released);
        TaskAreaEmptied();
    }
    Q_EMIT ActionDone(tr("%1 已释放").arg(what));
    ShowNotice(tr("号码释放成功！"), true, 1000);
    RefreshFigures();
}

void Tfrmcode::BlacklistAnswered(const QString& mob, const TServiceResult<int>& blacklisted) {
    const int count = blacklisted.Ok() ? blacklisted.Value() : -1;
    if (!blacklisted.Ok()) {
        const TServiceFailure& failure = blacklisted.Failure();
        if (SessionTrouble(failure))
            return;
        const QString why = failure.kind() == TServiceFailure::Kind::Transport ? failure.Message() : QString();
        Q_EMIT ActionDone(why.isEmpty() ? tr("号码 %1 加入黑名单失败").arg(mob)
                                        : tr("号码 %1 加入黑名单失败：%2").arg(mob, why));
        ShowNotice(tr("加黑号码失败"), true, 1000);
        return;
    }
    Q_EMIT ActionDone(tr("号码 %1 已加入黑名单").arg(mob));
    ShowNotice(tr("加黑%1个号码成功").arg(count), true, 1000);
    RefreshFigures();
}
