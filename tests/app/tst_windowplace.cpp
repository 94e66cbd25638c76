#include "childwalk.h"
#include "clientfixture.h"
#include "clientwindows.h"
#include "frmgetone.h"
#include "frmhistory.h"
#include "frmmain.h"
#include "windowfit.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTest>

#include <cstdio>

// Where windows open on screens of several sizes at several scales. A scale is read once per process, so each
// screen and scale runs in a child process of this test (offscreen, its screen from a configuration file), which
// prints what it found; the parent judges it.

namespace {

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect rectOf(const QString& text) {
    const QStringList p = text.split(QLatin1Char(','));
    return p.size() == 4 ? QRect(p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt()) : QRect();
}

// The child: for each saved place in KELO_PLACES ("x,y,w,h" or "none", separated by ';') starts the client,
// signs in, opens the history and the specified-number dialog and prints one line per window (the login
// window's too):
// "<place> <window> <inside> <room>", and "done" at the end.
int child(int argc, char** argv) {
    QApplication app(argc, argv);
    for (const QString& place : qEnvironmentVariable("KELO_PLACES").split(QLatin1Char(';'))) {
        ClientFixture client;
        QStringList lines{QStringLiteral("first=1")};
        if (place != QLatin1String("none")) {
            const QRect r = rectOf(place);
            lines << QStringLiteral("winx=%1").arg(r.x()) << QStringLiteral("winy=%1").arg(r.y())
                  << QStringLiteral("winwidth=%1").arg(r.width()) << QStringLiteral("winheight=%1").arg(r.height());
        }
        client.writeConfig(lines);
        client.start();
        const auto report = [&](const char* name, QWidget* w) {
            std::printf("%s %s %s %s\n", qPrintable(place), name, qPrintable(rectText(w->geometry())),
                        qPrintable(rectText(w->screen()->availableGeometry())));
        };
        report("login", LoginWindow());
        if (!client.signIn())
            return 2;
        report("main", fmkelomain);
        fmkelomain->N17Click();
        if (!QTest::qWaitFor([] { return fmkelomain->fmhistory && fmkelomain->fmhistory->isVisible(); }, 30000))
            return 3;
        report("history", fmkelomain->fmhistory);
        fmkelomain->fmhistory->close();
        FrmGetOne->show();
        report("getone", FrmGetOne);
        FrmGetOne->hide();
    }
    return ChildWalkDone();
}

} // namespace

class TestWindowPlace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fitWithin_data();
    void fitWithin();
    void restoredWithinTheScreen_data();
    void restoredWithinTheScreen();
};

void TestWindowPlace::fitWithin_data() {
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QRect>("room");
    QTest::addColumn<QRect>("expected");
    const QRect room(0, 0, 910, 480); // 1366x768 less a panel, at 150 %
    QTest::newRow("fits, kept") << QRect(40, 50, 600, 400) << room << QRect(40, 50, 600, 400);
    QTest::newRow("right edge beyond") << QRect(500, 50, 864, 400) << room << QRect(38, 50, 864, 400);
    QTest::newRow("bottom beyond") << QRect(40, 300, 600, 400) << room << QRect(40, 72, 600, 400);
    QTest::newRow("too tall") << QRect(40, 50, 600, 520) << room << QRect(40, 32, 600, 440);
    QTest::newRow("left and above") << QRect(-300, -80, 600, 400) << room << QRect(8, 32, 600, 400);
    QTest::newRow("second screen") << QRect(1900, 10, 600, 400) << QRect(1366, 0, 1920, 1040)
                                   << QRect(1900, 32, 600, 400);
}

void TestWindowPlace::fitWithin() {
    QFETCH(QRect, wanted);
    QFETCH(QRect, room);
    QFETCH(QRect, expected);
    QCOMPARE(FitWithin(wanted, QSize(300, 200), room), expected);
    // Never below the least size: what cannot fit keeps its corner in sight.
    const QSize huge = room.size() + QSize(100, 100);
    const QRect least = FitWithin(wanted, huge, room);
    QCOMPARE(least.size(), huge);
    QCOMPARE(least.topLeft(), QPoint(room.left() + 8, room.top() + 32));
}

void TestWindowPlace::restoredWithinTheScreen_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("scale");
    for (const QSize screen : {QSize(1366, 768), QSize(1920, 1080), QSize(1600, 900)}) {
        for (const char* scale : {"1", "1.25", "1.5"}) {
            QTest::addRow("%dx%d at %s", screen.width(), screen.height(), scale)
                << screen << QString::fromLatin1(scale);
        }
    }
}

void TestWindowPlace::restoredWithinTheScreen() {
    // Places saved at 100 % on a 1366x768 screen (its bottom right corner, a window of the full height), on a
    // larger screen, off any screen, left of the screen and never: every window's inside, with its frame and
    // title bar, lies within the free area of the screen it is on.
    QFETCH(QSize, screen);
    QFETCH(QString, scale);
    const QStringList places{QStringLiteral("494,290,864,470"),   QStringLiteral("0,0,1366,728"),
                             QStringLiteral("1800,900,1000,600"), QStringLiteral("-400,-50,900,500"),
                             QStringLiteral("5000,4000,864,470"), QStringLiteral("none")};
    TChildWalk run;
    run.screen = screen;
    run.scale = scale;
    run.environment = {{QStringLiteral("KELO_PLACES"), places.join(QLatin1Char(';'))}};
    QStringList lines;
    QString failure;
    QVERIFY2(RunChildWalk(run, lines, failure), qPrintable(failure));
    QCOMPARE(lines.size(), places.size() * 4);
    const QSize logical = (QSizeF(screen) / scale.toDouble()).toSize();
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char(' '));
        QCOMPARE(f.size(), 4);
        const QRect inside = rectOf(f[2]);
        const QRect room = rectOf(f[3]);
        QVERIFY2(std::abs(room.width() - logical.width()) <= 1, qPrintable(line)); // the scale took effect
        const QRect framed = inside.adjusted(-8, -32, 8, 8);
        if (f[1] == QLatin1String("login")) // placed by the window manager: only its size is the program's
            QVERIFY2(framed.width() <= room.width() && framed.height() <= room.height(), qPrintable(line));
        else
            QVERIFY2(room.contains(framed), qPrintable(line));
    }
}

int main(int argc, char** argv) {
    if (IsChildWalk(argc, argv))
        return child(argc, argv);
    QApplication app(argc, argv);
    TestWindowPlace test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowplace.moc"
