/*
 * Drives the project list page Tframepro against the scripted server of PageFixture. init builds a
 * fresh fixture and frame for every test. open scripts the favourites and list answers and calls
 * showlist, load scripts a list answer and calls LoadPage, and settle waits for the pipeline to go
 * idle. Rows are read back through RowText as one string each, so a whole row, its box and its
 * colour compare at once. The tests cover the layout, the parsing of favourites and list answers,
 * prices, cancelling, keyword encoding, paging by mouse and keyboard, the filters, and the setfav
 * question, request and answer.
 */
#include "frmprolist.h"
#include "pagefixture.h"
#include "platform.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

// One row as the list shows it: the seven columns, the box ("+" ticked) and "blue" for a blue row.
QString RowText(const QTreeWidgetItem* item) {
    // Cells are joined with '|', e.g. "12|abc|发短信|0.5|abc/reg|正常|未收藏|-" for an unticked row that
    // is not blue.
    QStringList cells;
    for (int c = 0; c < item->columnCount(); ++c)
        cells.append(item->text(c));
    cells.append(item->checkState(0) == Qt::Checked ? QStringLiteral("+") : QStringLiteral("-"));
    // The role must also be set on the item, so a default brush that happens to be blue is not
    // taken for a marked row.
    const bool blue = item->foreground(0).color() == QColor(Qt::blue) && item->data(0, Qt::ForegroundRole).isValid();
    if (blue)
        cells.append(QStringLiteral("blue"));
    return cells.join(u'|');
}

} // namespace

class TestFrmProList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void listLooksAsDesigned();
    void favouritesAnswer_data();
    void favouritesAnswer();
    void listAnswer_data();
    void listAnswer();
    void prices_data();
    void prices();
    void cancelKeepsRows();
    void keywordIsOneValue();
    void pagingLinks();
    void pagingByKeyboard_data();
    void pagingByKeyboard();
    void pagingBounds();
    void pagingBeforeAnyList_data();
    void pagingBeforeAnyList();
    void emptyListHasNoLivePager();
    void searchAndFavouriteFilter();
    void changeFavRequest_data();
    void changeFavRequest();
    void setfavAnswer_data();
    void setfavAnswer();

private:
    // Found by object name; null if the page has no such child.
    QTreeWidget* list() const { return frame->findChild<QTreeWidget*>(QStringLiteral("listpro")); }
    QLabel* label(const char* name) const { return frame->findChild<QLabel*>(QLatin1String(name)); }
    QStringList rows() const;
    // Waits until every request out has been answered and handled.
    bool settle();
    // Starts the page with the favourites answer and then the list answer.
    void open(const QByteArray& favAnswer, const QByteArray& listAnswer);
    // Asks for a page and waits for its answer.
    void load(int page, const QByteArray& listAnswer);
    // Clicks 4 pixels in from the left at mid-height, where the link text starts, then processes
    // events so the click's handler has run before the caller checks.
    void clickLink(const char* name);
    // Ticks the rows whose first column, the ID, is in ids and unticks every other row.
    void tick(const QStringList& ids);

    std::unique_ptr<PageFixture> f;
    std::unique_ptr<Tframepro> frame;
};

void TestFrmProList::init() {
    // PageFixture is built before the frame because the frame is given its pipeline.
    f = std::make_unique<PageFixture>(TTiming()); // the catalogue runs on the program's own time limits
    frame = std::make_unique<Tframepro>(&f->pipeline, nullptr);
    frame->resize(900, 500);
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
}

void TestFrmProList::cleanup() {
    // The frame is destroyed before the fixture whose pipeline it holds.
    frame.reset();
    f.reset();
}

QStringList TestFrmProList::rows() const {
    QStringList out;
    for (int i = 0; i < list()->topLevelItemCount(); ++i)
        out.append(RowText(list()->topLevelItem(i)));
    return out;
}

bool TestFrmProList::settle() {
    // Gives up after 20 seconds and returns false, which callers pass to QVERIFY.
    return QTest::qWaitFor([this] { return f->pipeline.Outstanding() == 0 && f->pipeline.bhttpdone; }, 20000);
}

void TestFrmProList::open(const QByteArray& favAnswer, const QByteArray& listAnswer) {
    // Both answers are scripted before showlist, which asks for the favourites first and then the
    // list.
    f->server.script(QStringLiteral("getfavlist"), favAnswer);
    f->server.script(QStringLiteral("getprolist"), listAnswer);
    frame->showlist();
    QVERIFY(settle());
}

