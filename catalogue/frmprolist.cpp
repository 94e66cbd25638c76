/*
 * Sizes the catalogue list's columns to their captions and words, then connects the search box,
 * the type and favourite filters, the pager links and the favourite buttons to requests sent
 * through the pipeline. The answers come back to getprolist, getfavlist and setfav through the
 * routes registered in the constructor. Every list request carries the stored filter state (page,
 * type, keyword, favourite filter), so the controls update those fields first and then call
 * LoadPage. showlist asks for the favourites first, and their answer usually loads page 1, so rows
 * are marked against freshly fetched favourites. setfav replaces FavList with the service's answer
 * and re-marks the listed rows without reloading the page.
 */
#include "frmprolist.h"

#include "actionlabel.h"
#include "dllimport.h"
#include "focusstyle.h"
#include "global.h"
#include "osutils.h"
#include "palettecolours.h"
#include "pipeline.h"
#include "platform.h"
#include "serviceanswers.h"

#include "ui_frmprolist.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The enum follows the tree's column order; ColCount is the number of columns and bounds every
// per-column loop.
enum Column { ColId, ColName, ColType, ColPrice, ColUrl, ColState, ColFav, ColCount };

constexpr int kRowHeight = 20;

// The favourite column's words; a row's mark is read back to colour it.
QString FavText() {
    // Rows are written and later read back with these same strings, so a mark compares equal only
    // if both come from the same translation.
    return Tframepro::tr("已收藏");
}
QString NotFavText() {
    return Tframepro::tr("未收藏");
}

// The keyword without leading and trailing blanks and control characters.
QString TrimKey(const QString& text) {
    // Code units up to 32 are the space and the ASCII control characters: " \tabc def\n" becomes
    // "abc def", and blanks inside the keyword are kept.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

Tframepro::Tframepro(THttpPipeline* pipeline, QWidget* parent)
    : QWidget(parent), ui(new Ui::Tframepro), pipeline(pipeline) {
    ui->setupUi(this);
    ui->listpro->header()->setStretchLastSection(false);
    // Indexed by Column; -1 leaves that column at the width the form gives it.
    const int widths[] = {70, 150, 70, 60, 250, -1, 60};
    // At least as wide as the column's caption, and the type and favourite columns as their words, in any
    // language.
    const QFontMetrics fm = ui->listpro->header()->fontMetrics();
    int designed = 0;
    int total = 0;
    for (int c = 0; c < ColCount; ++c) {
        // The caption's width plus a 12-pixel margin is the least a column gets.
        int need = fm.horizontalAdvance(ui->listpro->headerItem()->text(c));
        if (c == ColType)
            for (const char* type : {"0", "1", "2"})
                need = std::max(need, fm.horizontalAdvance(ProTypeText(QLatin1String(type))));
        if (c == ColFav)
            need = std::max({need, fm.horizontalAdvance(FavText()), fm.horizontalAdvance(NotFavText())});
        if (widths[c] > 0)
            ui->listpro->setColumnWidth(c, std::max(widths[c], need + 12));
        // designed adds up the intended widths and total the widths actually set, so their
        // difference is how much the minimums widened the list.
        designed += widths[c] > 0 ? widths[c] : ui->listpro->columnWidth(c);
        total += ui->listpro->columnWidth(c);
    }
    // Longer words (English) would push the last columns behind a scroll bar: the address, the one column whose
    // text is elided anyway, gives the room back.
    if (total > designed) {
        const int least = fm.horizontalAdvance(ui->listpro->headerItem()->text(ColUrl)) + 12;
        // If the type and favourite columns grew by 30 and 20 pixels, the address drops from 250
        // to 200, but never below its own caption plus 12.
        ui->listpro->setColumnWidth(ColUrl, std::max(least, widths[ColUrl] - (total - designed)));
    }

    // A child of the viewport, centred by a layout on that viewport, so it shows inside the list's
    // area.
    lblempty = new QLabel(tr("还没有收藏项目，点击“搜索”查看全部项目"), ui->listpro->viewport());
    lblempty->setObjectName(QStringLiteral("lblempty"));
    lblempty->setAlignment(Qt::AlignCenter);
    lblempty->setWordWrap(true);
    lblempty->hide();
    (new QVBoxLayout(ui->listpro->viewport()))->addWidget(lblempty);

    connect(ui->btnsearch, &QPushButton::clicked, this, &Tframepro::btnsearchClick);
    connect(ui->edtkey, &QLineEdit::returnPressed, ui->btnsearch, &QPushButton::click); // edtkeyKeyPress
    connect(ui->cbofav, &QComboBox::currentIndexChanged, this, &Tframepro::cbofavChange);
    // The project type filters at once, as the favourite filter does.
    connect(ui->cbtype, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index == iprotype)
            return;
        iprotype = index;
        LoadPage(1);
    });
    // The filter is what turns a left-button release on a link into a page request.
    for (QLabel* link : PagerLinks()) {
        StyleAsLink(link);
        MakeActionLabel(link); // every page is reachable by the keyboard
        link->installEventFilter(this);
    }
    ui->listpro->installEventFilter(this);
    // F5 loads the page shown again, as in a browser.
    auto* refresh = new QShortcut(
        QKeySequence::Refresh, this, this, [this] { LoadPage(std::max(1, iCurPage)); }, Qt::WidgetWithChildrenShortcut);
    refresh->setObjectName(QStringLiteral("refresh"));
    connect(ui->btnfav, &QPushButton::clicked, this, &Tframepro::btnfavClick);
    connect(ui->btncanelfav, &QPushButton::clicked, this, &Tframepro::btncanelfavClick);

    // A routed action's answer is passed to the member named in its lambda; only the two list
    // requests carry a third argument.
    pipeline->Route(
        QStringLiteral("getprolist"), [this](const QString& a) { getprolist(a); }, tr("正在获取项目列表"));
    pipeline->Route(
        QStringLiteral("getfavlist"), [this](const QString& a) { getfavlist(a); }, tr("正在获取已收藏项目"));
    pipeline->Route(QStringLiteral("setfav"), [this](const QString& a) { setfav(a); });
}

