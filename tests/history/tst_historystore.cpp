#include "historycsv.h"
#include "historystore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <csignal>
#include <sys/resource.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Fills key, account, project, mobile and start time, and fixes pid at "1001"; every other field
// keeps the default of THistoryTask.
THistoryTask task(const QString& key, const QString& account, const QString& project, const QString& mobile,
                  qint64 startedMs) {
    THistoryTask t;
    t.key = key;
    t.account = account;
    t.pid = QStringLiteral("1001");
    t.project = project;
    t.mobile = mobile;
    t.startedMs = startedMs;
    return t;
}

// The SQLite value of a pragma, read with a connection of its own.
qint64 pragma(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    // -1 comes back when the file can't be opened or the statement yields no row.
    qint64 value = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        // A text result, as journal_mode gives, becomes 1 for "wal" and 0 for anything else, so
        // journal mode and user_version both compare as integers.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_type(stmt, 0) == SQLITE_TEXT
                        ? QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "wal"
                        : sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    // Closed on every path: sqlite3_open_v2 can hand back a handle even when it fails, and closing
    // a null handle does nothing.
    sqlite3_close(db);
    return value;
}

// A minimal RFC 4180 reader: the export read back as a spreadsheet would.
QList<QStringList> parseCsv(const QString& text) {
    // Rows end only at CRLF; a lone CR or LF, and any line break inside quotes, stays in the
    // field, and a doubled quote inside quotes gives one quote. Fields after the last CRLF are
    // never returned, so every exported row must end with CRLF to be counted. Example: "x""y",b
    // then CRLF gives one row of x"y and b.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(field);
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return rows;
}

} // namespace

// history.db on real files: what is kept, how it is found again, the export, and a file that cannot be used.
class TestHistoryStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test gets a new temporary folder, removed along with the QTemporaryDir it replaces, and
    // path names history.db inside it.
    void init();
    void fileIsPrivateWalAndVersioned();
    void keepsTaskSmsEndAndSend();
    void lastState_data();
    void lastState();
    void search_data();
    void search();
    void openTasks();
    void csvReadBack();
    void csvFormulasStayText();
    void unusableFolder();
    void fullDiskTurnsHistoryOff();
    void corruptFileMovedAside();
    void linksAreNeverFollowed();
    void newerSchemaLeftAlone();
    void commandLineTasks_data();
    void commandLineTasks();
    void twoWritersLoseNothing();
    void manyOpenANewFileAtOnce();

private:
    void fill(THistoryStore& store);
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
};

void TestHistoryStore::init() {
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    path = dir->filePath(QStringLiteral("history.db"));
}

void TestHistoryStore::fileIsPrivateWalAndVersioned() {
    {
        THistoryStore store(path);
        QVERIFY(store.Available());
        QVERIFY(store.OpeningNotice().isEmpty());
        store.TaskStarted(task(QStringLiteral("k1"), QStringLiteral("demo"), QStringLiteral("淘宝"),
                               QStringLiteral("13800000001"), 1000));
        store.Flush();
        for (const QString& file : {path, path + QStringLiteral("-wal")}) {
            const QFileDevice::Permissions mode = QFileInfo(file).permissions();
            QVERIFY2(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner), qPrintable(file));
            QVERIFY2(!(mode & 0x0077), qPrintable(file)); // nothing for group or others
        }
    }
    QCOMPARE(pragma(path, "PRAGMA journal_mode"), 1);
    QCOMPARE(pragma(path, "PRAGMA user_version"), THistoryStore::kSchemaVersion);
    THistoryStore again(path); // a second start reads the same file
    // The row written before survives the reopen.
    QCOMPARE(again.Search({}).size(), 1);
}