void TestFrmProList::load(int page, const QByteArray& listAnswer) {
    f->server.script(QStringLiteral("getprolist"), listAnswer);
    frame->LoadPage(page);
    QVERIFY(settle());
}

void TestFrmProList::clickLink(const char* name) {
    QLabel* link = label(name);
    QVERIFY(link);
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
    QCoreApplication::processEvents();
}

void TestFrmProList::tick(const QStringList& ids) {
    for (int i = 0; i < list()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list()->topLevelItem(i);
        item->setCheckState(0, ids.contains(item->text(0)) ? Qt::Checked : Qt::Unchecked);
    }
}

void TestFrmProList::listLooksAsDesigned() {
    QTreeWidget* listpro = list();
    QVERIFY(listpro);
    const QStringList headers{"项目ID", "项目名", "项目类型", "单价(元)", "项目地址", "状态", "收藏状态"};
    QCOMPARE(listpro->columnCount(), headers.size());
    for (int c = 0; c < headers.size(); ++c)
        QCOMPARE(listpro->headerItem()->text(c), headers[c]);
    // Column 5, the state, has no fixed width checked.
    for (const auto& [c, w] :
         std::initializer_list<std::pair<int, int>>{{0, 70}, {1, 150}, {2, 70}, {3, 60}, {4, 250}, {6, 60}})
        QCOMPARE(listpro->columnWidth(c), w);
    QCOMPARE(listpro->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(listpro->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(listpro->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!listpro->isHeaderHidden());

    // Before the first answer the pager shows its first text, every link enabled.
    QCOMPARE(label("lblsumpage")->text(), QStringLiteral("总页数"));
    for (const char* name : {"lblfirst", "lblpre", "lblnext", "lbllast"}) {
        QVERIFY(label(name)->isVisible());
        QVERIFY(label(name)->isEnabled());
    }
    const auto* edtkey = frame->findChild<QLineEdit*>(QStringLiteral("edtkey"));
    QCOMPARE(edtkey->placeholderText(), QStringLiteral("请输入搜索关键词"));
    QCOMPARE(frame->findChild<QPushButton*>(QStringLiteral("btnsearch"))->text(), QStringLiteral("搜    索"));
    QCOMPARE(frame->findChild<QComboBox*>(QStringLiteral("cbtype"))->count(), 4);
    QCOMPARE(frame->findChild<QComboBox*>(QStringLiteral("cbofav"))->itemText(1), QStringLiteral("已收藏"));

    // Two rows; the data rows must be tickable but not editable, each 20 pixels high.
    open("OK|12,", "2\n12`abc`abc/reg`0.5`1`1\n13`b`u`1`0`0");
    QCOMPARE(listpro->topLevelItemCount(), 2);
    const QTreeWidgetItem* row = listpro->topLevelItem(0);
    QVERIFY(row->flags() & Qt::ItemIsUserCheckable);
    QVERIFY(!(row->flags() & Qt::ItemIsEditable));
    QCOMPARE(listpro->visualItemRect(row).height(), 20);
}

// "OK|12,@34," gives ",12,34,": ids separated by '@' are stored wrapped in commas. Only the exact
// "null" skips the list request; "null " with a blank, "OK" alone and an ERR answer still ask for
// it, with no favourites.
void TestFrmProList::favouritesAnswer_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("favList");
    QTest::addColumn<bool>("listAsked");

    QTest::newRow("null") << QByteArray("null") << QString() << false;
    QTest::newRow("OK and ids") << QByteArray("OK|12,@34,") << QStringLiteral(",12,34,") << true;
    QTest::newRow("OK alone") << QByteArray("OK") << QString() << true;
    QTest::newRow("refused") << QByteArray("ERR|12,") << QString() << true;
    QTest::newRow("null with a blank") << QByteArray("null ") << QString() << true;
}

void TestFrmProList::favouritesAnswer() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, favList);
    QFETCH(bool, listAsked);

    // The list answer "0" gives no rows.
    open(answer, "0");
    QCOMPARE(frame->favList(), favList);
    const auto fav = f->server.requestsOf(QStringLiteral("getfavlist"));
    QCOMPARE(fav.size(), 1);
    // Every favourites request carries the fixture's token as its last parameter.
    QVERIFY(fav[0].target.endsWith("&token=tok42&"));
    const auto lists = f->server.requestsOf(QStringLiteral("getprolist"));
    QCOMPARE(lists.size(), listAsked ? 1 : 0);
    QCOMPARE(f->view.waitTexts.first(), QStringLiteral("正在获取已收藏项目"));
    // Without favourites the empty list says what to do, until a list comes.
    const auto* hint = frame->findChild<QLabel*>(QStringLiteral("lblempty"));
    QCOMPARE(hint->isHidden(), listAsked);
    if (!listAsked) {
        QCOMPARE(hint->text(), QStringLiteral("还没有收藏项目，点击“搜索”查看全部项目"));
        // The hint goes away once any list answer has been handled, even an empty one.
        load(1, "0");
        QVERIFY(hint->isHidden());
        return;
    }
    QCOMPARE(f->view.waitTexts.last(), QStringLiteral("正在获取项目列表"));
    // The first list request: page size 15, page 1, every type, empty keyword and every favourite
    // state.
    QCOMPARE(lists[0].target,
             QByteArray("/http.aspx?action=getprolist&uid=demo&token=tok42&pagesize=15&ipageno=1&protype=0&keystr=&"
                        "favtype=0"));
    QCOMPARE(frame->curPage(), 1);

    // A later answer that is not a favourites list leaves the known ones.
    f->server.script(QStringLiteral("getfavlist"), "OK|56,");
    frame->showlist();
    QVERIFY(settle());
    // Called directly with an answer that is not a list, so the ",56," from the reload stays.
    frame->getfavlist(QStringLiteral("whatever"));
    QCOMPARE(frame->favList(), QStringLiteral(",56,"));
    QVERIFY(settle());
}

