// Unpacking a package into a folder: all or nothing, and never outside the folder.
#include "packagestage.h"
#include "unpack.h"
#include "zipfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs init before each of the private slots below, so every test starts from a fresh
// folder holding an old client, an old plug-in, the user's settings and a sibling folder with one
// file that no package may reach.
class TestUnpack : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void foldersOverExistingFiles();
    void refusesEntriesLeavingTheFolder_data();
    void refusesEntriesLeavingTheFolder();
    void replacesALinkInsteadOfFollowingIt();
    void damagedArchiveChangesNothing();
    void aDamagedFileAmongManyIsNamed();
    void refusesPackagesOverTheLimits_data();
    void refusesPackagesOverTheLimits();
    void refusesAPackageLargerThanTheFreeSpace();

private:
    // Held by pointer so init can replace it before each test; replacing it destroys the previous
    // QTemporaryDir, which removes that test's files.
    std::unique_ptr<QTemporaryDir> dir;
    QString folder;  // where packages are unpacked
    QString outside; // beside it: must never change
    // The archive lies beside the client folder, not in it, so it never shows up among the
    // unpacked files.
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
    // UnpackZip reports success with an empty string; every failure the tests provoke must return
    // a non-empty message.
    QCOMPARE(UnpackZip(archive, folder), QString());

    QCOMPARE(ReadFile(folder + "/kelo-client"), QByteArray("new client"));
    QVERIFY(QFileInfo(folder + "/kelo-client").permissions() & QFile::ExeOwner); // the executable bit survives
    QCOMPARE(ReadFile(folder + "/lib/plugin.so"), QByteArray("new plug-in"));
    QCOMPARE(ReadFile(folder + "/share/doc/readme.txt"), QByteArray("read me"));
    // The link entry's target "kelo-client" is relative, so it resolves against the folder that
    // holds the link.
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
    // Each link stays inside on its own; together they lead out, and the client would be a program outside.
    QTest::newRow("chain of links") << QList<ZipEntry>{{"x", {}, 0777, "."},
                                                       {"y", {}, 0777, "x/.."},
                                                       {"w", {}, 0777, "y/.."},
                                                       {"kelo-client", {}, 0777, "w/outside/evil"}};
    // This link stays inside and points at the package's own folder, yet the row expects it to be
    // refused as well.
    QTest::newRow("link to a folder of the package")
        << QList<ZipEntry>{good, {"lib/", {}}, {"lib/plugin.so", "p"}, {"libs", {}, 0777, "lib"}};
    QTest::newRow("link to a file the package does not carry")
        << QList<ZipEntry>{good, {"plugin", {}, 0777, "client.cfg"}};
    // A package may not carry update.journal, the file the install keeps for itself.
    QTest::newRow("the install's own journal") << QList<ZipEntry>{good, {"update.journal", "phase committed"}};
}

void TestUnpack::refusesEntriesLeavingTheFolder() {
    QFETCH(QList<ZipEntry>, entries);
    // Taken before the archive is written, so the check below can prove that writing it added a
    // single entry and nothing else.
    const auto before = FolderSnapshot(dir->path());
    QVERIFY(WriteZip(archive, entries));
    const auto withArchive = FolderSnapshot(dir->path());
    QVERIFY(!UnpackZip(archive, folder).isEmpty());
    // The good entry before the bad one was not moved in either: all or nothing.
    QCOMPARE(FolderSnapshot(dir->path()), withArchive);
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
    // Zip keeps its central directory at the end, so cutting the bytes in half loses it along with
    // part of the data.
    zip.truncate(zip.size() / 2);
    QVERIFY(WriteFile(archive, zip));
    const auto before = FolderSnapshot(dir->path());
    QVERIFY(!UnpackZip(archive, folder).isEmpty());
    QCOMPARE(FolderSnapshot(dir->path()), before);

    // The same folder is reused for two more failures, a file that is no zip and a path that does
    // not exist; the old client must survive all three.
    QVERIFY(WriteFile(archive, "not an archive at all"));
    QVERIFY(!UnpackZip(archive, folder).isEmpty());
    QVERIFY(!UnpackZip(dir->filePath("missing.zip"), folder).isEmpty());
    QCOMPARE(ReadFile(folder + "/kelo-client"), QByteArray("old client"));
}

