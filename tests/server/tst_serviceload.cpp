// Many client tasks at once: parallel polls while SMS keep arriving, and accounts racing for the same numbers.
#include "database.h"
#include "leases.h"
#include "servicefixture.h"
#include "textsplit.h"

#include <httplib.h>

#include <QTest>

#include <mutex>
#include <thread>

namespace {

constexpr int kPollers = 8;
constexpr int kPollsEach = 50;
constexpr int kInjectedEach = 10;

QString numberOf(const QString& getinfoAnswer) {
    return DelimitedSplit(DelimitedSplit(getinfoAnswer, u'|').value(0), u';').value(0);
}

// One task frame's connection, as the client keeps it.
class Frame {
public:
    Frame(int port, QString token) : client_("127.0.0.1", port), token_(std::move(token)) {}
    QString action(const QString& user, const QString& query) {
        const std::string target =
            QStringLiteral("/http.aspx?uid=%1&token=%2&action=%3").arg(user, token_, query).toStdString();
        const auto result = client_.Get(target.c_str());
        return result && result->status == 200 ? QString::fromStdString(result->body) : QStringLiteral("<failed>");
    }

private:
    httplib::Client client_;
    QString token_;
};

} // namespace

class TestServiceLoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parallelPollsLoseNothing();
    void racingForNumbers();
};

void TestServiceLoad::parallelPollsLoseNothing() {
    TestService service;
    const QString token = service.login();
    QStringList numbers;
    for (int i = 0; i < kPollers; ++i) {
        numbers.append(numberOf(service.action(token, QStringLiteral("getinfo"), "pid=1&lock=1&size=1&mobile=&cr=0")));
        QCOMPARE(numbers.last().size(), 11);
    }

    std::mutex guard;
    QList<QStringList> received(kPollers);
    QStringList odd;
    std::vector<std::thread> threads;
    for (int i = 0; i < kPollers; ++i) {
        threads.emplace_back([&, i] {
            Frame frame(service.port(), token);
            const QString poll = QStringLiteral("getVcodeAndHoldMobilenum&pid=1&mobile=") + numbers[i];
            for (int n = 0; n < kPollsEach; ++n) {
                const QString answer = frame.action(QStringLiteral("demo"), poll);
                const QString other = frame.action(QStringLiteral("demo"), QStringLiteral("getUserInfos&"));
                std::lock_guard<std::mutex> lock(guard);
                if (answer.startsWith(numbers[i] + u'|'))
                    received[i].append(answer.mid(numbers[i].size() + 1));
                else if (answer != u"not_receive")
                    odd.append(answer);
                if (!other.startsWith(QStringLiteral("demo;0;")))
                    odd.append(other);
            }
        });
    }
    // The network delivers while the frames poll; the same file, its own transactions.
    threads.emplace_back([&] {
        for (int k = 0; k < kInjectedEach; ++k) {
            for (int i = 0; i < kPollers; ++i) {
                Transaction tx(service.db());
                const std::optional<Lease> lease = Leases::OpenLeaseOfNumber(service.db(), numbers[i]);
                Leases::AddSms(service.db(), lease->id, QStringLiteral("load-%1-%2").arg(i).arg(k), k);
                tx.commit();
            }
            std::this_thread::yield();
        }
    });
    for (std::thread& t : threads)
        t.join();
    QVERIFY2(odd.isEmpty(), qPrintable(odd.join(u'\n')));

    // Whatever the polls had not fetched yet is still there.
    Frame frame(service.port(), token);
    for (int i = 0; i < kPollers; ++i) {
        for (int n = 0; n < kInjectedEach + 2; ++n) {
            const QString answer = frame.action(QStringLiteral("demo"),
                                                QStringLiteral("getVcodeAndHoldMobilenum&pid=1&mobile=") + numbers[i]);
            if (answer == u"not_receive")
                break;
            received[i].append(answer.mid(numbers[i].size() + 1));
        }
        QCOMPARE(received[i].size(), kInjectedEach + 1); // the simulated SMS and the injected ones, once each
        QSet<QString> injected;
        for (const QString& text : received[i]) {
            if (text.startsWith(QStringLiteral("load-")))
                injected.insert(text);
        }
        QCOMPARE(injected.size(), kInjectedEach);
        QVERIFY(injected.contains(QStringLiteral("load-%1-%2").arg(i).arg(kInjectedEach - 1)));
    }
}

void TestServiceLoad::racingForNumbers() {
    TestService service;
    QStringList tokens;
    for (int i = 0; i < kPollers; ++i) {
        const QString name = QStringLiteral("racer%1").arg(i);
        service.addAccount(name, QStringLiteral("secret1"), 10000, 10);
        tokens.append(service.login(name, QStringLiteral("secret1")));
        QVERIFY(!tokens.last().isEmpty());
    }
    // 8 accounts ask for 5 numbers each of the 30 virtual-carrier numbers, at once.
    std::mutex guard;
    QStringList handed;
    QStringList answers;
    std::vector<std::thread> threads;
    for (int i = 0; i < kPollers; ++i) {
        threads.emplace_back([&, i] {
            Frame frame(service.port(), tokens[i]);
            const QString answer = frame.action(QStringLiteral("racer%1").arg(i),
                                                QStringLiteral("getinfo&pid=5&lock=0&size=5&mobile=&cr=4"));
            std::lock_guard<std::mutex> lock(guard);
            answers.append(answer);
            if (answer != u"no_data")
                handed += DelimitedSplit(DelimitedSplit(answer, u'|').value(0), u';');
        });
    }
    for (std::thread& t : threads)
        t.join();
    QCOMPARE(answers.count(QStringLiteral("no_data")), 2);
    QCOMPARE(handed.size(), 30);
    QCOMPARE(QSet<QString>(handed.begin(), handed.end()).size(), 30);
}

QTEST_GUILESS_MAIN(TestServiceLoad)
#include "tst_serviceload.moc"
