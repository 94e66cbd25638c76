#include "osutils.h"
#include "recordingplatform.h"
#include "versionrecord.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

// This test program carries a version record of its own, as the updater does.
KELO_VERSION_RECORD(3, 1, 4, 15);

namespace {

// A block as a Windows version resource holds it: the key, padding, then the fixed structure.
QByteArray versionResource(quint16 a, quint16 b, quint16 c, quint16 d, quint32 signature = kFixedFileInfoSignature) {
    // Fields not listed are zeroed. Each pair of numbers fills the high and low 16 bits of one
    // field, so 2, 5, 1, 77 becomes 0x00020005 and 0x0001004D, read back as 2.5.1.77.
    VersionRecord r{sizeof(VersionRecord), 52, 0,
                    u"VS_VERSION_INFO",    0,  {signature, 0x00010000, quint32(a) << 16 | b, quint32(c) << 16 | d}};
    // The struct's raw bytes are used, so its in-memory layout is exactly what the reader scans.
    return QByteArray(reinterpret_cast<const char*>(&r), sizeof r);
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    // On failure the path comes back empty, and the row then compares what FileVersionText gives
    // for an empty path.
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(bytes);
    return f.fileName();
}

} // namespace

class TestOsUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void messageBoxKinds_data();
    void messageBoxKinds();
    void fileVersion_data();
    void fileVersion();
    void ownRecord();

private:
    // One directory serves all rows, and each file is named after its data tag, so rows do not
    // overwrite each other.
    QTemporaryDir m_dir;
};

void TestOsUtils::messageBoxKinds_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("result");
    QTest::newRow("information") << 1 << kIdOk << true << 0;
    QTest::newRow("warning") << 2 << kIdOk << true << 0;
    QTest::newRow("error") << 3 << kIdOk << true << 0;
    QTest::newRow("question OK") << 4 << kIdOk << true << kIdOk;
    QTest::newRow("question Cancel") << 4 << kIdCancel << true << kIdCancel;
    QTest::newRow("cautious question OK") << kAskCautious << kIdOk << true << kIdOk;
    QTest::newRow("cautious question Cancel") << kAskCautious << kIdCancel << true << kIdCancel;
    // Kinds 0 and 6 show no box and return 0.
    QTest::newRow("kind 0 shows nothing") << 0 << kIdOk << false << 0;
    QTest::newRow("kind 6 shows nothing") << 6 << kIdOk << false << 0;
}

void TestOsUtils::messageBoxKinds() {
    QFETCH(int, kind);
    QFETCH(int, answer);
    QFETCH(bool, shown);
    QFETCH(int, result);
    RecordingPlatform platform;
    // The single queued answer matters only to the question kinds. Every other kind returns 0 even
    // though Ok is queued.
    platform.answers = {answer};
    QCOMPARE(ShowMessageBox("文本", "提示", kind), result);
    QCOMPARE(platform.messageBoxes.size(), shown ? 1 : 0);
    if (shown) {
        QCOMPARE(platform.messageBoxes[0].text, "文本");
        QCOMPARE(platform.messageBoxes[0].caption, "提示");
        QCOMPARE(platform.messageBoxes[0].kind, kind);
    }
}

void TestOsUtils::fileVersion_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("version");
    // 2 + 0x3F1 puts the block at offset 0x3F3, which is odd.
    const QByteArray pe = "MZ" + QByteArray(0x3F1, '\0'); // the block at an odd offset: no alignment assumed
    QTest::newRow("Windows resource") << pe + versionResource(2, 5, 1, 77) + QByteArray(64, 'x') << "2.5.1.77";
    QTest::newRow("high numbers") << pe + versionResource(65535, 0, 9, 65534) << "65535.0.9.65534";
    // The key is present but the signature is wrong, so the block is rejected.
    QTest::newRow("key without the structure") << pe + versionResource(2, 5, 1, 77, 0x12345678) << "1.0.0.0";
    QTest::newRow("bad block then a good one")
        << pe + versionResource(9, 9, 9, 9, 0) + versionResource(1, 2, 3, 4) << "1.2.3.4";
    // Only 50 bytes of the block remain, leaving the fixed structure incomplete.
    QTest::newRow("cut short") << pe + versionResource(2, 5, 1, 77).left(50) << "1.0.0.0";
    QTest::newRow("no resource") << QByteArray("#!/bin/sh\necho hi\n") << "1.0.0.0";
    QTest::newRow("empty") << QByteArray() << "1.0.0.0";
}

void TestOsUtils::fileVersion() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, version);
    QCOMPARE(FileVersionText(writeFile(m_dir, QTest::currentDataTag(), bytes)), version);
}

void TestOsUtils::ownRecord() {
    // The record declared at the top of this file gives 3.1.4.15.
    QCOMPARE(FileVersionText(QCoreApplication::applicationFilePath()), "3.1.4.15");
    QCOMPARE(FileVersionText(m_dir.filePath("missing.exe")), "1.0.0.0");
}

QTEST_GUILESS_MAIN(TestOsUtils)
#include "tst_osutils.moc"