void TestUnpack::aDamagedFileAmongManyIsNamed() {
    // Files are written by two threads: the one that meets the damage names it, and the other stops.
    QList<ZipEntry> entries;
    // A fixed seed gives the same archive on every run, and random bytes barely compress, so
    // part3's data stays about 300000 bytes long.
    QRandomGenerator random(11);
    for (int i = 0; i < 6; ++i) {
        QByteArray data(300000, Qt::Uninitialized);
        // 300000 / 4 = 75000 words of four bytes fill every byte of the buffer.
        random.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
        entries.append(ZipEntry("lib/part" + QByteArray::number(i), data));
    }
    QByteArray zip = ZipBytes(entries);
    // indexOf finds the name in part3's local header, which precedes its data, so 100000 bytes
    // further on still lies inside that data; ~ flips all eight bits of that byte.
    const qsizetype damaged = zip.indexOf("lib/part3");
    QVERIFY(damaged > 0);
    zip[damaged + 100000] = static_cast<char>(~zip[damaged + 100000]);
    QVERIFY(WriteFile(archive, zip));
    const auto before = FolderSnapshot(dir->path());
    const QString error = UnpackZip(archive, folder);
    QVERIFY2(error.contains("lib/part3"), qPrintable(error));
    QCOMPARE(FolderSnapshot(dir->path()), before);
}

namespace {

// The archive with the size that its first entry declares (local header and central directory) set to size.
QByteArray withDeclaredSize(QByteArray zip, quint32 size) {
    // These are the signatures of a zip local file header and a central directory header; indexOf
    // finds the first entry's.
    const qsizetype local = zip.indexOf(QByteArray("PK\x03\x04", 4));
    const qsizetype central = zip.indexOf(QByteArray("PK\x01\x02", 4));
    // An empty result makes the test's isEmpty check fail instead of writing a bad package.
    if (local < 0 || central < 0)
        return QByteArray();
    for (int i = 0; i < 4; ++i) {
        // The uncompressed size sits 22 bytes into the local header and 24 bytes into the central
        // one, little-endian: 1000 is written as E8 03 00 00.
        zip[local + 22 + i] = static_cast<char>((size >> (8 * i)) & 0xff);
        zip[central + 24 + i] = static_cast<char>((size >> (8 * i)) & 0xff);
    }
    return zip;
}

} // namespace

void TestUnpack::refusesPackagesOverTheLimits_data() {
    QTest::addColumn<QByteArray>("package");
    QList<ZipEntry> many;
    // Counting 0 through 10000 gives 10001 entries, one over the limit.
    for (int i = 0; i <= 10000; ++i)
        many.append(ZipEntry("f" + QByteArray::number(i), {}));
    QTest::newRow("more than 10 000 entries") << ZipBytes(many);
    const QByteArray small = ZipBytes({{"kelo-client", QByteArray(200000, 'z'), 0755}});
    // A zip bomb as the list of entries shows it: refused before its first byte is written.
    QTest::newRow("declares more than 1 GiB") << withDeclaredSize(small, 0x7fffffff);
    // A zip bomb that hides its size: it stops at what it declared.
    QTest::newRow("holds more than it declares") << withDeclaredSize(small, 1000);
    QByteArray deep;
    // Forty "d/" segments put the file forty folders down.
    for (int i = 0; i < 40; ++i)
        deep += "d/";
    QTest::newRow("folders nested too deep") << ZipBytes({{deep + "f", "x"}});
}

void TestUnpack::refusesPackagesOverTheLimits() {
    QFETCH(QByteArray, package);
    QVERIFY(!package.isEmpty());
    QVERIFY(WriteFile(archive, package));
    const auto before = FolderSnapshot(dir->path());
    QVERIFY(!UnpackZip(archive, folder).isEmpty());
    QCOMPARE(FolderSnapshot(dir->path()), before);
}

void TestUnpack::refusesAPackageLargerThanTheFreeSpace() {
    QVERIFY(WriteZip(archive, {{"kelo-client", QByteArray(1000, 'n'), 0755}}));
    PackageLimits limits;
    // 2^60 bytes is one exbibyte.
    limits.spareBytes = qint64(1) << 60; // more than any disk has free
    const QString stage = dir->filePath("stage");
    // StagePackage reports the shortfall before it creates the stage folder.
    QVERIFY(StagePackage(archive, stage, limits).contains("free space"));
    QVERIFY(!QFileInfo::exists(stage)); // nothing was written
    // With default limits the same archive stages fully into the same path, so the refusal came
    // from spareBytes alone.
    QCOMPARE(StagePackage(archive, stage), QString());
    QCOMPARE(ReadFile(stage + "/kelo-client"), QByteArray(1000, 'n'));
}

// The test class is declared in this file, so the moc output included below must be compiled with
// it.
QTEST_GUILESS_MAIN(TestUnpack)
#include "tst_unpack.moc"