// Pages come from the total in the first line at 15 per page: 15 gives 1 page, 30 gives 2 and 31
// gives 3. links holds one digit per link, so "0011" on page 1 of 3 disables first and previous.
void TestFrmProList::listAnswer_data() {
    QTest::addColumn<QByteArray>("favAnswer");
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("sumPage");
    QTest::addColumn<QString>("links"); // first, pre, next, last: 1 enabled
    QTest::addColumn<QString>("sumText");

    const QByteArray one = "\n12`abc`abc/reg`0.5`1`1";
    const QString row12 = QStringLiteral("12|abc|发短信|0.5|abc/reg|正常|未收藏|-");
    QTest::newRow("15 on page 1 of 1") << QByteArray("null") << 1 << "15" + one << QStringList{row12} << 1 << "0000"
                                       << QStringLiteral("页数 1/1 共15条记录");
    QTest::newRow("30 on page 2 of 2") << QByteArray("null") << 2 << "30" + one << QStringList{row12} << 2 << "1100"
                                       << QStringLiteral("页数 2/2 共30条记录");
    QTest::newRow("31 on page 1 of 3") << QByteArray("null") << 1 << "31" + one << QStringList{row12} << 3 << "0011"
                                       << QStringLiteral("页数 1/3 共31条记录");
    QTest::newRow("31 on page 2 of 3") << QByteArray("null") << 2 << "31" + one << QStringList{row12} << 3 << "1111"
                                       << QStringLiteral("页数 2/3 共31条记录");
    QTest::newRow("favourite row") << QByteArray("OK|12,") << 1 << "1" + one
                                   << QStringList{QStringLiteral("12|abc|发短信|0.5|abc/reg|正常|已收藏|+|blue")} << 1
                                   << "0000" << QStringLiteral("页数 1/1 共1条记录");
    // The expected rows show the field order ID, name, address, price, type and state. Type 0, 1
    // and 2 show as 收短信, 发短信 and 收发短信, and any other type as 未知类型. State 1 shows 正常, while 0 and 2
    // show 审核中. Fields after the sixth are ignored.
    QTest::newRow("types and states") << QByteArray("null") << 1
                                      << QByteArray("4\r\n1`a`u`1`0`0\r\n2`b`u`1`1`2\r\n3`c`u`1`2`1\r\n4`d`u`1`7`1`x`y")
                                      << QStringList{"1|a|收短信|1|u|审核中|未收藏|-", "2|b|发短信|1|u|审核中|未收藏|-",
                                                     "3|c|收发短信|1|u|正常|未收藏|-", "4|d|未知类型|1|u|正常|未收藏|-"}
                                      << 1 << "0000" << QStringLiteral("页数 1/1 共4条记录");
    // Lines with five fields, empty lines and the line whose sixth field is empty are dropped. The
    // total still says 3, though only one row shows.
    QTest::newRow("short lines and empty lines skipped")
        << QByteArray("null") << 1 << QByteArray("3\n1`a`u`1`0\n\n2`b`u`1`0`\n3`c d`u`1`0`1\n")
        << QStringList{"3|c d|收短信|1|u|正常|未收藏|-"} << 1 << "0000" << QStringLiteral("页数 1/1 共3条记录");
    QTest::newRow("empty fields inside count")
        << QByteArray("null") << 1 << QByteArray("1\n5``u``0`1") << QStringList{"5||收短信||u|正常|未收藏|-"} << 1
        << "0000" << QStringLiteral("页数 1/1 共1条记录");
    // IDs are matched whole against ",12,34,", so 123 is not marked although it starts with 12.
    QTest::newRow("marks of ,12,34,") << QByteArray("OK|12,@34,") << 1
                                      << QByteArray("4\n1`a`u`1`0`1\n12`b`u`1`0`1\n34`c`u`1`0`1\n123`d`u`1`0`1")
                                      << QStringList{"1|a|收短信|1|u|正常|未收藏|-",
                                                     "12|b|收短信|1|u|正常|已收藏|+|blue",
                                                     "34|c|收短信|1|u|正常|已收藏|+|blue",
                                                     "123|d|收短信|1|u|正常|未收藏|-"}
                                      << 1 << "0000" << QStringLiteral("页数 1/1 共4条记录");
    // Without rows the pager hides.
    for (const char* answer : {"", "0", "-3", "abc", "login_error ", "2\n1`a`u`1`0"})
        QTest::newRow(qPrintable(QStringLiteral("no rows: '%1'").arg(QLatin1String(answer))))
            << QByteArray("null") << 1 << QByteArray(answer) << QStringList{} << 0 << QString() << QString();
}