Tframepro::~Tframepro() = default;

// Only the favourites are asked for here; the list itself is requested from getfavlist once they
// arrive.
void Tframepro::showlist(const QString& key) {
    FavList.clear();
    iprotype = 0;
    favtype = 0;
    SearchKey = TrimKey(key);
    if (!key.isEmpty()) { // the filters shown say what is searched
        ui->edtkey->setText(SearchKey);
        // Blocked so that setting the indexes starts no list request of its own before the
        // favourites are in.
        const QSignalBlocker typeBlocker(ui->cbtype);
        const QSignalBlocker favBlocker(ui->cbofav);
        ui->cbtype->setCurrentIndex(0);
        ui->cbofav->setCurrentIndex(0);
    }
    pipeline->ExecCMD(QStringLiteral("getfavlist"), {});
}

// The pager stays visible, but all four links are disabled.
void Tframepro::ResetPage() {
    ui->listpro->clear();
    lblempty->hide();
    FavList.clear();
    iCurPage = 0;
    iSumPage = 0;
    iprotype = 0;
    favtype = 0;
    SearchKey.clear();
    ui->edtkey->clear();
    {
        const QSignalBlocker typeBlocker(ui->cbtype);
        const QSignalBlocker favBlocker(ui->cbofav);
        ui->cbtype->setCurrentIndex(0);
        ui->cbofav->setCurrentIndex(0);
    }
    ui->lblsumpage->setText(tr("总页数"));
    for (QLabel* link : PagerLinks()) // no page to go to yet
        SetLinkEnabled(link, false);
    ShowPager(true);
}

// iCurPage is set before the answer arrives, because getprolist uses it for the pager text and the
// link states.
void Tframepro::LoadPage(int page) {
    iCurPage = page;
    // Each value is escaped on its own by the pipeline, so a keyword with "&" stays one value.
    pipeline->ExecCMD(QStringLiteral("getprolist"), {{QStringLiteral("pagesize"), QString::number(kPageSize)},
                                                     {QStringLiteral("ipageno"), QString::number(page)},
                                                     {QStringLiteral("protype"), QString::number(iprotype)},
                                                     {QStringLiteral("keystr"), SearchKey},
                                                     {QStringLiteral("favtype"), QString::number(favtype)}});
}

void Tframepro::ShowPager(bool b) {
    ui->lblsumpage->setVisible(b);
    for (QLabel* link : PagerLinks())
        link->setVisible(b);
}