// One task with two SMS, a send with its state, and a release, all read back after the store is
// reopened.
void TestHistoryStore::keepsTaskSmsEndAndSend() {
    {
        THistoryStore store(path);
        THistoryTask t = task(QStringLiteral("k1"), QStringLiteral("demo"), QStringLiteral("淘宝"),
                              QStringLiteral("13800000001"), 5000);
        t.carrier = 2;
        t.lock = true;
        store.TaskStarted(t);
        store.SmsReceived(QStringLiteral("k1"), {6000, QStringLiteral("验证码1111"), QStringLiteral("1111")});
        store.SmsReceived(QStringLiteral("k1"), {7000, QStringLiteral("验证码2222"), QStringLiteral("2222")});
        store.SendSubmitted(QStringLiteral("k1"), QStringLiteral("10690000"), QStringLiteral("TD"), 7500);
        store.SendState(QStringLiteral("k1"), QStringLiteral("发送成功"));
        store.TaskEnded(QStringLiteral("k1"), TTaskOutcome::Released, 8000);
    } // the destructor writes what is queued
    THistoryStore store(path);
    const QList<THistoryRow> rows = store.Search({});
    // The send at 7500 comes before the SMS at 7000 and 6000.
    QCOMPARE(rows.size(), 3); // the SMS sent among those received, newest first
    QVERIFY(rows[0].sent);
    QCOMPARE(rows[0].recipient, QStringLiteral("10690000"));
    QCOMPARE(rows[0].text, QStringLiteral("TD"));
    QCOMPARE(rows[0].sendState, QStringLiteral("发送成功"));
    QCOMPARE(rows[1].code, QStringLiteral("2222"));
    QVERIFY(!rows[1].sent);
    QCOMPARE(rows[2].text, QStringLiteral("验证码1111"));
    // The task's outcome and project appear on its SMS rows too.
    QCOMPARE(rows[1].outcome, TTaskOutcome::Released);
    QCOMPARE(rows[1].project, QStringLiteral("淘宝"));
    // A raw connection confirms what the store wrote: the send's state text, carrier 2, lock
    // stored as 1 and ended at 8000.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "SELECT recipient, text, state FROM sends", -1, &stmt, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    QCOMPARE(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2))),
             QStringLiteral("发送成功"));
    sqlite3_finalize(stmt);
    QCOMPARE(sqlite3_prepare_v2(db, "SELECT carrier, lock, ended FROM tasks", -1, &stmt, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    QCOMPARE(sqlite3_column_int(stmt, 0), 2);
    QCOMPARE(sqlite3_column_int(stmt, 1), 1);
    QCOMPARE(sqlite3_column_int64(stmt, 2), 8000);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Outcomes travel through the columns as ints and are cast back in lastState.
void TestHistoryStore::lastState_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("then");
    QTest::addColumn<int>("kept");
    const auto row = [](const char* name, TTaskOutcome first, TTaskOutcome then, TTaskOutcome kept) {
        QTest::newRow(name) << int(first) << int(then) << int(kept);
    };
    using O = TTaskOutcome;
    // What the user did with the number last: a release or blacklisting after the task ended by itself.
    row("code, then released", O::CodeReceived, O::Released, O::Released);
    row("code, then blacklisted", O::CodeReceived, O::Blacklisted, O::Blacklisted);
    row("time over, then released", O::BudgetOver, O::Released, O::Released);
    row("sent, then blacklisted", O::SmsSent, O::Blacklisted, O::Blacklisted);
    // Otherwise the first end counts.
    row("released, then blacklisted", O::Released, O::Blacklisted, O::Released);
    row("removed, then released", O::Removed, O::Released, O::Removed);
    row("code, then time over", O::CodeReceived, O::BudgetOver, O::CodeReceived);
    row("code, then removed", O::CodeReceived, O::Removed, O::CodeReceived);
}

void TestHistoryStore::lastState() {
    QFETCH(int, first);
    QFETCH(int, then);
    QFETCH(int, kept);
    // Each row runs on a new file; both ends are recorded on task k1, and the one row it gives
    // must show the outcome kept.
    THistoryStore store(path);
    store.TaskStarted(task(QStringLiteral("k1"), QStringLiteral("demo"), QStringLiteral("p"), QStringLiteral("1"), 1));
    store.TaskEnded(QStringLiteral("k1"), TTaskOutcome(first), 2);
    store.TaskEnded(QStringLiteral("k1"), TTaskOutcome(then), 3); // a later click on an ended frame
    QCOMPARE(int(store.Search({}).first().outcome), kept);
}

void TestHistoryStore::fill(THistoryStore& store) {
    // One day in milliseconds, 86,400,000; the three tasks start on days 10, 11 and 12.
    const qint64 day = 24 * 3600 * 1000LL;
    store.TaskStarted(task(QStringLiteral("a"), QStringLiteral("demo"), QStringLiteral("淘宝"),
                           QStringLiteral("13800000001"), 10 * day));
    store.SmsReceived(QStringLiteral("a"),
                      {10 * day + 5, QStringLiteral("【淘宝】验证码 482913"), QStringLiteral("482913")});
    store.TaskStarted(task(QStringLiteral("b"), QStringLiteral("demo"), QStringLiteral("京东"),
                           QStringLiteral("13900000002"), 11 * day));
    // b's SMS holds % and _, for the search rows that treat them as plain characters.
    store.SmsReceived(QStringLiteral("b"),
                      {11 * day + 5, QStringLiteral("JD code 100%_off 5566"), QStringLiteral("5566")});
    store.TaskStarted(task(QStringLiteral("c"), QStringLiteral("other"), QStringLiteral("淘宝"),
                           QStringLiteral("13700000003"), 12 * day));
    // c belongs to other and ends with its budget over, 300,000 ms after its start; its send is
    // recorded after the end but carries an earlier time.
    store.TaskEnded(QStringLiteral("c"), TTaskOutcome::BudgetOver, 12 * day + 300000);
    store.SendSubmitted(QStringLiteral("c"), QStringLiteral("10690123"), QStringLiteral("退订 TD"), 12 * day + 9);
}

void TestHistoryStore::search_data() {
    const qint64 day = 24 * 3600 * 1000LL;
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("fromMs");
    QTest::addColumn<qint64>("toMs");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QStringList>("mobiles");
    QTest::newRow("all, newest first") << QString() << 0LL << 0LL << QString()
                                       << QStringList{"13700000003", "13900000002", "13800000001"};
    // The text filter covers project, number, code, SMS text, text sent and recipient; each row
    // lists the mobiles expected, newest first.
    QTest::newRow("project") << "淘宝" << 0LL << 0LL << QString() << QStringList{"13700000003", "13800000001"};
    QTest::newRow("number part") << "390000" << 0LL << 0LL << QString() << QStringList{"13900000002"};
    QTest::newRow("code") << "482913" << 0LL << 0LL << QString() << QStringList{"13800000001"};
    QTest::newRow("sms text") << "JD code" << 0LL << 0LL << QString() << QStringList{"13900000002"};
    QTest::newRow("text sent") << "退订" << 0LL << 0LL << QString() << QStringList{"13700000003"};
    QTest::newRow("recipient") << "10690123" << 0LL << 0LL << QString() << QStringList{"13700000003"};
    // "0%_o" occurs only in "100%_off", read as literal characters.
    QTest::newRow("percent is no wildcard") << "0%_o" << 0LL << 0LL << QString() << QStringList{"13900000002"};
    // As a wildcard, _ would let "1_0" match the "100" in b's SMS and in the numbers; no row
    // matches, so it stands for itself.
    QTest::newRow("underscore is no wildcard") << "1_0" << 0LL << 0LL << QString() << QStringList{};
    // Quote, semicolons and comment marks are matched as text and find nothing; the row count
    // checked after the search shows the file unchanged.
    QTest::newRow("quote is text") << "'; DROP TABLE tasks; --" << 0LL << 0LL << QString() << QStringList{};
    // From day 11 to day 12 gives b alone: c, started at exactly day 12, is left out.
    QTest::newRow("date range") << QString() << 11 * day << 12 * day << QString() << QStringList{"13900000002"};
    QTest::newRow("account") << QString() << 0LL << 0LL << "other" << QStringList{"13700000003"};
    // Text, range and account together narrow the three rows to a.
    QTest::newRow("all three") << "淘宝" << 10 * day << 13 * day << "demo" << QStringList{"13800000001"};
}

void TestHistoryStore::search() {
    QFETCH(QString, text);
    QFETCH(qint64, fromMs);
    QFETCH(qint64, toMs);
    QFETCH(QString, account);
    QFETCH(QStringList, mobiles);
    THistoryStore store(path);
    fill(store);
    THistoryFilter filter;
    filter.text = text;
    filter.fromMs = fromMs;
    filter.toMs = toMs;
    filter.account = account;
    QStringList found;
    for (const THistoryRow& row : store.Search(filter))
        found.append(row.mobile);
    QCOMPARE(found, mobiles);
    // Accounts gives each account once, here demo then other.
    QCOMPARE(store.Accounts(), (QStringList{"demo", "other"}));
    QCOMPARE(store.Search({}).size(), 3); // the quote searched for did nothing to the file
}

void TestHistoryStore::openTasks() {
    THistoryStore store(path);
    fill(store); // a and b open, c ended
    store.TaskStarted(task(QStringLiteral("d"), QStringLiteral("demo"), QStringLiteral("p"), QStringLiteral("1"), 100));
    // With 1000 passed, d, started at 100, is not among the two, and a, started on day 10, comes
    // first.
    QList<TOpenTask> open = store.OpenTasks(QStringLiteral("demo"), 1000);
    QCOMPARE(open.size(), 2);
    QCOMPARE(open[0].task.key, QStringLiteral("a")); // oldest first
    QCOMPARE(open[0].sms.size(), 1);
    QCOMPARE(open[0].sms[0].code, QStringLiteral("482913"));
    QVERIFY(store.OpenTasks(QStringLiteral("other"), 0).isEmpty());
    // Budgets that ran out end as such and are never offered again.
    store.ExpireOpenTasks(QStringLiteral("demo"), 100 + 300000, 300000);
    // d started at 100 with a budget of 300,000 ms, so at 300,100 it has run out and is ended; a
    // and b remain open.
    QCOMPARE(store.OpenTasks(QStringLiteral("demo"), 0).size(), 2);
    QVERIFY(store.OpenTasks(QStringLiteral("demo"), 0)[0].task.key != QStringLiteral("d"));
}

// An account, a project with a comma, and an SMS with quotes, commas and line breaks must come
// back from the export field for field.
void TestHistoryStore::csvReadBack() {
    THistoryStore store(path);
    store.TaskStarted(task(QStringLiteral("a"), QStringLiteral("张三"), QStringLiteral("淘宝,天猫"),
                           QStringLiteral("13800000001"), 1'700'000'000'000));
    const QString sms = QStringLiteral("【淘宝】验证码 \"4829\"，\n请勿泄露,谢谢\r\n再见");
    store.SmsReceived(QStringLiteral("a"), {1'700'000'001'000, sms, QStringLiteral("4829")});
    store.SendSubmitted(QStringLiteral("a"), QStringLiteral("10690000"), QStringLiteral("TD"), 1'700'000'002'000);
    const QByteArray csv = HistoryCsv(store.Search({}));
    // The export starts with the UTF-8 byte order mark, skipped by mid(3) before parsing.
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> rows = parseCsv(QString::fromUtf8(csv.mid(3)));
    // Header, then the send at ...002000 and the SMS at ...001000, newest first.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].first(), QStringLiteral("时间"));
    // The header's last three names start at column 8, so each row has 11 fields.
    QCOMPARE(rows[0].mid(8), (QStringList{QStringLiteral("发往"), QStringLiteral("发送状态"), QStringLiteral("来源")}));
    QCOMPARE(rows[1].size(), rows[0].size());
    QCOMPARE(rows[1][5], QStringLiteral("TD")); // the SMS sent, still on its way
    QCOMPARE(rows[1][8], QStringLiteral("10690000"));
    // A send with no state yet reads 发送中.
    QCOMPARE(rows[1][9], QStringLiteral("发送中"));
    QCOMPARE(rows[2].size(), rows[0].size());
    QCOMPARE(rows[2][1], QStringLiteral("张三"));
    QCOMPARE(rows[2][2], QStringLiteral("淘宝,天猫"));
    QCOMPARE(rows[2][4], QStringLiteral("4829"));
    QCOMPARE(rows[2][5], sms);
    // An open task reads 未完成, and an SMS row leaves the recipient empty.
    QCOMPARE(rows[2][7], QStringLiteral("未完成"));
    QCOMPARE(rows[2][8], QString());
}

// A text beginning with = is exported with a leading apostrophe, so a spreadsheet shows it as text
// instead of evaluating it.
void TestHistoryStore::csvFormulasStayText() {
    THistoryStore store(path);
    store.TaskStarted(task(QStringLiteral("a"), QStringLiteral("demo"), QStringLiteral("p"), QStringLiteral("1"), 1));
    store.SmsReceived(QStringLiteral("a"), {2, QStringLiteral("=HYPERLINK(\"http://x\",\"点我\")"), QString()});
    const QList<QStringList> rows = parseCsv(QString::fromUtf8(HistoryCsv(store.Search({})).mid(3)));
    QCOMPARE(rows[1][5], QStringLiteral("'=HYPERLINK(\"http://x\",\"点我\")"));
}

void TestHistoryStore::unusableFolder() {
    // A "folder" that is a file holds no history.db for anybody, root included.
    QFile blocker(dir->filePath(QStringLiteral("blocked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent path is a plain file, so no database can be made there.
    THistoryStore store(dir->filePath(QStringLiteral("blocked/history.db")));
    QVERIFY(!store.Available());
    QVERIFY(store.OpeningNotice().contains(QStringLiteral("历史记录已关闭")));
    // Calls still go through; nothing is stored, and both reads come back empty.
    store.TaskStarted(task(QStringLiteral("a"), QStringLiteral("demo"), QStringLiteral("p"), QStringLiteral("1"), 1));
    store.Flush();
    QVERIFY(store.Search({}).isEmpty());
    QVERIFY(store.OpenTasks(QStringLiteral("demo"), 0).isEmpty());
}

void TestHistoryStore::fullDiskTurnsHistoryOff() {
    THistoryStore store(path);
    QSignalSpy failed(&store, &THistoryStore::WriteFailed);
    store.TaskStarted(task(QStringLiteral("a"), QStringLiteral("demo"), QStringLiteral("p"), QStringLiteral("1"), 1));
    store.Flush();
    // No file of this process may grow past 256 KiB for a moment: the disk is full for the history.
    std::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ is ignored first, so going past RLIMIT_FSIZE makes the write fail instead of ending
    // the process.
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit full = before;
    // 256 KiB is 262,144 bytes; the 300 KiB SMS, 307,200 characters of x, goes past it.
    full.rlim_cur = 256 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &full), 0);
    store.SmsReceived(QStringLiteral("a"), {2, QString(300 * 1024, u'x'), QString()});
    store.Flush();
    // Limit and signal are put back before any check, so a failing check cannot leave them in
    // force.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &before), 0);
    std::signal(SIGXFSZ, SIG_DFL);
    QVERIFY(!store.Available());
    QTRY_COMPARE(failed.size(), 1);
    store.TaskStarted(task(QStringLiteral("b"), QStringLiteral("demo"), QStringLiteral("p"), QStringLiteral("2"), 3));
    store.Flush();
    QCoreApplication::processEvents();
    QCOMPARE(failed.size(), 1); // said once; later records are dropped
    THistoryStore again(path);  // what was in the file before stays
    const QList<THistoryRow> rows = again.Search({});
    QCOMPARE(rows.size(), 1);
    // The single row is task a from before the limit, without SMS text.
    QVERIFY(rows.first().text.isEmpty());
}

void TestHistoryStore::corruptFileMovedAside() {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 300 repeats of a 20-byte phrase: 6000 bytes that are no SQLite file.
    const QByteArray garbage = QByteArray("this is no database ").repeated(300);
    file.write(garbage);
    file.close();
    THistoryStore store(path);
    QVERIFY(store.Available());
    QVERIFY(store.OpeningNotice().contains(QStringLiteral("已损坏")));
    // The broken file is renamed with a history.db.corrupt- prefix; exactly one such file must
    // exist, byte for byte the same.
    const QStringList aside = QDir(dir->path()).entryList({QStringLiteral("history.db.corrupt-*")});
    QCOMPARE(aside.size(), 1);
    QFile moved(dir->filePath(aside.first()));
    QVERIFY(moved.open(QIODevice::ReadOnly));
    QCOMPARE(moved.readAll(), garbage); // kept as it was
    store.TaskStarted(task(QStringLiteral("a"), QStringLiteral("demo"), QStringLiteral("p"), QStringLiteral("1"), 1));
    QCOMPARE(store.Search({}).size(), 1); // and a new file works
}

void TestHistoryStore::linksAreNeverFollowed() {
    // history.db and its -wal as links to files elsewhere: those files keep their content and mode, the links
    // go aside and the history starts anew in the folder.
    QTemporaryDir elsewhere;
    // Owner read and write, group and others read: a mode the store must leave as it is.
    const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const QStringList targets{elsewhere.filePath(QStringLiteral("notes.txt")),
                              elsewhere.filePath(QStringLiteral("wal"))};
    for (const QString& target : targets) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mine");
        file.close();
        QVERIFY(file.setPermissions(readable));
    }
    // QFile::link makes symbolic links on Unix, one for the database and one for its -wal.
    QVERIFY(QFile::link(targets[0], path));
    QVERIFY(QFile::link(targets[1], path + QStringLiteral("-wal")));
    {
        THistoryStore store(path);
        QVERIFY(store.Available());
        QVERIFY2(store.OpeningNotice().contains(QStringLiteral("链接")), qPrintable(store.OpeningNotice()));
        store.TaskStarted(
            task(QStringLiteral("a"), QStringLiteral("demo"), QStringLiteral("p"), QStringLiteral("1"), 1));
        QCOMPARE(store.Search({}).size(), 1);
    }
    // After the store closes, path is a regular file in the folder.
    QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
    for (const QString& target : targets) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("mine"));
        // The user flags depend on who runs the test, so they are masked out before comparing with
        // the mode set above.
        QCOMPARE(file.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), readable);
    }
}

