/*
 * Tests for TSysInfo's keyword-based extraction of a code from message text, its keyword list and
 * code time setting, and for the readers of poll and message answers. Each row builds a fresh
 * TSysInfo, so one row's keywords or CodeType never reach the next. SetGetKey must be called
 * before extraction, because GetCodeBySms and ShownCode search only for the keywords it parsed.
 * CodeType decides whether ASCII letters may form part of a code.
 */
#include "serviceanswers.h"
#include "structutil.h"

#include <QTest>

// Code extraction by keywords, the keyword list, and the reading of the answers that carry texts for the user.
class TestExtraction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void code_data();
    void code();
    void shownCode_data();
    void shownCode();
    void keywordList_data();
    void keywordList();
    void codeTime();
    void pollAnswer_data();
    void pollAnswer();
    void messageAnswer_data();
    void messageAnswer();
};

// Going by these rows, keywords are tried in list order and only their first occurrence is used.
// Candidates are runs of ASCII digits, plus letters when CodeType is 1, after and before the
// keyword. The after run is kept unless the before run is strictly nearer: "1234验证码5678" gives
// 5678, while "12345验证码：678901" gives 12345, because a "：" stands between the keyword and the
// after run. Runs of any length count, from 2 to 12 digits.
void TestExtraction::code_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("codeType");
    QTest::addColumn<QString>("sms");
    QTest::addColumn<QString>("code");

    const QString defaults = QStringLiteral("验证码,校检码,激活码");
    const QString sample =
        QStringLiteral("【测试短信】336054（注册验证码），请在20分钟内\r\n完成注册。如非本人操作，请忽略。");
    QTest::newRow("worked example") << defaults << 0 << sample << "336054";
    QTest::newRow("worked example, letters too") << defaults << 1 << sample << "336054";

    const QString one = QStringLiteral("验证码");
    QTest::newRow("after keyword") << one << 0 << "验证码是1234"
                                   << "1234";
    QTest::newRow("short after, nothing before") << one << 0 << "您的验证码：12，请勿泄露"
                                                 << "12";
    QTest::newRow("equally near: after stays") << one << 0 << "1234验证码5678"
                                               << "5678";
    QTest::newRow("strictly nearer before") << one << 0 << "12345验证码：678901"
                                            << "12345";
    QTest::newRow("no candidate") << one << 0 << "验证码已发送"
                                  << "";
    // A leading "[发送号码…]" is cut up to its ']'. Without the ']', nothing is cut and 10690,
    // directly before the keyword, wins.
    QTest::newRow("sender cut away") << one << 0 << "[发送号码10690]验证码：请输入886655"
                                     << "886655";
    QTest::newRow("sender mark without ]") << one << 0 << "[发送号码10690验证码：请输入886655"
                                           << "10690";
    QTest::newRow("12 digits whole") << one << 0 << "验证码123456789012"
                                     << "123456789012";
    QTest::newRow("letters, CodeType 1") << one << 1 << "验证码：Ab12cd，"
                                         << "Ab12cd";
    QTest::newRow("letters, CodeType 0") << one << 0 << "验证码：Ab12cd，"
                                         << "12";
    QTest::newRow("full-width digits do not count") << one << 0 << "验证码１２３４"
                                                    << "";
    QTest::newRow("no keyword, digits") << one << 0 << "您好123456，欢迎"
                                        << "";
    QTest::newRow("empty text") << one << 0 << ""
                                << "";
    // The later occurrence with 56789 is never looked at once the first occurrence yields 1234.
    QTest::newRow("first occurrence only") << one << 0 << "1234验证码x，验证码56789"
                                           << "1234";
    // List order beats position in the text: 激活码 is listed first, so 2222 wins even though 验证码
    // appears earlier.
    QTest::newRow("first keyword with a candidate wins")
        << QStringLiteral("激活码,验证码") << 0 << "验证码1111，激活码2222"
        << "2222";
    QTest::newRow("keyword without candidate: next one")
        << QStringLiteral("激活码,验证码") << 0 << "激活码已失效，验证码5555"
        << "5555";
    QTest::newRow("full-width comma") << QStringLiteral("校检码，验证码") << 0 << "验证码：7777"
                                      << "7777";
    // The quoted keyword keeps its comma, so it is searched as one three-character keyword.
    QTest::newRow("quoted keyword with a comma") << QStringLiteral("\"码,是\"") << 0 << "您的码,是4321"
                                                 << "4321";
    QTest::newRow("empty keyword never matches") << QStringLiteral(",,") << 0 << "12345"
                                                 << "";
    QTest::newRow("before only, short") << one << 0 << "12验证码"
                                        << "12";
}