void Tframepro::getfavlist(const QString& sRtn) {
    // "null" means there are no favourites.
    if (sRtn == QLatin1String("null")) {
        FavList.clear();
        if (!SearchKey.isEmpty()) { // a search asked for from elsewhere: its projects, favourites or not
            LoadPage(1);
            return;
        }
        for (QLabel* link : PagerLinks()) // nothing listed: no page to go to
            SetLinkEnabled(link, false);
        // The hint shows only when the list really has no rows.
        lblempty->setVisible(ui->listpro->topLevelItemCount() == 0);
        return;
    }
    // If the answer cannot be read, FavList keeps its previous value and page 1 is still loaded.
    if (const auto fav = FavListOf(sRtn))
        FavList = *fav;
    LoadPage(1);
}

// Each record's fields by index: 0 id, 1 name, 2 address, 3 price, 4 type, 5 state ("1" shows as
// normal, anything else as under review).
void Tframepro::getprolist(const QString& sRtn) {
    ui->listpro->clear();
    lblempty->hide();
    const TProPage page = ReadProPage(sRtn);
    if (page.total > 0) {
        QList<QTreeWidgetItem*> rows;
        rows.reserve(page.records.size());
        for (const QStringList& f : page.records) {
            auto* item = new QTreeWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setText(ColId, f[0]);
            item->setText(ColName, f[1]);
            item->setText(ColType, ProTypeText(f[4]));
            item->setText(ColPrice, PriceText(f[3]));
            item->setText(ColUrl, f[2]);
            item->setText(ColState, f[5] == QLatin1String("1") ? tr("正常") : tr("审核中"));
            const bool favourite = IsFavourite(FavList, f[0]);
            item->setText(ColFav, favourite ? FavText() : NotFavText());
            // The check box sits in the id column; favourites start out ticked.
            item->setCheckState(ColId, favourite ? Qt::Checked : Qt::Unchecked);
            for (int c = 0; c < ColCount; ++c)
                item->setSizeHint(c, QSize(0, kRowHeight));
            listproAdvancedCustomDrawItem(item);
            rows.append(item);
        }
        ui->listpro->addTopLevelItems(rows); // one redraw for the page
        // This rounds up: 31 records give 31/15 = 2 plus 1 for the remainder, so 3 pages.
        iSumPage = page.total / kPageSize + (page.total % kPageSize != 0 ? 1 : 0);
        // The first and previous links go dark on page 1, and next and last on the final page.
        SetLinkEnabled(ui->lblfirst, iCurPage != 1);
        SetLinkEnabled(ui->lblpre, iCurPage != 1);
        SetLinkEnabled(ui->lblnext, iCurPage != iSumPage);
        SetLinkEnabled(ui->lbllast, iCurPage != iSumPage);
        ui->lblsumpage->setText(tr("页数 %1/%2 共%3条记录").arg(iCurPage).arg(iSumPage).arg(page.total));
        ShowPager(true);
    }
    // Reached both when total is 0 and when the page brought no records.
    if (ui->listpro->topLevelItemCount() == 0) {
        for (QLabel* link : PagerLinks())
            SetLinkEnabled(link, false);
        ShowPager(false);
    }
}

// The type comes from the combo box here, because the search may run with a type the user chose
// but that has not been sent yet.
void Tframepro::btnsearchClick() {
    iprotype = ui->cbtype->currentIndex();
    SearchKey = TrimKey(ui->edtkey->text());
    LoadPage(1);
}

void Tframepro::cbofavChange(int index) {
    if (index == favtype)
        return;
    favtype = index;
    LoadPage(1);
}

QList<QLabel*> Tframepro::PagerLinks() const {
    return {ui->lblfirst, ui->lblpre, ui->lblnext, ui->lbllast};
}

bool Tframepro::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->listpro && event->type() == QEvent::KeyPress) {
        // The list holds one page: Page Up and Page Down turn it, where the pager can.
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Page Up and Page Down are swallowed even when the pager cannot move, so the tree does
        // not scroll on its own; other keys are passed on.
        QLabel* link = key == Qt::Key_PageUp ? ui->lblpre : key == Qt::Key_PageDown ? ui->lblnext : nullptr;
        if (!link)
            return QWidget::eventFilter(watched, event);
        if (link->isVisible() && link->isEnabled())
            link == ui->lblpre ? lblpreClick() : lblnextClick();
        return true;
    }
    // A release on a disabled link does nothing.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QWidget*>(watched)->isEnabled() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == ui->lblfirst)
            lblfirstClick();
        else if (watched == ui->lblpre)
            lblpreClick();
        else if (watched == ui->lblnext)
            lblnextClick();
        else if (watched == ui->lbllast)
            lbllastClick();
    }
    return QWidget::eventFilter(watched, event);
}

