// Unpacking a package into a folder: all or nothing, and never outside the folder.
#include "unpack.h"
#include "zipfixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every path below root with its content (a link as "->target"), to see that nothing changed.
QMap<QString, QByteArray> snapshot(const QString& root) {
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString key = QDir(root).relativeFilePath(path);
        if (info.isSymLink())
            files.insert(key, "->" + QFile::encodeName(info.symLinkTarget()));
        else if (info.isFile())
            files.insert(key, ReadFile(path));
        else
            files.insert(key + u'/', QByteArray());
    }
    return files;
}

} // namespace

class TestUnpack : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void foldersOverExistingFiles();
    void refusesEntriesLeavingTheFolder_data();
    void refusesEntriesLeavingTheFolder();
    void replacesALinkInsteadOfFollowingIt();
    void damagedArchiveChangesNothing();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString folder;  // where packages are unpacked
    QString outside; // beside it: must never change
    QString archive;
};

void TestUnpack::init() {
    dir = std::make_unique<QTemporaryDir>();
    folder = dir->filePath("client");
    outside = dir->filePath("outside");
    archive = dir->filePath("package.zip");
    QVERIFY(QDir().mkpath(folder + "/lib"));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(WriteFile(folder + "/kelo-client", "old client"));
    QVERIFY(WriteFile(folder + "/lib/plugin.so", "old plug-in"));
    QVERIFY(WriteFile(folder + "/client.cfg", "[config]\nuser=demo\n"));
    QVERIFY(WriteFile(outside + "/evil", "untouched"));
}

void TestUnpack::foldersOverExistingFiles() {
    QVERIFY(WriteZip(archive, {{"kelo-client", "new client", 0755},
                               {"lib/", {}},
                               {"lib/plugin.so", "new plug-in"},
                               {"share/doc/readme.txt", "read me"},
                               {"bin", {}, 0777, "kelo-client"}}));
    QCOMPARE(UnpackZip(archive, folder), QString());

    QCOMPARE(ReadFile(folder + "/kelo-client"), QByteArray("new client"));
    QVERIFY(QFileInfo(folder + "/kelo-client").permissions() & QFile::ExeOwner); // the executable bit survives
    QCOMPARE(ReadFile(folder + "/lib/plugin.so"), QByteArray("new plug-in"));
    QCOMPARE(ReadFile(folder + "/share/doc/readme.txt"), QByteArray("read me"));
    QCOMPARE(QFileInfo(folder + "/bin").symLinkTarget(), folder + "/kelo-client");
    QCOMPARE(ReadFile(folder + "/client.cfg"), QByteArray("[config]\nuser=demo\n")); // not in the package
    // No staging or backup folder is left behind.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"bin", "client.cfg", "kelo-client", "lib", "share"}));
}

void TestUnpack::refusesEntriesLeavingTheFolder_data() {
    QTest::addColumn<QList<ZipEntry>>("entries");
    const ZipEntry good{"kelo-client", "new client", 0755};
    QTest::newRow("dot-dot") << QList<ZipEntry>{good, {"../outside/evil", "written"}};
    QTest::newRow("dot-dot inside a path") << QList<ZipEntry>{good, {"lib/../../outside/evil", "written"}};
    QTest::newRow("absolute path") << QList<ZipEntry>{good, {QFile::encodeName(outside) + "/evil", "written"}};
    QTest::newRow("link leading out, then a file through it")
        << QList<ZipEntry>{good, {"out", {}, 0777, "../outside"}, {"out/evil", "written"}};
    QTest::newRow("absolute link") << QList<ZipEntry>{good, {"out", {}, 0777, QFile::encodeName(outside)}};
    QTest::newRow("link climbing from a subfolder") << QList<ZipEntry>{good, {"lib/up", {}, 0777, "../../outside"}};
}

void TestUnpack::refusesEntriesLeavingTheFolder() {
    QFETCH(QList<ZipEntry>, entries);
    const auto before = snapshot(dir->path());
    QVERIFY(WriteZip(archive, entries));
    const auto withArchive = snapshot(dir->path());
    QVERIFY(!UnpackZip(archive, folder).isEmpty());
    // The good entry before the bad one was not moved in either: all or nothing.
    QCOMPARE(snapshot(dir->path()), withArchive);
    QCOMPARE(ReadFile(outside + "/evil"), QByteArray("untouched"));
    QVERIFY(before.size() + 1 == withArchive.size());
}

void TestUnpack::replacesALinkInsteadOfFollowingIt() {
    // A link in the folder that leads out: the package's folder of that name takes its place.
    QVERIFY(QFile::link(outside, folder + "/data"));
    QVERIFY(WriteZip(archive, {{"data/evil", "from the package"}}));
    QCOMPARE(UnpackZip(archive, folder), QString());
    QCOMPARE(ReadFile(outside + "/evil"), QByteArray("untouched"));
    QVERIFY(!QFileInfo(folder + "/data").isSymLink());
    QCOMPARE(ReadFile(folder + "/data/evil"), QByteArray("from the package"));
}

void TestUnpack::damagedArchiveChangesNothing() {
    QByteArray zip = ZipBytes({{"kelo-client", QByteArray(50000, 'n'), 0755}, {"lib/plugin.so", "new plug-in"}});
    QVERIFY(!zip.isEmpty());
    zip.truncate(zip.size() / 2);
    QVERIFY(WriteFile(archive, zip));
    const auto before = snapshot(dir->path());
    QVERIFY(!UnpackZip(archive, folder).isEmpty());
    QCOMPARE(snapshot(dir->path()), before);

    QVERIFY(WriteFile(archive, "not an archive at all"));
    QVERIFY(!UnpackZip(archive, folder).isEmpty());
    QVERIFY(!UnpackZip(dir->filePath("missing.zip"), folder).isEmpty());
    QCOMPARE(ReadFile(folder + "/kelo-client"), QByteArray("old client"));
}

QTEST_GUILESS_MAIN(TestUnpack)
#include "tst_unpack.moc"