void TestExtraction::code() {
    QFETCH(QString, keys);
    QFETCH(int, codeType);
    QFETCH(QString, sms);
    QFETCH(QString, code);
    TSysInfo sys;
    sys.SetGetKey(keys);
    // The cast matches the qint8 type of CodeType.
    sys.CodeType = static_cast<qint8>(codeType);
    QCOMPARE(sys.GetCodeBySms(sms), code);
}

// ShownCode reports through found whether it widened a digit code with the ASCII letters next to
// it. Widening happens only with CodeType 0. Chinese neighbours do not widen, the sender's number
// is not joined, and CodeType 1 already takes letters, so nothing is widened there.
void TestExtraction::shownCode_data() {
    QTest::addColumn<int>("codeType");
    QTest::addColumn<QString>("sms");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("widened");
    QTest::newRow("letters around the digits found") << 0 << "【海豚音乐】您的验证码是AZ2R82，5分钟内有效"
                                                     << "AZ2R82" << true;
    QTest::newRow("a run before the keyword") << 0 << "AB12cd是验证码"
                                              << "AB12cd" << true;
    QTest::newRow("digits alone stay") << 0 << "验证码是1234。"
                                       << "1234" << false;
    QTest::newRow("Chinese beside the digits") << 0 << "验证码123456请勿泄露"
                                               << "123456" << false;
    QTest::newRow("the sender's number is not joined") << 0 << "[发送号码10690]验证码：请输入886655"
                                                       << "886655" << false;
    QTest::newRow("letters allowed: as found") << 1 << "验证码：Ab12cd，"
                                               << "Ab12cd" << false;
    QTest::newRow("no code") << 0 << "验证码已发送"
                             << "" << false;
}

void TestExtraction::shownCode() {
    QFETCH(int, codeType);
    QFETCH(QString, sms);
    QFETCH(QString, code);
    QFETCH(bool, widened);
    TSysInfo sys;
    sys.SetGetKey(QStringLiteral("验证码"));
    sys.CodeType = static_cast<qint8>(codeType);
    // found starts as the opposite of the expected value, so the comparison proves ShownCode wrote
    // it rather than leaving it alone.
    bool found = !widened;
    QCOMPARE(sys.ShownCode(sms, &found), code);
    QCOMPARE(found, widened);
}