void TestFrmProList::listAnswer() {
    QFETCH(QByteArray, favAnswer);
    QFETCH(int, page);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, rows);
    QFETCH(int, sumPage);
    QFETCH(QString, links);
    QFETCH(QString, sumText);

    open(favAnswer, "0");
    load(page, answer);
    // this-> is needed because the fetched rows shadows the member.
    QCOMPARE(this->rows(), rows);
    const bool shown = !rows.isEmpty();
    QCOMPARE(label("lblsumpage")->isVisible(), shown);
    for (const char* name : {"lblfirst", "lblpre", "lblnext", "lbllast"})
        QCOMPARE(label(name)->isVisible(), shown);
    if (!shown)
        return;
    QCOMPARE(frame->sumPage(), sumPage);
    QCOMPARE(label("lblsumpage")->text(), sumText);
    const char* names[] = {"lblfirst", "lblpre", "lblnext", "lbllast"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(label(names[i])->isEnabled(), links[i] == u'1');
}

void TestFrmProList::prices_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    // The price column trims trailing zeros and rounds to two places, "1.236" to "1.24"; text that
    // is not a number is shown as it comes.
    QTest::newRow("0") << "0"
                       << "0";
    QTest::newRow("-1") << "-1"
                        << "-1";
    QTest::newRow("abc") << "abc"
                         << "abc";
    QTest::newRow("3.000") << "3.000"
                           << "3";
    QTest::newRow("0.50") << "0.50"
                          << "0.5";
    QTest::newRow("1.236") << "1.236"
                           << "1.24";
    QTest::newRow("2.00") << "2.00"
                          << "2";
    QTest::newRow("half to even") << "0.125"
                                  << "0.12";
    QTest::newRow("empty") << ""
                           << "";
}

