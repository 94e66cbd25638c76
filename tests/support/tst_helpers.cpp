/*
 * Data-driven Qt Test cases for small helpers: URL encoding, path and string utilities,
 * application directory, file size, GB18030 ("ANSI") conversion, charset-based decoding and
 * locale-independent number parsing. Each `_data` slot fills a table of named rows, and QtTest
 * then runs the slot of the same name once per row, pulling the columns back with QFETCH in the
 * order they were added. Only wireNumbers changes shared process state (the default QLocale), and
 * it restores that state before any comparison can end the slot.
 */
#include "global.h"
#include "textcodec.h"
#include "wirenumbers.h"

#include <QTest>

class TestHelpers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void urlEncode_data();
    void urlEncode();
    void trailingSlash_data();
    void trailingSlash();
    void textAround_data();
    void textAround();
    void joinWith_data();
    void joinWith();
    void appDir();
    void fileSize();
    void ansi();
    void decodeByCharset_data();
    void decodeByCharset();
    void wireNumbers_data();
    void wireNumbers();
};

// The loop adds three rows for each of the five locales, 15 rows in all, and names each one
// through the %s format. "3.000" must read as 3.0, so a dot is taken as the decimal point even
// where the locale groups digits with it. The integer column is 0 for any text that is not a plain
// whole number, e.g. "3.000" gives 0 and not 3, while "25" gives 25.
void TestHelpers::wireNumbers_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("decimal");
    QTest::addColumn<int>("integer");
    // Locales whose group separator is the service's decimal point.
    for (const char* name : {"de_DE", "es_ES", "it_IT", "pt_BR", "id_ID"}) {
        QTest::addRow("%s 3.000", name) << name << "3.000" << 3.0 << 0;
        QTest::addRow("%s 1.236", name) << name << "1.236" << 1.236 << 0;
        // The locale's own decimal comma must also be accepted, so both forms parse to 1.5.
        QTest::addRow("%s 1,5 in the user's own form", name) << name << "1,5" << 1.5 << 0;
    }
    QTest::newRow("C 100.00") << "C"
                              << "100.00" << 100.0 << 0;
    QTest::newRow("zh_CN integer") << "zh_CN"
                                   << "25" << 25.0 << 25;
    // Non-numeric text and empty text both give 0 for the decimal and the integer reader.
    QTest::newRow("not a number") << "de_DE"
                                  << "abc" << 0.0 << 0;
    QTest::newRow("empty") << "C"
                           << "" << 0.0 << 0;
}

// The default locale is process-wide. The old one is saved and put back before the QCOMPARE calls,
// because a failing QCOMPARE returns from the slot and would otherwise leave the row's locale set
// for every later row and test.
void TestHelpers::wireNumbers() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(double, decimal);
    QFETCH(int, integer);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const double read = WireDecimal(text);
    const int whole = WireInteger(text);
    QLocale::setDefault(before);
    QCOMPARE(read, decimal);
    QCOMPARE(whole, integer);
}

// Only A-Z, a-z, 0-9 and "-./:_" pass unchanged. Every other byte becomes %XX with upper-case hex,
// including '~' and '*'. The plus flag changes only the blank, so "a b" gives "a+b" rather than
// "a%20b", and a literal '+' is still escaped as %2B.
void TestHelpers::urlEncode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("passes unchanged") << QByteArray("AZaz09-./:_") << false << "AZaz09-./:_";
    QTest::newRow("blank as %20") << QByteArray("a b&c") << false << "a%20b%26c";
    QTest::newRow("blank as plus") << QByteArray("a b") << true << "a+b";
    QTest::newRow("reserved") << QByteArray("+#%=?~*") << false << "%2B%23%25%3D%3F%7E%2A";
    QTest::newRow("UTF-8 bytes upper-case hex") << QString("验证").toUtf8() << false << "%E9%AA%8C%E8%AF%81";
    // The length 4 is given explicitly because the literal begins with a NUL byte, which would
    // otherwise yield an empty QByteArray.
    QTest::newRow("control and high bytes") << QByteArray("\x00\x1f\x7f\xff", 4) << false << "%00%1F%7F%FF";
    QTest::newRow("empty") << QByteArray() << true << "";
}

void TestHelpers::urlEncode() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, plus);
    QFETCH(QString, encoded);
    QCOMPARE(UrlEncodeText(bytes, plus), encoded);
}

// A '/' is expected only when the text is non-empty, not made of blanks alone and not already
// ending in '/'. "a " still gets one because it holds a non-blank character.
void TestHelpers::trailingSlash_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("appended") << "/opt/kelo"
                              << "/opt/kelo/";
    QTest::newRow("already there") << "/opt/kelo/"
                                   << "/opt/kelo/";
    QTest::newRow("empty unchanged") << ""
                                     << "";
    QTest::newRow("blank unchanged") << " \t"
                                     << " \t";
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("trailing blank still gets one") << "a "
                                                   << "a /";
}

void TestHelpers::trailingSlash() {
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(WithTrailingBackslash(text), result);
}

// Both helpers split at the last '.'. When there is no dot, the before part is the whole text and
// the after part is the supplied fallback. A dot at the very end gives an empty after part, not
// the fallback.
void TestHelpers::textAround_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("last of several") << "a.b.exe"
                                     << "a.b"
                                     << "exe";
    QTest::newRow("absent") << "kelo"
                            << "kelo"
                            << "<none>";
    QTest::newRow("at the end") << "kelo."
                                << "kelo"
                                << "";
    QTest::newRow("at the start") << ".cfg"
                                  << ""
                                  << "cfg";
    QTest::newRow("empty") << ""
                           << ""
                           << "<none>";
}