void TestHistoryStore::newerSchemaLeftAlone() {
    { THistoryStore store(path); }
    sqlite3* db = nullptr;
    // The file was made by a store and closed; its user_version is now raised to 99 on a raw
    // connection.
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    THistoryStore store(path);
    // The store refuses the file and leaves its version as it was.
    QVERIFY(!store.Available());
    QCOMPARE(pragma(path, "PRAGMA user_version"), 99);
}

void TestHistoryStore::commandLineTasks_data() {
    QTest::addColumn<bool>("earlierFile");
    QTest::newRow("new file") << false;
    QTest::newRow("file of an earlier client") << true;
}

// Both runs must tell command-line tasks from window ones; with earlierFile, a version-1 file
// without a source column is made first, holding task old.
void TestHistoryStore::commandLineTasks() {
    QFETCH(bool, earlierFile);
    if (earlierFile) {
        // The tasks table as clients before the command line made it, with a row of theirs.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TABLE tasks(key TEXT PRIMARY KEY, account TEXT NOT NULL, pid TEXT, project TEXT,"
                              " protype INTEGER, mobile TEXT, carrier INTEGER, lock INTEGER, recv TEXT,"
                              " started INTEGER NOT NULL, ended INTEGER, outcome INTEGER NOT NULL DEFAULT 0);"
                              "CREATE TABLE sms(id INTEGER PRIMARY KEY, task TEXT NOT NULL, at INTEGER NOT NULL,"
                              " text TEXT, code TEXT);"
                              "CREATE TABLE sends(id INTEGER PRIMARY KEY, task TEXT NOT NULL, at INTEGER NOT NULL,"
                              " recipient TEXT, text TEXT, state TEXT);"
                              "INSERT INTO tasks(key, account, pid, project, mobile, started) VALUES"
                              " ('old', 'demo', '1', 'p', '13800000009', 50);"
                              "PRAGMA user_version=1;",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
    }
    THistoryStore store(path);
    QVERIFY(store.Available());
    THistoryTask windows =
        task(QStringLiteral("w"), QStringLiteral("demo"), QStringLiteral("p"), QStringLiteral("13800000001"), 100);
    THistoryTask cli =
        task(QStringLiteral("c"), QStringLiteral("demo"), QStringLiteral("p"), QStringLiteral("13800000002"), 200);
    cli.source = TTaskSource::CommandLine;
    store.TaskStarted(windows);
    store.TaskStarted(cli);
    QHash<QString, TTaskSource> sources;
    for (const THistoryRow& row : store.Search({}))
        sources.insert(row.mobile, row.source);
    QCOMPARE(sources.value(QStringLiteral("13800000001")), TTaskSource::Windows);
    QCOMPARE(sources.value(QStringLiteral("13800000002")), TTaskSource::CommandLine);
    // The old row reads as Windows; CommandLine is the fallback of value(), so a missing row fails
    // as well.
    if (earlierFile)
        QCOMPARE(sources.value(QStringLiteral("13800000009"), TTaskSource::CommandLine), TTaskSource::Windows);
    // A number the command line holds is never offered to the windows for a restore: that run polls it.
    QStringList offered;
    // c, held by the command line, is never offered; old is, ahead of w.
    for (const TOpenTask& open : store.OpenTasks(QStringLiteral("demo"), 0))
        offered.append(open.task.key);
    QCOMPARE(offered, earlierFile ? QStringList({"old", "w"}) : QStringList({"w"}));
    // The export and the window say who took it.
    const QList<QStringList> rows = parseCsv(QString::fromUtf8(HistoryCsv(store.Search({})).mid(3)));
    // c started last, so it is the first data row; its last column says 命令行, while w's is empty.
    QCOMPARE(rows[1][3], QStringLiteral("13800000002"));
    QCOMPARE(rows[1].last(), QStringLiteral("命令行"));
    QCOMPARE(rows[2].last(), QString());
    // The command line finds its numbers again, and ends them all at a release of all.
    TTaskOutcome outcome = TTaskOutcome::Released;
    // LatestTask writes the outcome through the pointer when one is given; a task still open gives
    // Open, and another account finds nothing, with nullptr accepted.
    std::optional<TOpenTask> latest = store.LatestTask(QStringLiteral("demo"), QStringLiteral("13800000002"), &outcome);
    QVERIFY(latest);
    QCOMPARE(latest->task.key, QStringLiteral("c"));
    QCOMPARE(latest->task.source, TTaskSource::CommandLine);
    QCOMPARE(outcome, TTaskOutcome::Open);
    QVERIFY(!store.LatestTask(QStringLiteral("other"), QStringLiteral("13800000002"), nullptr));
    // EndOpenTasks ends every open task of demo at 300, command-line ones included, so c's latest
    // outcome turns Released.
    store.EndOpenTasks(QStringLiteral("demo"), TTaskOutcome::Released, 300);
    QVERIFY(store.OpenTasks(QStringLiteral("demo"), 0).isEmpty());
    QVERIFY(store.LatestTask(QStringLiteral("demo"), QStringLiteral("13800000002"), &outcome));
    QCOMPARE(outcome, TTaskOutcome::Released);
    QCOMPARE(pragma(path, "PRAGMA user_version"), 1); // still a file earlier clients open
}