void TestFrmProList::prices() {
    QFETCH(QString, field);
    QFETCH(QString, shown);
    open("null", "0");
    // The same under a locale whose group separator is the service's decimal point.
    const QLocale before;
    for (const char* locale : {"C", "de_DE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        load(1, "1\n7`p`u`" + field.toUtf8() + "`0`1");
        QLocale::setDefault(before);
        QCOMPARE(list()->topLevelItemCount(), 1);
        QCOMPARE(list()->topLevelItem(0)->text(3), shown);
    }
}

void TestFrmProList::cancelKeepsRows() {
    // 31 records give 3 pages, so the next link is live.
    open("none", "31\n1`a`u`1`0`1\n2`b`u`1`0`1");
    const QStringList before = rows();
    // Holding the answer keeps the page-2 request pending, so it can be cancelled.
    f->server.hold(QStringLiteral("getprolist"));
    clickLink("lblnext");
    QTRY_COMPARE(f->server.requestsOf(QStringLiteral("getprolist")).size(), 2);
    QVERIFY(f->pipeline.CancelHttp());
    QCOMPARE(rows(), before);
    // The page number moves when the request is made, even though its answer never shows.
    QCOMPARE(frame->curPage(), 2); // the page asked for
    QVERIFY(label("lblsumpage")->isVisible());
    f->server.release();
    // The held answer still arrives after the cancel, but the rows stay as they were.
    QTRY_COMPARE(f->server.answered(QStringLiteral("getprolist")), 2);
    QCOMPARE(rows(), before);
}

// sent[2] is the third list request: open's, the type change's, then the search's.
void TestFrmProList::keywordIsOneValue() {
    open("none", "0");
    auto* edtkey = frame->findChild<QLineEdit*>(QStringLiteral("edtkey"));
    frame->findChild<QComboBox*>(QStringLiteral("cbtype"))->setCurrentIndex(2); // filters at once
    QVERIFY(settle());
    // The keyword is trimmed, and its '&' and '=' are sent as %26 and %3D, so it stays one keystr
    // value and cannot add a favtype.
    edtkey->setText(QStringLiteral(" \t淘宝 网&favtype=1 "));
    QTest::keyClick(edtkey, Qt::Key_Return); // Enter clicks the search button
    QVERIFY(settle());
    const auto sent = f->server.requestsOf(QStringLiteral("getprolist"));
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent[2].params.value(QStringLiteral("keystr")), QStringLiteral("淘宝 网&favtype=1"));
    QCOMPARE(sent[2].params.value(QStringLiteral("favtype")), QStringLiteral("0"));
    QCOMPARE(sent[2].params.value(QStringLiteral("protype")), QStringLiteral("2"));
    QVERIFY(sent[2].target.contains("keystr=%E6%B7%98%E5%AE%9D%20%E7%BD%91%26favtype%3D1&favtype=0"));
}

void TestFrmProList::pagingLinks() {
    // 31 records give 3 pages. The steps go last to 3, previous to 2 and 1, next to 2 and 3, and
    // first back to 1.
    const QByteArray answer = "31\n1`a`u`1`0`1";
    open("none", answer);
    const auto pageAsked = [this] {
        return f->server.requestsOf(QStringLiteral("getprolist"))
            .last()
            .params.value(QStringLiteral("ipageno"))
            .toInt();
    };
    struct Step {
        const char* link;
        int page;
    };
    for (const Step& step : {Step{"lbllast", 3}, Step{"lblpre", 2}, Step{"lblpre", 1}, Step{"lblnext", 2},
                             Step{"lblnext", 3}, Step{"lblfirst", 1}}) {
        const qsizetype before = f->server.requestsOf(QStringLiteral("getprolist")).size();
        clickLink(step.link);
        QVERIFY(settle());
        QCOMPARE(f->server.requestsOf(QStringLiteral("getprolist")).size(), before + 1);
        QCOMPARE(pageAsked(), step.page);
        QCOMPARE(frame->curPage(), step.page);
    }
    // On page 1 the first and previous links are disabled: a click sends nothing.
    const qsizetype before = f->server.requestsOf(QStringLiteral("getprolist")).size();
    clickLink("lblpre");
    clickLink("lblfirst");
    QCOMPARE(f->server.requestsOf(QStringLiteral("getprolist")).size(), before);
    // and they look disabled: not in the link colour
    QCOMPARE(label("lblfirst")->foregroundRole(), QPalette::WindowText);
    QCOMPARE(label("lblnext")->foregroundRole(), QPalette::Link);
    QCOMPARE(f->pipeline.Outstanding(), 0);
}

void TestFrmProList::pagingByKeyboard_data() {
    QTest::addColumn<QString>("target"); // the control with the focus
    QTest::addColumn<int>("key");
    // Every row starts from page 2 of 3, so each paging key has a page to go to.
    QTest::addColumn<int>("page"); // asked for from page 2 of 3; 0: nothing asked

    QTest::newRow("Enter on a link") << "lbllast" << int(Qt::Key_Return) << 3;
    QTest::newRow("Space on a link") << "lblfirst" << int(Qt::Key_Space) << 1;
    QTest::newRow("Page Down in the list") << "listpro" << int(Qt::Key_PageDown) << 3;
    QTest::newRow("Page Up in the list") << "listpro" << int(Qt::Key_PageUp) << 1;
    QTest::newRow("F5 loads the page again") << "listpro" << int(Qt::Key_F5) << 2;
    QTest::newRow("other keys stay with the list") << "listpro" << int(Qt::Key_Down) << 0;
}

void TestFrmProList::pagingByKeyboard() {
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(int, page);
    open("none", "31\n1`a`u`1`0`1\n2`b`u`1`0`1");
    load(2, "31\n1`a`u`1`0`1\n2`b`u`1`0`1");
    auto* w = frame->findChild<QWidget*>(target);
    QVERIFY(w);
    // Each target must be reachable by Tab, not only by mouse.
    QCOMPARE(w->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    w->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(w->hasFocus());
    const qsizetype before = f->server.requestsOf(QStringLiteral("getprolist")).size();
    QTest::keyClick(w, Qt::Key(key));
    QVERIFY(settle());
    const auto asked = f->server.requestsOf(QStringLiteral("getprolist"));
    QCOMPARE(asked.size(), before + (page ? 1 : 0));
    if (page)
        QCOMPARE(asked.last().params.value(QStringLiteral("ipageno")).toInt(), page);
}

void TestFrmProList::pagingBounds() {
    // The links ask only for pages from 1 to iSumPage, even from a page outside them.
    open("none", "0");
    const auto lastAsked = [this] {
        return f->server.requestsOf(QStringLiteral("getprolist")).last().params.value(QStringLiteral("ipageno"));
    };
    // 16 records give 2 pages while page 3 is current. The next link is clamped to page 2, and
    // later the previous link is clamped from page 0 up to 1.
    load(3, "16\n1`a`u`1`0`1"); // the list shrank to 2 pages under page 3
    QVERIFY(label("lblnext")->isEnabled());
    clickLink("lblnext");
    QVERIFY(settle());
    QCOMPARE(lastAsked(), QStringLiteral("2"));
    QCOMPARE(frame->curPage(), 2);
    load(0, "16\n1`a`u`1`0`1");
    QVERIFY(label("lblpre")->isEnabled());
    clickLink("lblpre");
    QVERIFY(settle());
    QCOMPARE(lastAsked(), QStringLiteral("1"));
    clickLink("lbllast");
    QVERIFY(settle());
    QCOMPARE(lastAsked(), QStringLiteral("2"));
}

void TestFrmProList::pagingBeforeAnyList_data() {
    QTest::addColumn<QString>("link");
    for (const char* link : {"lblfirst", "lblpre", "lblnext", "lbllast"})
        QTest::newRow(link) << link;
}

void TestFrmProList::pagingBeforeAnyList() {
    QFETCH(QString, link);
    // No favourites: no list is asked for, and with nothing listed there is no page to go to.
    open("null", "0");
    QVERIFY(f->server.requestsOf(QStringLiteral("getprolist")).isEmpty());
    QVERIFY(!label(qPrintable(link))->isEnabled());
    clickLink(qPrintable(link));
    QVERIFY(settle());
    QVERIFY(f->server.requestsOf(QStringLiteral("getprolist")).isEmpty());
}

void TestFrmProList::emptyListHasNoLivePager() {
    open("none", "31\n1`a`u`1`0`1\n2`b`u`1`0`1");
    QVERIFY(label("lblnext")->isEnabled()); // page 1 of 3
    // A search that returns no rows must disable the links that page 1 of 3 had enabled.
    f->server.script(QStringLiteral("getprolist"), "0");
    QTest::mouseClick(frame->findChild<QPushButton*>(QStringLiteral("btnsearch")), Qt::LeftButton);
    QVERIFY(settle());
    QVERIFY(rows().isEmpty());
    for (const char* link : {"lblfirst", "lblpre", "lblnext", "lbllast"})
        QVERIFY2(!label(link)->isEnabled(), link);
}

void TestFrmProList::searchAndFavouriteFilter() {
    open("none", "0");
    auto* edtkey = frame->findChild<QLineEdit*>(QStringLiteral("edtkey"));
    auto* cbtype = frame->findChild<QComboBox*>(QStringLiteral("cbtype"));
    auto* cbofav = frame->findChild<QComboBox*>(QStringLiteral("cbofav"));
    auto* btnsearch = frame->findChild<QPushButton*>(QStringLiteral("btnsearch"));

    edtkey->setText(QStringLiteral("abc"));
    // No search has run yet, so the type change sends an empty keystr, not the "abc" that was
    // typed.
    cbtype->setCurrentIndex(1); // the type filters at once, with the last search's words
    QVERIFY(settle());
    auto sent = f->server.requestsOf(QStringLiteral("getprolist"));
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[1].params.value(QStringLiteral("protype")), QStringLiteral("1"));
    QCOMPARE(sent[1].params.value(QStringLiteral("keystr")), QString());
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(btnsearch, Qt::LeftButton);
        QVERIFY(settle());
    }
    sent = f->server.requestsOf(QStringLiteral("getprolist"));
    QCOMPARE(sent.size(), 4);
    // Two searches with nothing changed send identical requests.
    QCOMPARE(sent[2].target, sent[3].target);
    QCOMPARE(sent[3].params.value(QStringLiteral("keystr")), QStringLiteral("abc"));
    QCOMPARE(sent[3].params.value(QStringLiteral("protype")), QStringLiteral("1"));

    // Both filters send the last search, not the words typed since.
    edtkey->setText(QStringLiteral("zzz"));
    cbtype->setCurrentIndex(3);
    QVERIFY(settle());
    cbofav->setCurrentIndex(1);
    QVERIFY(settle());
    sent = f->server.requestsOf(QStringLiteral("getprolist"));
    QCOMPARE(sent.size(), 6);
    QCOMPARE(sent[4].params.value(QStringLiteral("protype")), QStringLiteral("3"));
    QCOMPARE(sent[5].target, QByteArray("/http.aspx?action=getprolist&uid=demo&token=tok42&pagesize=15&ipageno=1&"
                                        "protype=3&keystr=abc&favtype=1"));
    cbofav->setCurrentIndex(0);
    QVERIFY(settle());
    QCOMPARE(f->server.requestsOf(QStringLiteral("getprolist")).last().params.value(QStringLiteral("favtype")),
             QStringLiteral("0"));
}

// The favourites are 12 and 56. Adding sends only the ticked ids that are not favourites yet, so
// 12 and 34 send "34". Removing sends every ticked id, so it sends "12,34". With nothing to send,
// no question is asked; a cancelled question sends nothing.
void TestFrmProList::changeFavRequest_data() {
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<int>("opr");
    QTest::addColumn<int>("answer"); // to the question
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("pid"); // empty: nothing sent

    QTest::newRow("add, nothing ticked") << QStringList{} << 0 << kIdOk << QString() << QString();
    QTest::newRow("remove, nothing ticked") << QStringList{} << 1 << kIdOk << QString() << QString();
    QTest::newRow("add, only favourites") << QStringList{"12", "56"} << 0 << kIdOk << QString() << QString();
    QTest::newRow("add 12 and 34") << QStringList{"12", "34"} << 0 << kIdOk << "确定要收藏选定的项目吗？"
                                   << QStringLiteral("34");
    QTest::newRow("remove 12 and 34") << QStringList{"12", "34"} << 1 << kIdOk << "确定要取消收藏选定的项目吗？"
                                      << QStringLiteral("12,34");
    QTest::newRow("add, cancelled") << QStringList{"34"} << 0 << kIdCancel << "确定要收藏选定的项目吗？" << QString();
    QTest::newRow("remove, cancelled") << QStringList{"12"} << 1 << kIdCancel << "确定要取消收藏选定的项目吗？"
                                       << QString();
}

void TestFrmProList::changeFavRequest() {
    QFETCH(QStringList, ticked);
    QFETCH(int, opr);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QString, pid);

    open("OK|12,@56,", "4\n12`a`u`1`0`1\n34`b`u`1`0`1\n56`c`u`1`0`1\n78`d`u`1`0`1");
    tick(ticked);
    // Queues the button that the fixture's message box returns to the question.
    f->platform.answers = {answer};
    f->server.script(QStringLiteral("setfav"), "OK|12,56,");
    // opr 0 presses the add button and 1 the remove button; opr is also the favtype sent.
    QTest::mouseClick(frame->findChild<QPushButton*>(opr == 0 ? "btnfav" : "btncanelfav"), Qt::LeftButton);
    QVERIFY(settle());

    if (question.isEmpty()) {
        QVERIFY(f->platform.messageBoxes.isEmpty());
    } else {
        QVERIFY(!f->platform.messageBoxes.isEmpty());
        QCOMPARE(f->platform.messageBoxes[0].text, question);
        QCOMPARE(f->platform.messageBoxes[0].caption, QStringLiteral("提示"));
        QCOMPARE(f->platform.messageBoxes[0].kind,
                 opr == 0 ? 4 : kAskCautious); // taking a favourite away: Cancel first
    }
    const auto sent = f->server.requestsOf(QStringLiteral("setfav"));
    QCOMPARE(sent.size(), pid.isEmpty() ? 0 : 1);
    if (pid.isEmpty())
        return;
    QCOMPARE(sent[0].params.value(QStringLiteral("pid")), pid);
    QCOMPARE(sent[0].params.value(QStringLiteral("favtype")), QString::number(opr));
}

