/*
 * Tests for ProfileFile, an INI-style settings file read and written through section/key pairs.
 * Reads ignore the case of section and key, trim values and drop quotes, and a missing file gives
 * the defaults. Writes keep unrelated lines, their order, the file's encoding and line breaks, and
 * create the file with mode 0600. init runs before every test slot, so each slot gets a fresh
 * temporary directory and the same config path. Replacing m_dir deletes the previous directory, so
 * no file carries over from one slot to the next.
 */
#include "profilefile.h"
#include "textcodec.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// A file that cannot be opened reads as an empty array, so a missing file and an empty file look
// the same here.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A QVERIFY failure inside this void helper returns only from the helper. The calling slot records
// the failure but keeps running.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestProfileFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void reads_data();
    void reads();
    void missingFileGivesDefaultsAndIsCreatedOnWrite();
    void readsGbkWrittenByAnotherProgram();
    void keepsUnknownLinesAndOrder();
    void unwritableFolder();
    void writeReplacesTheFileWhole();
    void crashBetweenWritesLeavesAWholeFile();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestProfileFile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath("client.cfg");
}

// cfg puts "codetime" in [other] before [Config] and "codetype" in [later] after it. A lookup in
// "config" must therefore stop at section boundaries and match [Config] in spite of its case.
// readInteger falls back to -1 for text, quoted and empty values.
void TestProfileFile::reads_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("integer");
    const QByteArray cfg = "[other]\ncodetime=9\n[Config]\nCodeTime = 5 \nflag=abc\nquoted=\"x y\"\nneg=-5\n"
                           "empty=\nbig=256\n[later]\ncodetype=7\n";
    QTest::newRow("key and section ignore case, value trimmed") << cfg << "codetime"
                                                                << "5" << 5;
    QTest::newRow("not an integer gives default") << cfg << "flag"
                                                  << "abc" << -1;
    QTest::newRow("quotes removed") << cfg << "quoted"
                                    << "x y" << -1;
    QTest::newRow("negative") << cfg << "neg"
                              << "-5" << -5;
    QTest::newRow("empty value") << cfg << "empty"
                                 << "" << -1;
    QTest::newRow("other section not read") << cfg << "codetype"
                                            << "<def>" << -1;
    QTest::newRow("missing") << cfg << "first"
                             << "<def>" << -1;
    // CR LF endings must not leave a '\r' on the value.
    QTest::newRow("CR LF lines") << QByteArray("[config]\r\nuser=demo\r\n") << "user"
                                 << "demo" << -1;
}

void TestProfileFile::reads() {
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, integer);
    writeAll(m_path, file);
    const ProfileFile profile(m_path);
    QCOMPARE(profile.readString("config", key, "<def>"), text);
    QCOMPARE(profile.readInteger("config", key, -1), integer);
}