// A blank right after a comma is dropped, while a blank alone separates items. Empty items stay in
// SLKey, though the code rows show they never match. A full-width comma also separates, and quotes
// keep a blank inside an item.
void TestExtraction::keywordList_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("defaults") << "验证码,校检码,激活码" << QStringList{"验证码", "校检码", "激活码"};
    QTest::newRow("blank after comma") << "验证码, 校检码" << QStringList{"验证码", "校检码"};
    QTest::newRow("blank separates") << "a b" << QStringList{"a", "b"};
    QTest::newRow("empty item kept") << "a,,b" << QStringList{"a", "", "b"};
    QTest::newRow("comma at the end") << "a," << QStringList{"a", ""};
    QTest::newRow("full-width commas") << "验证码，激活码" << QStringList{"验证码", "激活码"};
    QTest::newRow("quoted") << "\"a b\",c" << QStringList{"a b", "c"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestExtraction::keywordList() {
    QFETCH(QString, text);
    QFETCH(QStringList, keys);
    TSysInfo sys;
    sys.SetGetKey(text);
    QCOMPARE(sys.SLKey, keys);
    QCOMPARE(sys.GetKey(), text); // kept as typed for the settings file
}

// Values below 1 are raised to 1, and others are kept: 0 and -5 give 1, 7 gives 7.
void TestExtraction::codeTime() {
    TSysInfo sys;
    for (const auto& [in, out] : {std::pair{0, 1}, {-5, 1}, {1, 1}, {7, 7}}) {
        sys.SetGetCodeTime(in);
        QCOMPARE(sys.GetCodeTime(), out);
    }
}

// ReadPollAnswer returns true when a second field follows the first, split by '|' or a blank. In
// the bar form, the text is everything after the first bar, with later bars and blanks kept and
// line breaks removed. In the blank form, blanks are removed ("1234abc"). Text longer than
// kSmsKeptChars UTF-16 units is cut and ends with U+2026.
void TestExtraction::pollAnswer_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("arrived");
    QTest::addColumn<QString>("sms");
    QTest::newRow("OK and text") << "OK|您的验证码1234" << true << "您的验证码1234";
    QTest::newRow("blanks and bars kept") << "OK|code is 12 34|end" << true << "code is 12 34|end";
    QTest::newRow("line breaks removed") << "OK|第一行\r\n第二行\n" << true << "第一行第二行";
    QTest::newRow("single field") << "OK" << false << "";
    QTest::newRow("error word") << "no_data" << false << "";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("bar at the end") << "OK|" << true << "";
    QTest::newRow("blank instead of bar") << "OK 1234 abc" << true << "1234abc";
    const QString full(kSmsKeptChars, u'a');
    QTest::newRow("as long as kept") << "OK|" + full << true << full;
    QTest::newRow("longer, cut") << "OK|" + full + "bbb" << true << full + QChar(0x2026);
    // The emoji takes two UTF-16 units starting at the last kept position. The cut moves back one
    // unit so that no lone surrogate remains, leaving kSmsKeptChars - 1 letters before the
    // ellipsis.
    const QString pairAtCut = QString(kSmsKeptChars - 1, u'a') + QStringLiteral("😀b");
    QTest::newRow("no half character at the cut")
        << "OK|" + pairAtCut << true << QString(kSmsKeptChars - 1, u'a') + QChar(0x2026);
}

void TestExtraction::pollAnswer() {
    QFETCH(QString, answer);
    QFETCH(bool, arrived);
    QFETCH(QString, sms);
    QString text;
    QCOMPARE(ReadPollAnswer(answer, text), arrived);
    // The rows fix no value for text when nothing arrived, so it is compared only on success.
    if (arrived)
        QCOMPARE(text, sms);
}

// The bar form keeps everything after "message|", bars and blanks included. The blank form keeps
// only the word after "message". A lone "message" or a numbers answer is not a message.
void TestExtraction::messageAnswer_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("isMessage");
    QTest::addColumn<QString>("message");
    QTest::newRow("message with blanks") << "message|余额不足 请充值|后" << true << "余额不足 请充值|后";
    QTest::newRow("numbers") << "13800000001;13800000002|x" << false << "";
    QTest::newRow("message alone") << "message" << false << "";
    QTest::newRow("blank form") << "message hello world" << true << "hello";
}

void TestExtraction::messageAnswer() {
    QFETCH(QString, answer);
    QFETCH(bool, isMessage);
    QFETCH(QString, message);
    QString text;
    QCOMPARE(ReadMessageAnswer(answer, text), isMessage);
    if (isMessage)
        QCOMPARE(text, message);
}

QTEST_GUILESS_MAIN(TestExtraction)
#include "tst_extraction.moc"