void TestHistoryStore::twoWritersLoseNothing() {
    // Two clients on the same folder write at the same time.
    THistoryStore first(path);
    // Two stores on one file, one written from a second thread; 400 tasks with one SMS each per
    // writer must give 800 rows, searched with a limit of 4000.
    THistoryStore second(path);
    constexpr int kTasks = 400;
    auto write = [](THistoryStore* store, const QString& prefix) {
        for (int n = 0; n < kTasks; ++n) {
            const QString key = prefix + QString::number(n);
            store->TaskStarted(task(key, prefix, QStringLiteral("p"), QString::number(n), n + 1));
            store->SmsReceived(key, {n + 2, QStringLiteral("验证码%1").arg(n), QString::number(n)});
            // Every tenth task, 40 times per writer, writes a batch out.
            if (n % 10 == 0)
                store->Flush(); // small batches interleave with the other writer's
        }
    };
    std::thread other([&] { write(&second, QStringLiteral("w2-")); });
    write(&first, QStringLiteral("w1-"));
    other.join();
    second.Flush();
    QVERIFY(first.Available());
    QVERIFY(second.Available());
    THistoryFilter all;
    all.limit = 10 * kTasks;
    QCOMPARE(first.Search(all).size(), 2 * kTasks);
}

void TestHistoryStore::manyOpenANewFileAtOnce() {
    // Programs started together (twenty command-line runs) open a history that is not there yet: every one of them
    // can use it, and none takes the file for a broken one.
    constexpr int kStores = 20;
    // Twenty threads spin on go until all exist, then open the missing file together; each must
    // find it usable with no notice, none may move it aside as corrupt, and the file must end with
    // one row per thread.
    std::vector<std::thread> threads;
    std::atomic<int> usable{0};
    std::atomic<bool> go{false};
    for (int n = 0; n < kStores; ++n) {
        threads.emplace_back([&, n] {
            while (!go) {
            }
            THistoryStore store(path);
            if (store.Available() && store.OpeningNotice().isEmpty()) {
                store.TaskStarted(
                    task(QString::number(n), QStringLiteral("demo"), QStringLiteral("p"), QString::number(n), n + 1));
                store.Flush();
                ++usable;
            }
        });
    }
    go = true;
    for (std::thread& t : threads)
        t.join();
    QCOMPARE(usable.load(), kStores);
    QVERIFY(QDir(dir->path()).entryList({QStringLiteral("*corrupt*")}).isEmpty());
    THistoryFilter all;
    all.limit = -1;
    QCOMPARE(THistoryStore(path).Search(all).size(), kStores);
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_historystore.moc"