// Reads of a missing file return the defaults and do not create it. The first write creates a file
// holding only that section and key, with the boolean stored as "1". The mode is checked both
// through Qt's permission flags and through POSIX stat, where 0600 means owner read/write only.
void TestProfileFile::missingFileGivesDefaultsAndIsCreatedOnWrite() {
    ProfileFile profile(m_path);
    QCOMPARE(profile.readString("config", "getkey", "验证码"), "验证码");
    QCOMPARE(profile.readBool("config", "autogetcode", true), true);
    QVERIFY(!QFile::exists(m_path));

    QVERIFY(profile.writeBool("config", "first", true));
    QCOMPARE(readAll(m_path), QByteArray("[config]\nfirst=1\n"));
    QCOMPARE(QFileInfo(m_path).permissions() & 0x7777,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
}

// Both values are read from GBK bytes with CR LF line ends. After a write, the changed line must
// be in GBK with CR LF and the untouched line must keep its bytes. This shows the encoding and
// line break style are taken from the existing file and kept.
void TestProfileFile::readsGbkWrittenByAnotherProgram() {
    // 验证码，校检码 with a full-width comma, as an earlier run on the other platform stored it.
    writeAll(
        m_path,
        "[config]\r\nuser=\xD5\xC5\xC8\xFD\r\ngetkey=\xD1\xE9\xD6\xA4\xC2\xEB\xA3\xAC\xD0\xA3\xBC\xEC\xC2\xEB\r\n");
    ProfileFile profile(m_path);
    QCOMPARE(profile.readString("config", "user", {}), QStringLiteral("张三"));
    QCOMPARE(profile.readString("config", "getkey", {}), QStringLiteral("验证码，校检码"));

    QVERIFY(profile.writeString("config", "user", QStringLiteral("李四")));
    const QByteArray bytes = readAll(m_path);
    QVERIFY(bytes.contains("user=\xC0\xEE\xCB\xC4\r\n")); // written back in GBK with the file's line breaks
    QVERIFY(bytes.contains("getkey=\xD1\xE9\xD6\xA4\xC2\xEB\xA3\xAC"));
}

// setString changes only the in-memory copy, and save writes it. In the expected output, the
// comment line, the unparsable line and the blank line survive. "USER=old" is replaced in place
// under the key as spelled in setString. The new key goes at the end of its section, before the
// blank line, and the new section is appended at the end of the file.
void TestProfileFile::keepsUnknownLinesAndOrder() {
    writeAll(m_path, "; a comment\n[config]\nzeta=1\nsomething odd\nUSER=old\n\n[extra]\nkeep=me\n");
    ProfileFile profile(m_path);
    profile.setString("config", "user", "new");
    profile.setString("config", "codetime", "3");
    profile.setString("added", "x", "y");
    QVERIFY(profile.save());
    QCOMPARE(readAll(m_path), QByteArray("; a comment\n[config]\nzeta=1\nsomething odd\nuser=new\ncodetime=3\n\n"
                                         "[extra]\nkeep=me\n[added]\nx=y\n"));
    QCOMPARE(ProfileFile(m_path).readString("config", "codetime", {}), "3");
}

// writeString reports failure with false, yet the value is still visible to later reads from the
// same object.
void TestProfileFile::unwritableFolder() {
    // A folder that cannot take the file, even for root: its "folder" is a plain file.
    writeAll(m_dir->filePath("notafolder"), "x");
    ProfileFile profile(m_dir->filePath("notafolder/client.cfg"));
    QVERIFY(!profile.writeString("config", "user", "demo"));
    QCOMPARE(profile.readString("config", "user", {}), "demo"); // kept in memory all the same
}

// If the file were truncated and rewritten in place, the handle opened beforehand would read the
// new or empty content instead of the old text.
void TestProfileFile::writeReplacesTheFileWhole() {
    // The old file is never opened for writing: a reader holding it still sees the old text whole.
    writeAll(m_path, "[config]\nuser=old\n");
    QFile old(m_path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    ProfileFile profile(m_path);
    QVERIFY(profile.writeString("config", "user", "new"));
    QCOMPARE(old.readAll(), QByteArray("[config]\nuser=old\n"));
    QCOMPARE(readAll(m_path), QByteArray("[config]\nuser=new\n"));
}

// The contents differ in length (4000 vs 3000 'a'/'b' characters), so a torn write shows up as a
// size that matches neither. Round n waits for n + 1 changes to the file, which varies the moment
// the helper process is killed. The file must then equal one of the two whole contents.
void TestProfileFile::crashBetweenWritesLeavesAWholeFile() {
    const QString a(4000, u'a'), b(3000, u'b');
    const QByteArray withA = "[config]\nkeep=1\nvalue=" + a.toLatin1() + "\n";
    const QByteArray withB = "[config]\nkeep=1\nvalue=" + b.toLatin1() + "\n";
    const QString writer = QCoreApplication::applicationDirPath() + "/profile_writer";
    for (int round = 0; round < 8; ++round) {
        writeAll(m_path, withA);
        QProcess process;
        process.start(writer, {m_path});
        QVERIFY(process.waitForStarted());
        // Let it rewrite the file a different number of times each round, then kill it mid-stride.
        for (int seen = 0; seen <= round; ++seen) {
            const QByteArray before = readAll(m_path);
            // QTRY_VERIFY_WITH_TIMEOUT re-evaluates the expression until it holds or 20000 ms
            // pass. Keeping changed true once seen stops a later read that happens to equal before
            // from undoing the detection.
            bool changed = false; // sticky: the file keeps changing under the check
            QTRY_VERIFY_WITH_TIMEOUT(changed = changed || readAll(m_path) != before, 20000);
        }
        // On Unix, QProcess::kill sends SIGKILL, so the writer gets no chance to finish or clean
        // up, just as in a crash.
        process.kill();
        QVERIFY(process.waitForFinished());
        const QByteArray now = readAll(m_path);
        QVERIFY2(now == withA || now == withB, qPrintable(QString("round %1: %2 bytes").arg(round).arg(now.size())));
    }
}

QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
