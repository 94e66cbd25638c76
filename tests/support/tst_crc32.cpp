/*
 * Checks FileCrc32 against zlib's crc32 on seeded random files of boundary sizes, against the
 * CRC-32 check value, and on a missing file, which gives 0.
 */
#include "crc32.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

class TestCrc32 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void agreesWithZlib_data();
    void agreesWithZlib();
    void checkValue();
    void unreadableIsZero();

private:
    // One folder shared by all test functions; each row writes a file named after its size.
    QTemporaryDir m_dir;
};

void TestCrc32::agreesWithZlib_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("one byte") << 1;
    QTest::newRow("one block") << 65521;
    // The rows are placed at exactly one block and one byte past it.
    QTest::newRow("one block and a byte") << 65522;
    QTest::newRow("a few MiB") << 3 * 1024 * 1024 + 17;
}

void TestCrc32::agreesWithZlib() {
    QFETCH(int, size);
    QByteArray data(size, '\0');
    // Seeded with the size, so each row's data is reproducible.
    QRandomGenerator rng(size);
    for (char& c : data)
        c = static_cast<char>(rng.bounded(256));
    const QString path = m_dir.filePath(QString::number(size));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), qint64(size));
    file.close();

    const auto expected = static_cast<quint32>(
        crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())));
    QCOMPARE(FileCrc32(path), expected);
}

void TestCrc32::checkValue() {
    // The catalogue's check value of CRC-32/ISO-HDLC.
    const QString path = m_dir.filePath("check");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("123456789");
    file.close();
    QCOMPARE(FileCrc32(path), 0xCBF43926u);
}

void TestCrc32::unreadableIsZero() {
    // A missing file gives 0, the same value the empty-file row expects.
    QCOMPARE(FileCrc32(m_dir.filePath("missing")), 0u);
}

QTEST_GUILESS_MAIN(TestCrc32)
#include "tst_crc32.moc"
