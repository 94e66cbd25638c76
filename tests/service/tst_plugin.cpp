/*
 * Tests TPlugin, which loads libMsgDlg.so from the application folder and forwards dialog calls to
 * it. Without the library every call does nothing, and ShowNotice falls back to a platform message
 * box, through the plug-in or with none set. With a recording library copied in, each call and its
 * arguments are read back through kelo_take_calls. HandleOf gives each QObject a stable, distinct,
 * nonzero number, kept as a property.
 */
#include "dllimport.h"
#include "global.h"
#include "recordingplatform.h"
#include "textcodec.h"

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>

class TestPlugin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void withoutLibrary();
    void withLibrary();
    void handles();
};

// SetAppDir is global, so it is reset after each test function.
void TestPlugin::cleanup() {
    SetAppDir(QString());
}

void TestPlugin::withoutLibrary() {
    QTemporaryDir dir;
    // An empty folder, so TPlugin finds no library to load.
    SetAppDir(dir.path());
    RecordingPlatform platform;
    QObject owner;
    TPlugin plugin(&owner);
    QVERIFY(!plugin.Loaded());
    // Only the notice shows, as a message box; the rest does nothing.
    plugin.FGuideInfo(&owner, QStringLiteral("点击此处即可复制“号码”"));
    plugin.FCloseGuide();
    plugin.FShowWebUrl(&owner, QStringLiteral("http://x/info/info.html"));
    plugin.FHideWebUrl(true);
    QVERIFY(platform.messageBoxes.isEmpty());
    // With the global Plugin set but not loaded, ShowNotice still ends in a platform box.
    Plugin = &plugin;
    ShowNotice(QStringLiteral("操作已取消!!"), true, 1000);
    Plugin = nullptr;
    ShowNotice(QStringLiteral("号码释放成功！"), true, 1500); // no plug-in object at all
    QCOMPARE(platform.messageBoxes.size(), 2);
    QCOMPARE(platform.messageBoxes[0].text, QStringLiteral("操作已取消!!"));
    QCOMPARE(platform.messageBoxes[0].caption, QStringLiteral("提示"));
    QCOMPARE(platform.messageBoxes[0].kind, 1);
    QCOMPARE(platform.messageBoxes[1].text, QStringLiteral("号码释放成功！"));
}

void TestPlugin::withLibrary() {
    QTemporaryDir dir;
    // Copied under the file name TPlugin looks for in the application folder.
    QVERIFY(QFile::copy(QStringLiteral(KELO_RECMSGDLG_PATH), dir.filePath(QStringLiteral("libMsgDlg.so"))));
    SetAppDir(dir.path());
    RecordingPlatform platform;
    QObject owner;
    QObject box;
    TPlugin plugin(&owner);
    QVERIFY(plugin.Loaded());
    Plugin = &plugin;
    ShowNotice(QStringLiteral("复制成功"), true, 10);
    Plugin = nullptr;
    plugin.FGuideInfo(&box, QStringLiteral("点击此处可复制“短信内容”"));
    plugin.FCloseGuide();
    plugin.FShowWebUrl(&box, QStringLiteral("http://127.0.0.1:1/info/info.html"));
    plugin.FHideWebUrl(false);
    plugin.FHideWebUrl(true);
    plugin.FShowdlgInfo(QString(), 2000, false);
    // With the library loaded, nothing falls back to a platform message box.
    QVERIFY(platform.messageBoxes.isEmpty());

    QLibrary library(dir.filePath(QStringLiteral("libMsgDlg.so")));
    // Returns every call recorded so far as tab-separated fields, one line per call.
    auto takeCalls = reinterpret_cast<const char* (*)()>(library.resolve("kelo_take_calls"));
    QVERIFY(takeCalls);
    const QByteArray ownerId = QByteArray::number(TPlugin::HandleOf(&owner));
    const QByteArray boxId = QByteArray::number(TPlugin::HandleOf(&box));
    // The texts arrive as their GB18030 bytes.
    const QList<QByteArray> expected{
        "showdlgInfo\t" + ToAnsi(QStringLiteral("复制成功")) + "\t1\t" + ownerId + "\t10",
        "GuideInfo\t" + boxId + '\t' + ToAnsi(QStringLiteral("点击此处可复制“短信内容”")),
        "CloseGuide",
        "ShowWebUrl\t" + boxId + "\thttp://127.0.0.1:1/info/info.html",
        "HideWebUrl\t0",
        "HideWebUrl\t1",
        "showdlgInfo\t<null>\t0\t" + ownerId + "\t2000",
    };
    QCOMPARE(QByteArray(takeCalls()), QByteArrayList(expected).join('\n') + '\n');
}

// Handles are nonzero, stable for the same object, distinct across objects, stored under
// kMsgDlgHandleProperty, and 0 for null.
void TestPlugin::handles() {
    QObject a;
    QObject b;
    const MsgDlgHandle ha = TPlugin::HandleOf(&a);
    QVERIFY(ha != 0);
    QCOMPARE(TPlugin::HandleOf(&a), ha);
    QVERIFY(TPlugin::HandleOf(&b) != ha);
    QCOMPARE(a.property(kMsgDlgHandleProperty).value<MsgDlgHandle>(), ha);
    QCOMPARE(TPlugin::HandleOf(nullptr), MsgDlgHandle(0));
}

QTEST_MAIN(TestPlugin)
#include "tst_plugin.moc"
