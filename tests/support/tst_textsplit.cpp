/*
 * Tests for three text splitters. DelimitedSplit treats blanks and line breaks as separators
 * alongside the delimiter and honours double-quoted fields. LineSplit breaks on CR, LF or CR LF.
 * SeparatorSplit splits on one character only and keeps blanks. Each is checked purely through
 * data rows.
 */
#include "textsplit.h"

#include <QTest>

class TestTextSplit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void delimited_data();
    void delimited();
    void lines_data();
    void lines();
    void separated_data();
    void separated();
};

// These rows fix the rules of DelimitedSplit. Empty or blank-only text gives no fields. Adjacent
// delimiters give an empty field, and a trailing delimiter adds an empty field unless blanks
// follow it ("OK| " gives only "OK"). Runs of blanks, line breaks and control characters such as
// \x01 count as one separator and are skipped at the start. A quote opens a quoted field only at
// the start of a field, where "" stands for one quote. An unclosed quote runs to the end of the
// text, and text after a closing quote starts a new field.
void TestTextSplit::delimited_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<QStringList>("fields");
    const QChar bar = u'|';
    QTest::newRow("empty text, no field") << "" << bar << QStringList{};
    QTest::newRow("only blanks") << " \t\r\n" << bar << QStringList{};
    QTest::newRow("login answer") << "OK|a1b2c3" << bar << QStringList{"OK", "a1b2c3"};
    QTest::newRow("one word") << "login_error" << bar << QStringList{"login_error"};
    QTest::newRow("two bars give an empty field") << "a||b" << bar << QStringList{"a", "", "b"};
    QTest::newRow("bar at the end adds an empty field") << "OK|" << bar << QStringList{"OK", ""};
    QTest::newRow("bar then blank at the end") << "OK| " << bar << QStringList{"OK"};
    // A lone delimiter gives two empty fields, one on each side.
    QTest::newRow("only a bar") << "|" << bar << QStringList{"", ""};
    QTest::newRow("blank separates") << "two words" << bar << QStringList{"two", "words"};
    QTest::newRow("leading blanks skipped") << "  \x01x|y" << bar << QStringList{"x", "y"};
    QTest::newRow("blanks around bar") << "a  |  b" << bar << QStringList{"a", "b"};
    QTest::newRow("line breaks separate") << "a\r\nb" << bar << QStringList{"a", "b"};
    QTest::newRow("quoted field keeps blanks") << "\"a b\"|c" << bar << QStringList{"a b", "c"};
    QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\"|x" << bar << QStringList{"say \"hi\"", "x"};
    QTest::newRow("unclosed quote runs to the end") << "\"abc|d" << bar << QStringList{"abc|d"};
    QTest::newRow("text after closing quote") << "\"ab\"cd|e" << bar << QStringList{"ab", "cd", "e"};
    QTest::newRow("quote inside a field is plain") << "a\"b|c" << bar << QStringList{"a\"b", "c"};
    QTest::newRow("getinfo numbers") << "13800000001;13800000002" << QChar(u';')
                                     << QStringList{"13800000001", "13800000002"};
    QTest::newRow("getinfo answer") << "13800000001;13800000002|x9" << bar
                                    << QStringList{"13800000001;13800000002", "x9"};
    QTest::newRow("user info") << "demo;12;100.5;10" << QChar(u';') << QStringList{"demo", "12", "100.5", "10"};
    QTest::newRow("Chinese text") << "OK|您的验证码是336054" << bar << QStringList{"OK", "您的验证码是336054"};
    QTest::newRow("comma") << "12,34," << QChar(u',') << QStringList{"12", "34", ""};
    // The explicit lengths 5 and 3 are needed because the literals contain a NUL character, which
    // would otherwise end the string early.
    QTest::newRow("0 character is not a blank")
        << QString::fromUtf16(u"a\0b|c", 5) << bar << QStringList{QString::fromUtf16(u"a\0b", 3), "c"};
}

void TestTextSplit::delimited() {
    QFETCH(QString, text);
    QFETCH(QChar, delimiter);
    QFETCH(QStringList, fields);
    QCOMPARE(DelimitedSplit(text, delimiter), fields);
}

// CR, LF and CR LF each count as one break, while LF followed by CR counts as two. A final break
// adds no empty line, yet "\n" on its own gives one empty line. Blanks inside lines are kept.
void TestTextSplit::lines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty text, no line") << "" << QStringList{};
    QTest::newRow("one line") << "abc" << QStringList{"abc"};
    QTest::newRow("break at the end adds nothing") << "abc\r\n" << QStringList{"abc"};
    QTest::newRow("CR, LF and CR LF") << "a\rb\nc\r\nd" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("two breaks give an empty line") << "a\n\nb" << QStringList{"a", "", "b"};
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    QTest::newRow("only a break") << "\n" << QStringList{""};
    QTest::newRow("blanks kept") << " a b \n c " << QStringList{" a b ", " c "};
    QTest::newRow("project list") << "2\r\n1`淘宝`http://x`0.10`0`1\r\n"
                                  << QStringList{"2", "1`淘宝`http://x`0.10`0`1"};
}

void TestTextSplit::lines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(LineSplit(text), lines);
}

// Unlike DelimitedSplit, blanks stay inside fields and there is no quoting. An empty field between
// two separators is kept, but a trailing separator adds nothing.
void TestTextSplit::separated_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("record keeps blanks") << "1`某 某网`http://x`0.5``notes" << QChar(u'`')
                                         << QStringList{"1", "某 某网", "http://x", "0.5", "", "notes"};
    QTest::newRow("favourites answer") << "OK|12,@34," << QChar(u'|') << QStringList{"OK", "12,@34,"};
    QTest::newRow("trailing comma adds nothing")
        << "106901001,106901002," << QChar(u',') << QStringList{"106901001", "106901002"};
    QTest::newRow("empty") << "" << QChar(u',') << QStringList{};
}

void TestTextSplit::separated() {
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(QStringList, fields);
    QCOMPARE(SeparatorSplit(text, separator), fields);
}

QTEST_GUILESS_MAIN(TestTextSplit)
#include "tst_textsplit.moc"