void Tframepro::lblfirstClick() {
    LoadPage(1);
}

void Tframepro::lblpreClick() {
    // From page 1 this stays on page 1.
    LoadPage(iCurPage - 1 <= 0 ? 1 : iCurPage - 1);
}

void Tframepro::lblnextClick() {
    // On page 3 of 3 this reloads page 3.
    LoadPage(std::max(1, iCurPage + 1 > iSumPage ? iSumPage : iCurPage + 1)); // no page loaded yet: page 1
}

void Tframepro::lbllastClick() {
    LoadPage(std::max(1, iSumPage));
}

void Tframepro::btnfavClick() {
    ChangeFav(0);
}

void Tframepro::btncanelfavClick() {
    ChangeFav(1);
}

// ifavopr is kept for setfav, which reads it to word its notice. When adding, rows that are
// already favourites are left out; when removing, every ticked row is sent. With nothing to send,
// no question is asked.
void Tframepro::ChangeFav(int opr) {
    ifavopr = opr;
    QString ids;
    for (int i = 0; i < ui->listpro->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ui->listpro->topLevelItem(i);
        if (item->checkState(ColId) != Qt::Checked)
            continue;
        const QString id = item->text(ColId);
        if (opr == 0 && IsFavourite(FavList, id))
            continue;
        JoinWith(ids, id, QStringLiteral(","));
    }
    if (ids.isEmpty())
        return;
    const QString question = opr == 0 ? tr("确定要收藏选定的项目吗？") : tr("确定要取消收藏选定的项目吗？");
    // Any answer other than kIdOk cancels and sends nothing.
    if (ShowMessageBox(question, NoticeCaption(), opr == 0 ? 4 : kAskCautious) != kIdOk)
        return;
    // The list goes on from the first row asked for, once the answer is in.
    for (int i = 0; i < ui->listpro->topLevelItemCount(); ++i) {
        if (ui->listpro->topLevelItem(i)->checkState(ColId) == Qt::Checked) {
            ui->listpro->setCurrentItem(ui->listpro->topLevelItem(i));
            break;
        }
    }
    FocusWithMark(ui->listpro);
    pipeline->ExecCMD(QStringLiteral("setfav"),
                      {{QStringLiteral("favtype"), QString::number(opr)}, {QStringLiteral("pid"), ids}});
}

void Tframepro::setfav(const QString& sRtn) {
    // The answer is the new favourite list; if it cannot be read, the list, FavList and the marks
    // stay as they were.
    const bool adding = ifavopr == 0;
    const auto fav = FavListOf(sRtn);
    if (!fav) {
        ShowNotice(adding ? tr("收藏失败") : tr("取消收藏失败"), true, 1000);
        return;
    }
    Q_EMIT FavouritesChanged(); // the get-code page's picker loads the new favourites on its next visit
    FavList = *fav;
    RefreshFavMarks();
    ShowNotice(adding ? tr("收藏成功") : tr("取消收藏成功"), true, 1000);
}

void Tframepro::RefreshFavMarks() {
    for (int i = 0; i < ui->listpro->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui->listpro->topLevelItem(i);
        SetRowMark(item, IsFavourite(FavList, item->text(ColId)));
    }
}

// For example, a favourite row the user unticked stays unticked while its mark is still right.
void Tframepro::SetRowMark(QTreeWidgetItem* item, bool favourite) {
    const QString mark = favourite ? FavText() : NotFavText();
    if (item->text(ColFav) == mark)
        return; // a right mark keeps the box as the user left it
    item->setText(ColFav, mark);
    item->setCheckState(ColId, favourite ? Qt::Checked : Qt::Unchecked);
    listproAdvancedCustomDrawItem(item);
}

void Tframepro::listproAdvancedCustomDrawItem(QTreeWidgetItem* item) {
    // Favourites take the palette's link brush; other rows clear the role so the list's default
    // colour applies.
    const bool blue = item->text(ColFav) == FavText();
    for (int c = 0; c < ColCount; ++c) {
        if (blue)
            item->setForeground(c, ui->listpro->palette().brush(QPalette::Link));
        else
            item->setData(c, Qt::ForegroundRole, QVariant()); // the list's own colour
    }
}
