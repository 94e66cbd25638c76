/*
 * Tests ChooseClientFolders, which decides whether the client runs portable, with settings and
 * data kept in its own folder, or installed. Installed applies when the install marker is present
 * or the folder is read-only. An installed client uses per-user folders under the given home, or
 * absolute XDG paths, created with owner-only permissions whatever the umask. installedLayout
 * builds the marked layout, and modeOf reads back the permission bits for the checks.
 */
#include "clientfolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns all permission bits, including setuid, setgid and sticky, or -1 if stat fails.
int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// A client folder laid out as the install rules lay it out, with the menu entry where they put it.
QString installedLayout(const QString& root) {
    const QString client = root + QStringLiteral("/usr/libexec/kelo");
    QDir().mkpath(client);
    const QString marker = QDir::cleanPath(client + u'/' + InstalledMarker());
    QDir().mkpath(QFileInfo(marker).absolutePath());
    QFile entry(marker);
    // Only the file's existence matters, so an empty file is enough.
    entry.open(QIODevice::WriteOnly);
    return client;
}

} // namespace

class TestClientFolders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void portableKeepsEverythingBeside();
    void installedUsesOwnerOnlyXdgFolders_data();
    void installedUsesOwnerOnlyXdgFolders();
    void readOnlyFolderIsInstalled();
    void usersDoNotShare();
};

// A writable folder without the marker is portable: both paths are the folder itself with a
// trailing '/', and nothing is created in the home folder.
void TestClientFolders::portableKeepsEverythingBeside() {
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    const ClientFolders folders = ChooseClientFolders(root.path(), home, QString(), QString());
    QVERIFY(!folders.installed);
    QCOMPARE(folders.config, root.path() + u'/');
    QCOMPARE(folders.data, root.path() + u'/');
    QVERIFY(!QFileInfo::exists(home + QStringLiteral("/.config")));
    QVERIFY(!QFileInfo::exists(home + QStringLiteral("/.local")));
}

// '@' stands for the temporary root, which the test substitutes in. Relative XDG values fall back
// to the home defaults.
void TestClientFolders::installedUsesOwnerOnlyXdgFolders_data() {
    QTest::addColumn<QString>("xdgConfig");
    QTest::addColumn<QString>("xdgData");
    QTest::addColumn<QString>("config"); // under the temporary root
    QTest::addColumn<QString>("data");
    QTest::newRow("defaults") << QString() << QString() << "/home/.config/kelo/"
                              << "/home/.local/share/kelo/";
    QTest::newRow("XDG variables") << "@/cfg"
                                   << "@/share"
                                   << "/cfg/kelo/"
                                   << "/share/kelo/";
    QTest::newRow("relative XDG variables are ignored") << "cfg"
                                                        << "share"
                                                        << "/home/.config/kelo/"
                                                        << "/home/.local/share/kelo/";
}

void TestClientFolders::installedUsesOwnerOnlyXdgFolders() {
    QFETCH(QString, xdgConfig);
    QFETCH(QString, xdgData);
    QFETCH(QString, config);
    QFETCH(QString, data);
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    xdgConfig.replace(u'@', root.path());
    xdgData.replace(u'@', root.path());
    const QString client = installedLayout(root.path());
    const mode_t before = ::umask(022); // the usual one: the folders must still be owner-only
    // The umask is restored right after the call, so it does not leak into later tests.
    const ClientFolders folders = ChooseClientFolders(client, home, xdgConfig, xdgData);
    ::umask(before);
    QVERIFY(folders.installed);
    QCOMPARE(folders.config, root.path() + config);
    QCOMPARE(folders.data, root.path() + data);
    QCOMPARE(modeOf(folders.config), 0700);
    QCOMPARE(modeOf(folders.data), 0700);
    // The base folders it had to make are not left open either.
    QCOMPARE(modeOf(QFileInfo(QDir::cleanPath(folders.config)).absolutePath()), 0700);
    // Nothing is written into the client folder itself.
    QCOMPARE(QDir(client).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

void TestClientFolders::readOnlyFolderIsInstalled() {
    // Skipped under root, where a read-only folder stays writable and the test would prove
    // nothing.
    if (::geteuid() == 0)
        QSKIP("root may write into any folder");
    QTemporaryDir root;
    const QString client = root.filePath(QStringLiteral("bin"));
    QDir().mkpath(client);
    QFile::setPermissions(client, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const ClientFolders folders = ChooseClientFolders(client, root.filePath(QStringLiteral("home")), {}, {});
    // Write access is restored so that QTemporaryDir can remove the folder.
    QFile::setPermissions(client, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(folders.installed);
    QCOMPARE(folders.config, root.filePath(QStringLiteral("home/.config/kelo/")));
}

// Two home folders for one installed client give each user their own settings and data.
void TestClientFolders::usersDoNotShare() {
    QTemporaryDir root;
    const QString client = installedLayout(root.path());
    const ClientFolders alice = ChooseClientFolders(client, root.filePath(QStringLiteral("alice")), {}, {});
    const ClientFolders bob = ChooseClientFolders(client, root.filePath(QStringLiteral("bob")), {}, {});
    QVERIFY(alice.config.startsWith(root.filePath(QStringLiteral("alice/"))));
    QVERIFY(bob.config.startsWith(root.filePath(QStringLiteral("bob/"))));
    QVERIFY(bob.data.startsWith(root.filePath(QStringLiteral("bob/"))));
}

QTEST_GUILESS_MAIN(TestClientFolders)
#include "tst_clientfolders.moc"
