/*
 * Tests DesEncryptHex and DesDecryptHex against published vectors and against OpenSSL DES-ECB.
 * Both use the first eight key bytes, padded with zeros, and zero padding of the plaintext.
 * Decryption drops trailing zero bytes, so encrypting input that ends in a zero byte throws
 * DesError. Decryption also throws on non-hex input, ignores an odd final digit or an incomplete
 * block, and accepts either case.
 */
#include "des.h"

#include <QRandomGenerator>
#include <QTest>

#include <openssl/des.h>

namespace {

// DES-ECB by OpenSSL, the oracle: the same key forming and zero padding as the program's cipher.
QByteArray opensslEncrypt(QByteArray plain, const QByteArray& keyText) {
    // Keys are cut to 8 bytes, or padded with zeros to 8 bytes.
    QByteArray key = keyText.left(8);
    key.append(8 - key.size(), '\0');
    DES_cblock block;
    memcpy(block, key.constData(), 8);
    DES_key_schedule schedule;
    // The unchecked form takes any key, ignoring parity.
    DES_set_key_unchecked(&block, &schedule);
    // Zero padding only when needed: input already a multiple of 8 bytes gets no extra block.
    if (plain.size() % 8)
        plain.append(8 - plain.size() % 8, '\0');
    QByteArray out(plain.size(), '\0');
    for (qsizetype at = 0; at < plain.size(); at += 8)
        DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(plain.data() + at),
                        reinterpret_cast<DES_cblock*>(out.data() + at), &schedule, DES_ENCRYPT);
    // Upper-case hex, matching the program's output format.
    return out.toHex().toUpper();
}

// Returns the DesError message, or an empty string if nothing was thrown; any other exception
// propagates.
QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DesError& e) {
        return QString::fromLatin1(e.what());
    }
    return QString();
}

} // namespace

class TestDes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void publishedVectors_data();
    void publishedVectors();
    void agreesWithOpenSsl();
    void encrypt_data();
    void encrypt();
    void decrypt_data();
    void decrypt();
    void errors_data();
    void errors();
};

void TestDes::publishedVectors_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QString>("cipher");
    // Each plain is a whole number of blocks, so decrypting returns it exactly.
    QTest::newRow("textbook") << QByteArray::fromHex("133457799BBCDFF1") << QByteArray::fromHex("0123456789ABCDEF")
                              << "85E813540F0AB405";
    QTest::newRow("zero result") << QByteArray::fromHex("0E329232EA6D0D73") << QByteArray::fromHex("8787878787878787")
                                 << "0000000000000000";
    QTest::newRow("variable plaintext") << QByteArray::fromHex("0101010101010101")
                                        << QByteArray::fromHex("DD7F121CA5015619") << "4000000000000000";
    QTest::newRow("three blocks") << QByteArray::fromHex("0123456789ABCDEF") << QByteArray("Now is the time for all ")
                                  << "3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53";
}

void TestDes::publishedVectors() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QString, cipher);
    QCOMPARE(DesEncryptHex(plain, key), cipher);
    const QByteArray back = DesDecryptHex(cipher, key);
    QCOMPARE(back, plain);
}

void TestDes::agreesWithOpenSsl() {
    // A fixed seed makes the 3000 random cases the same on every run.
    QRandomGenerator rng(20261213);
    for (int i = 0; i < 3000; ++i) {
        QByteArray plain(rng.bounded(0, 41), '\0');
        for (char& c : plain)
            c = static_cast<char>(rng.bounded(256));
        // A trailing zero byte would make encryption throw, so the last byte is changed.
        if (!plain.isEmpty() && plain.back() == '\0')
            plain.back() = 'x';
        // Keys of 0–12 bytes exercise both padding and truncation.
        QByteArray key(rng.bounded(0, 13), '\0');
        for (char& c : key)
            c = static_cast<char>(rng.bounded(256));

        const QString hex = DesEncryptHex(plain, key);
        QCOMPARE(hex, QString::fromLatin1(opensslEncrypt(plain, key)));
        // Decryption strips trailing zero bytes, which a padded plain never ends in.
        QCOMPARE(
            DesDecryptHex(hex, key), plain.isEmpty() ? plain : [&] {
                QByteArray p = plain;
                while (p.endsWith('\0'))
                    p.chop(1);
                return p;
            }());
    }
}

