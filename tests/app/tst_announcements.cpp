// What a screen reader hears, read off the accessibility bus by a listener of its own, as a screen reader reads
// it: a code that came, a request that failed and a task that ended are each an object of the notification role
// that appears with the text to say. Runs on an X display with an accessibility bus (with-atspi.sh).
#include "clientfixture.h"
#include "clockstep.h"
#include "framecode.h"
#include "framemob.h"
#include "frmmain.h"
#include "pipeline.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>

class TestAnnouncements : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void heard_data();
    void heard();

private:
    // True once the listener has printed a line with every one of parts in it.
    bool told(const QStringList& parts);
    QStringList lines;
    QProcess listener;
};

void TestAnnouncements::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display with an accessibility bus: run through with-atspi.sh");
    connect(&listener, &QProcess::readyReadStandardOutput, this, [this] {
        while (listener.canReadLine())
            lines.append(QString::fromUtf8(listener.readLine()).trimmed());
    });
    listener.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    listener.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KELO_ATSPI_LISTEN)});
    QTRY_VERIFY_WITH_TIMEOUT(lines.contains(QStringLiteral("ready")), 60000);
}

void TestAnnouncements::cleanupTestCase() {
    listener.disconnect(this);
    listener.kill();
    listener.waitForFinished();
}

bool TestAnnouncements::told(const QStringList& parts) {
    return std::any_of(lines.cbegin(), lines.cend(), [&parts](const QString& line) {
        return std::all_of(parts.cbegin(), parts.cend(), [&line](const QString& part) { return line.contains(part); });
    });
}

void TestAnnouncements::heard_data() {
    QTest::addColumn<QString>("happening");
    QTest::addColumn<QString>("said"); // in the name of the notification that appears
    QTest::newRow("a code") << "code"
                            << "收到验证码 4321";
    QTest::newRow("a request that failed") << "release fails"
                                           << "释放失败";
    QTest::newRow("the end of a task") << "time runs out"
                                       << "任务已结束";
}

void TestAnnouncements::heard() {
    QFETCH(QString, happening);
    QFETCH(QString, said);
    ClientFixture client;
    client.server.script(QStringLiteral("getfavpro"), "1\r\n1001`淘宝`www.taobao.com/reg`0.5`0`x`说明`10690000\r\n");
    client.server.script(QStringLiteral("getinfo"), "13800000001|x");
    client.server.script(QStringLiteral("getVcodeAndHoldMobilenum"),
                         happening == QLatin1String("code") ? "OK|验证码4321" : "not_receive");
    client.server.script(QStringLiteral("ReleaseMobile"), "", "text/plain", 500);
    client.writeConfig({QStringLiteral("first=1")});
    client.start();
    QVERIFY(client.signIn());
    QTRY_VERIFY(fmkelomain->objfmcode->FavouritesLoaded() && fmkelomain->Pipeline()->bhttpdone);
    client.mainChild<QComboBox>("cbopro")->setCurrentIndex(1);
    QTest::mouseClick(client.mainChild<QPushButton>("btnget"), Qt::LeftButton);
    QTRY_COMPARE(fmkelomain->objfmcode->Frames().size(), 1);
    QTRY_VERIFY(fmkelomain->Pipeline()->bhttpdone);
    lines.clear();
    if (happening == QLatin1String("code")) {
        QVERIFY(StepClockUntil(client.platform, [] {
            return fmkelomain->objfmcode->Frames().first()->findChild<QWidget*>(QStringLiteral("code1")) != nullptr;
        }));
    } else if (happening == QLatin1String("release fails")) {
        QTest::mouseClick(client.mainChild<QPushButton>("btnfree"), Qt::LeftButton);
        QTRY_COMPARE(client.server.answered(QStringLiteral("ReleaseMobile")), 1);
    } else {
        QVERIFY(StepClock(client.platform, TNumberTask::kBudgetMs + 60000));
    }
    QTRY_VERIFY2_WITH_TIMEOUT(told({QStringLiteral("object:state-changed:showing\t1\tnotification"), said}),
                              qPrintable(lines.join(u'\n')), 30000);
}

QTEST_MAIN(TestAnnouncements)
#include "tst_announcements.moc"