// Only "OK|" followed by ids counts as success. "OK" alone, an ERR answer and a failed request
// give the failure notice and change nothing.
void TestFrmProList::setfavAnswer_data() {
    QTest::addColumn<int>("opr");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("changed");

    QTest::newRow("added") << 0 << QByteArray("OK|12,@34,") << "收藏成功" << true;
    QTest::newRow("removed") << 1 << QByteArray("OK|12,@34,") << "取消收藏成功" << true;
    QTest::newRow("OK alone, adding") << 0 << QByteArray("OK") << "收藏失败" << false;
    QTest::newRow("OK alone, removing") << 1 << QByteArray("OK") << "取消收藏失败" << false;
    QTest::newRow("refused") << 0 << QByteArray("ERR|12,") << "收藏失败" << false;
    QTest::newRow("failed request, removing") << 1 << QByteArray() << "取消收藏失败" << false;
}

void TestFrmProList::setfavAnswer() {
    QFETCH(int, opr);
    QFETCH(QByteArray, answer);
    QFETCH(QString, notice);
    QFETCH(bool, changed);

    // 12 and 56 are favourites; the user ticks 34 and 78 besides.
    open("OK|12,@56,", "4\n12`a`u`1`0`1\n34`b`u`1`0`1\n56`c`u`1`0`1\n78`d`u`1`0`1");
    tick({"12", "34", "56", "78"});
    const QStringList before = rows();
    if (answer.isEmpty())
        f->server.script(QStringLiteral("setfav"), "x", "text/plain", 500);
    else
        f->server.script(QStringLiteral("setfav"), answer);
    const QSignalSpy favouritesChanged(frame.get(), &Tframepro::FavouritesChanged);
    QTest::mouseClick(frame->findChild<QPushButton*>(opr == 0 ? "btnfav" : "btncanelfav"), Qt::LeftButton);
    QVERIFY(settle());
    QCOMPARE(f->server.requestsOf(QStringLiteral("setfav")).size(), 1);

    QCOMPARE(f->platform.messageBoxes.size(), 2); // the question, then the notice
    QCOMPARE(f->platform.messageBoxes[1].text, notice);
    if (!changed) {
        QCOMPARE(rows(), before);
        QCOMPARE(frame->favList(), QStringLiteral(",12,56,"));
        QCOMPARE(favouritesChanged.size(), 0);
        return;
    }
    // The stored favourites are replaced by the ids in the answer, not worked out from the ticked
    // boxes.
    QCOMPARE(frame->favList(), QStringLiteral(",12,34,"));
    QCOMPARE(favouritesChanged.size(), 1); // the picker of the get-code page loads them again
    // 34 becomes a favourite, 56 no longer is; 12 and 78 kept their marks and the boxes as the user left them.
    QCOMPARE(rows(), (QStringList{"12|a|收短信|1|u|正常|已收藏|+|blue", "34|b|收短信|1|u|正常|已收藏|+|blue",
                                  "56|c|收短信|1|u|正常|未收藏|-", "78|d|收短信|1|u|正常|未收藏|+"}));
}

// QTEST_MAIN creates a QApplication, which the shown frame needs.
QTEST_MAIN(TestFrmProList)
#include "tst_frmprolist.moc"