void TestHelpers::textAround() {
    QFETCH(QString, text);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QCOMPARE(TextBeforeLast(text, u'.'), before);
    QCOMPARE(TextAfterLast(text, u'.', "<none>"), after);
}

void TestHelpers::joinWith_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("result");
    QTest::newRow("empty list") << ""
                                << "12"
                                << "12";
    QTest::newRow("append") << "12"
                            << "34"
                            << "12,34";
    QTest::newRow("empty item") << "12"
                                << ""
                                << "12,";
}

// The second QCOMPARE shows that JoinWith changes list in place as well as returning it. The
// separator is added only when list was non-empty, and an empty item still adds one, giving "12,".
void TestHelpers::joinWith() {
    QFETCH(QString, list);
    QFETCH(QString, item);
    QFETCH(QString, result);
    QCOMPARE(JoinWith(list, item, ","), result);
    QCOMPARE(list, result);
}

// SetAppDir overrides AppDir and adds the trailing slash. Passing an empty QString returns to the
// directory of the running executable, which the last comparison checks so the override does not
// outlast this slot.
void TestHelpers::appDir() {
    QVERIFY(AppDir().endsWith(u'/'));
    QCOMPARE(AppDir() + ExeName(), QCoreApplication::applicationFilePath());
    SetAppDir("/tmp/somewhere");
    QCOMPARE(AppDir(), "/tmp/somewhere/");
    SetAppDir(QString());
    QCOMPARE(AppDir() + ExeName(), QCoreApplication::applicationFilePath());
}

// The QTemporaryDir removes itself and both files when the slot returns. A missing file reads as
// size 0.
void TestHelpers::fileSize() {
    QTemporaryDir dir;
    QFile file(dir.filePath("f"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
    file.close();
    QCOMPARE(FileSizeOf(file.fileName()), 1234);
    QCOMPARE(FileSizeOf(dir.filePath("missing")), 0);

    // Only the low 32 bits count: a sparse file of 4 GiB + 5 bytes reads as 5.
    QFile big(dir.filePath("big"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // Resizing to 2^32 + 5 = 4294967301 bytes makes a sparse file, whose low 32 bits are 5. Where
    // the file system refuses, the rest of the slot is skipped rather than failed.
    if (!big.resize((qint64(1) << 32) + 5))
        QSKIP("the file system takes no sparse 4 GiB file");
    big.close();
    QCOMPARE(FileSizeOf(big.fileName()), 5);
}

// The round trip through ToAnsi and FromAnsi must give back the exact text, including the ASCII
// tail after the blank.
void TestHelpers::ansi() {
    const QString text = QStringLiteral("验证码,校检码,激活码 abc");
    const QByteArray gbk = ToAnsi(text);
    QCOMPARE(gbk.left(6), QByteArray("\xD1\xE9\xD6\xA4\xC2\xEB")); // GBK bytes of 验证码
    QCOMPARE(FromAnsi(gbk), text);
    QCOMPARE(FromAnsi(ToAnsi(QStringLiteral("😀"))), QStringLiteral("😀")); // GB18030 reaches beyond GBK
}

// CharsetOf takes the charset parameter from a Content-Type value. It ignores case and the blank
// after ';', and drops surrounding quotes. A missing or unrecognised charset falls back to UTF-8,
// and a byte-order mark is kept as U+FEFF. Bad or cut sequences become U+FFFD: the two bytes of an
// unfinished UTF-8 character give two replacement characters, while a lone GBK lead byte gives
// one.
void TestHelpers::decodeByCharset_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("text");
    QTest::newRow("none declared is UTF-8") << QString("号码").toUtf8() << QByteArray("text/plain") << "号码";
    QTest::newRow("declared UTF-8") << QString("号码").toUtf8() << QByteArray("text/plain; charset=utf-8") << "号码";
    QTest::newRow("UTF-8 keeps its byte-order mark")
        << QByteArray("\xEF\xBB\xBFOK") << QByteArray("text/plain; charset=UTF8")
        << QChar(0xFEFF) + QStringLiteral("OK");
    QTest::newRow("cut UTF-8 at the end")
        << QByteArray("OK\xE5\x8F") << QByteArray() << QString::fromUtf16(u"OK\uFFFD\uFFFD");
    // The same two-byte pairs are expected to give the same text under the GBK and the quoted
    // gb2312 label.
    QTest::newRow("gbk") << QByteArray("\xBA\xC5\xC2\xEB") << QByteArray("text/html; charset=GBK") << "号码";
    QTest::newRow("quoted gb2312") << QByteArray("\xBA\xC5\xC2\xEB") << QByteArray("text/html;charset=\"gb2312\"")
                                   << "号码";
    QTest::newRow("unknown charset reads UTF-8")
        << QByteArray("OK") << QByteArray("text/plain; charset=x-nonsense") << "OK";
    // The literal is split into two pieces because 'b' is a hex digit, and "\xFFb" would be read
    // as a single escape.
    QTest::newRow("broken UTF-8 is replaced") << QByteArray("a\xFF"
                                                            "b")
                                              << QByteArray() << QString::fromUtf16(u"a\uFFFDb");
    QTest::newRow("cut GBK at the end") << QByteArray("OK\xBA") << QByteArray("charset=gbk")
                                        << QString::fromUtf16(u"OK\uFFFD");
}

void TestHelpers::decodeByCharset() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, text);
    QCOMPARE(DecodeText(bytes, CharsetOf(contentType)), text);
}

QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