void TestDes::encrypt_data() {
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("hexLength");
    // Sizes are two hex digits per byte: 8 bytes fill one block, giving 16 digits, and 9 bytes
    // need two blocks, giving 32.
    QTest::newRow("empty") << QByteArray() << QByteArray("mwtk7163") << 0;
    QTest::newRow("8 bytes, no extra block") << QByteArray("12345678") << QByteArray("mwtk7163") << 16;
    QTest::newRow("9 bytes") << QByteArray("123456789") << QByteArray("mwtk7163") << 32;
    // A zero byte inside the text survives, because only trailing zeros count as padding.
    QTest::newRow("0 byte inside") << QByteArray("ab\0cd", 5) << QByteArray("k") << 16;
    QTest::newRow("GBK text") << QByteArray("\xC3\xDC\xC2\xEB") << QByteArray("toruv63k") << 16;
}

void TestDes::encrypt() {
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, key);
    QFETCH(int, hexLength);
    const QString hex = DesEncryptHex(plain, key);
    QCOMPARE(hex.size(), hexLength);
    QCOMPARE(hex, hex.toUpper());
    QCOMPARE(DesDecryptHex(hex, key), plain);
    // Decryption also accepts lower-case hex.
    QCOMPARE(DesDecryptHex(hex.toLower(), key), plain);
}

void TestDes::decrypt_data() {
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    const QByteArray key("mwtk7163");
    // Made with the cipher itself, so the rows test decryption rules rather than known values.
    const QString one = DesEncryptHex("password", key);
    const QString two = DesEncryptHex("password12", key);
    QTest::newRow("empty") << QString() << key << QByteArray();
    // 17 digits: the lone last digit is dropped and one block still decodes.
    QTest::newRow("odd length loses last digit") << one + u'7' << key << QByteArray("password");
    // "password12" is 10 bytes, which is 2 blocks or 32 digits; 24 digits hold one whole block,
    // and the half block is dropped.
    QTest::newRow("incomplete block dropped") << two.left(24) << key << QByteArray("password");
    // Key "ab" and key "ab\0\0" form the same padded key.
    QTest::newRow("short key pads with zeros")
        << DesEncryptHex("abc", "ab") << QByteArray("ab\0\0", 4) << QByteArray("abc");
    QTest::newRow("key beyond 8 bytes ignored") << one << QByteArray("mwtk7163-and-more") << QByteArray("password");
    // A key that differs only in the bits DES ignores decrypts alike.
    QTest::newRow("parity bits ignored") << one << QByteArray("lvuj6072") << QByteArray("password");
}

void TestDes::decrypt() {
    QFETCH(QString, hex);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QCOMPARE(DesDecryptHex(hex, key), plain);
}

void TestDes::errors_data() {
    QTest::addColumn<bool>("encrypting");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    // Rejected because decryption would strip that zero as padding and could not give the input
    // back.
    QTest::newRow("trailing 0 byte") << true << QByteArray("abc\0", 4) << "Error: the last char is NULL char.";
    QTest::newRow("only a 0 byte") << true << QByteArray("\0", 1) << "Error: the last char is NULL char.";
    // Any non-hex character, including a space or non-ASCII bytes, is rejected.
    QTest::newRow("G") << false << QByteArray("0G") << "Error: not a Hex String";
    QTest::newRow("space") << false << QByteArray("00 0") << "Error: not a Hex String";
    QTest::newRow("non-ASCII") << false << QByteArray("\xE4\xB8\xAD\xE6") << "Error: not a Hex String";
}

void TestDes::errors() {
    QFETCH(bool, encrypting);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    if (encrypting)
        QCOMPARE(errorOf([&] { DesEncryptHex(input, "key"); }), message);
    else
        QCOMPARE(errorOf([&] { DesDecryptHex(QString::fromUtf8(input), "key"); }), message);
}

QTEST_GUILESS_MAIN(TestDes)
#include "tst_des.moc"
