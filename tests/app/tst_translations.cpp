/*
 * Checks the translation catalogues and how the interface language is chosen, loaded and stored.
 * readCatalogue flattens a .ts file into Entry records, and catalogues() names the two catalogues
 * with the lupdate arguments taken from build macros. catalogueMatchesTheSources runs lupdate on a
 * temporary copy and requires that it leaves no typed entry and no byte changed. entries checks
 * every entry's language, placeholders, accelerator and trailing newline. choice, loadsOneLanguage
 * and setting cover ChooseUiLanguage, LoadUiLanguage (one installed translator at a time) and the
 * language key of TSettingsFile.
 */
#include "settingsfile.h"
#include "textcodec.h"
#include "uilanguage.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

// The English catalogue against the sources, entry by entry, and the choice of the language.

namespace {

// One message of a catalogue, with the context it sits in; an empty type marks a finished
// translation.
struct Entry {
    QString context, source, translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty
};

// Streams the XML and flattens it. Each name element sets the context for the messages after it,
// each message element appends an Entry, and the source and translation elements that follow fill
// the last one. error is written only on failure, so the caller passes an empty string. Entries
// read before a parse error are still returned.
QList<Entry> readCatalogue(const QString& path, QString* error) {
    QList<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return entries;
    }
    QXmlStreamReader xml(&file);
    QString context;
    // Stops at the end of the document or at the first parse error.
    while (xml.readNext() != QXmlStreamReader::EndDocument && !xml.hasError()) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            entries << Entry{context, {}, {}, {}};
        } else if (xml.name() == QLatin1String("source") && !entries.isEmpty()) {
            entries.last().source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation") && !entries.isEmpty()) {
            // The attribute is read before readElementText, because that call moves the reader to
            // the end element, which has no attributes.
            entries.last().type = xml.attributes().value(QLatin1String("type")).toString();
            entries.last().translation = xml.readElementText();
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return entries;
}

// The client's catalogue (Chinese sources, English) and the command line's (English sources, Chinese): each with
// what lupdate is run with to bring it up to date.
struct Catalogue {
    // Used as the tag of the catalogue's data row.
    const char* name;
    QString path;
    QStringList lupdateArguments;
    // Selects which language check entries() applies to this catalogue's translations.
    bool chinese; // its translations are Chinese
};

// Each build macro is split at single spaces into separate lupdate arguments, options first and
// then folders.
QList<Catalogue> catalogues() {
    const auto split = [](const char* text) {
        return QString::fromUtf8(text).split(QLatin1Char(' '));
    };
    return {
        {"client", QStringLiteral(KELO_SOURCE_DIR "/i18n/kelo_en.ts"),
         split(KELO_LUPDATE_OPTIONS) + split(KELO_I18N_FOLDERS), false},
        {"command line", QStringLiteral(KELO_SOURCE_DIR "/i18n/kelo_cli_zh_CN.ts"),
         split(KELO_CLI_LUPDATE_OPTIONS) + split(KELO_CLI_I18N_FOLDERS), true},
    };
}

// Collects the digit of every %N marker, sorted so that a translation may reorder them. Duplicates
// are kept, so "%1 and %1" does not equal "%1". Only one digit is taken, so "%12" yields "1".
// Example: "%2 of %1" gives ["1", "2"].
QStringList placeholders(const QString& text) {
    static const QRegularExpression marker(QStringLiteral("%(\\d)"));
    QStringList found;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found << it.next().captured(1);
    found.sort();
    return found;
}

// The key a caption underlines: "&U" of "用户(&U)"; none for a literal "&&".
bool hasAccelerator(const QString& text) {
    // Matches an & at the start or after a non-& character, followed by a character that is
    // neither & nor whitespace. "(&U)" matches. In "A && B" the first & is followed by &, and the
    // second follows an &, so neither counts. "& " does not count either.
    static const QRegularExpression key(QStringLiteral("(^|[^&])&[^&\\s]"));
    return key.match(text).hasMatch();
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogueMatchesTheSources_data();
    void catalogueMatchesTheSources();
    void entries_data();
    void entries();
    void choice_data();
    void choice();
    void loadsOneLanguage();
    void setting();
};

// One row per catalogue, tagged with its name.
void TestTranslations::catalogueMatchesTheSources_data() {
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QStringList>("arguments");
    for (const Catalogue& c : catalogues())
        QTest::newRow(c.name) << c.path << c.lupdateArguments;
}

void TestTranslations::catalogueMatchesTheSources() {
    // lupdate over the sources into a copy: every text of the sources has its finished entry, no entry is left
    // over, and the copy comes back unchanged.
    QFETCH(QString, catalogue);
    QFETCH(QStringList, arguments);
    // lupdate writes into a copy inside a temporary directory, so the committed catalogue is never
    // changed by the test.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QFileInfo(catalogue).fileName());
    QVERIFY(QFile::copy(catalogue, copy));
    QProcess lupdate;
    // Run from the source directory so that the relative folders in the arguments resolve.
    lupdate.setWorkingDirectory(QStringLiteral(KELO_SOURCE_DIR));
    // Merged channels let readAll carry lupdate's error text into the failure message.
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(KELO_LUPDATE), arguments + QStringList{QStringLiteral("-ts"), copy});
    // Allows lupdate two minutes.
    QVERIFY(lupdate.waitForFinished(120000));
    QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());
    QString error;
    const QList<Entry> entries = readCatalogue(copy, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList wrong;
    // Any typed entry is listed with its context and source: an unfinished, vanished or obsolete
    // one.
    for (const Entry& e : entries)
        if (!e.type.isEmpty())
            wrong << QStringLiteral("%1 (%2): %3").arg(e.type, e.context, e.source);
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("run the targets kelo_lupdate and kelo_cli_lupdate and "
                                                        "translate:\n") +
                                         wrong.join(QLatin1Char('\n'))));
    // Byte-for-byte comparison, so a difference in order or formatting also fails, not only a
    // difference in content.
    QFile updated(copy), committed(catalogue);
    QVERIFY(updated.open(QIODevice::ReadOnly) && committed.open(QIODevice::ReadOnly));
    QVERIFY2(updated.readAll() == committed.readAll(), qPrintable(catalogue + " is not as lupdate leaves it"));
}

// One row per entry of both catalogues. Each is tagged by catalogue, context and the first 24
// characters of the source, with newlines turned into spaces so the tag stays on one line.
void TestTranslations::entries_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("chinese");
    for (const Catalogue& c : catalogues()) {
        QString error;
        const QList<Entry> entries = readCatalogue(c.path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A catalogue that reads as empty fails here instead of silently giving no rows.
        QVERIFY(!entries.isEmpty());
        for (const Entry& e : entries)
            QTest::addRow("%s, %s: %s", c.name, qPrintable(e.context),
                          qPrintable(e.source.left(24).replace(QLatin1Char('\n'), QLatin1Char(' '))))
                << e.source << e.translation << e.type << c.chinese;
    }
}

void TestTranslations::entries() {
    // Finished translations in the catalogue's language that keep every placeholder and the menu's keys.
    QFETCH(QString, source);
    QFETCH(QString, translation);
    QFETCH(QString, type);
    QFETCH(bool, chinese);
    QVERIFY2(type.isEmpty(), qPrintable(type));
    QVERIFY(!translation.trimmed().isEmpty());
    // English has no Han character; Chinese has Han or full-width punctuation at least.
    static const QRegularExpression han(QStringLiteral("[\\x{3400}-\\x{9fff}]"));
    static const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{303f}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    // A Chinese translation of plain ASCII such as "OK" fails. An English one that holds only a
    // full-width comma passes, because the han range excludes punctuation.
    QVERIFY2(chinese ? translation.contains(cjk) : !translation.contains(han), qPrintable(translation));
    QCOMPARE(placeholders(translation), placeholders(source));
    // Only whether an accelerator is present is compared, not which key it is.
    QCOMPARE(hasAccelerator(translation), hasAccelerator(source));
    QCOMPARE(translation.endsWith(QLatin1Char('\n')), source.endsWith(QLatin1Char('\n')));
}

// Each row gives the stored setting, the desktop locale and whether English is expected.
void TestTranslations::choice_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("english");
    QTest::newRow("auto, American") << "auto"
                                    << "en_US" << true;
    QTest::newRow("auto, British") << "auto"
                                   << "en_GB" << true;
    QTest::newRow("auto, English alone") << "auto"
                                         << "en" << true;
    QTest::newRow("auto, Chinese") << "auto"
                                   << "zh_CN" << false;
    QTest::newRow("auto, Taiwan") << "auto"
                                  << "zh_TW" << false;
    QTest::newRow("auto, German") << "auto"
                                  << "de_DE" << false;
    QTest::newRow("auto, C") << "auto"
                             << "C" << false;
    QTest::newRow("auto, POSIX") << "auto"
                                 << "POSIX" << false;
    QTest::newRow("auto, not English though it starts so") << "auto"
                                                           << "eo" << false;
    QTest::newRow("missing, English") << ""
                                      << "en_US" << true;
    QTest::newRow("unknown word, C") << "fr"
                                     << "C" << false;
    QTest::newRow("English on a Chinese desktop") << "en"
                                                  << "zh_CN" << true;
    QTest::newRow("English on C") << "en"
                                  << "C" << true;
    QTest::newRow("Chinese on an English desktop") << "zh_CN"
                                                   << "en_US" << false;
}

void TestTranslations::choice() {
    QFETCH(QString, setting);
    QFETCH(QString, locale);
    QFETCH(bool, english);
    // Only English against everything else is told apart here.
    QCOMPARE(ChooseUiLanguage(setting, locale) == TUiLanguage::English, english);
}

// One lookup in the program's own context and one in Qt's context show which catalogue is
// installed.
void TestTranslations::loadsOneLanguage() {
    // The program's English and Qt's Chinese never stand together: switching drops the other's catalogue.
    const auto sent = [] {
        return QCoreApplication::translate("Tframemob", "发送成功");
    };
    const auto cancel = [] {
        return QCoreApplication::translate("QPlatformTheme", "Cancel");
    };
    QVERIFY(LoadUiLanguage(TUiLanguage::English));
    QCOMPARE(sent(), QStringLiteral("Sent"));
    QCOMPARE(cancel(), QStringLiteral("Cancel"));
    // Loading the same language again must not install a second translator. The count relies on
    // translators being children of the application.
    QVERIFY(LoadUiLanguage(TUiLanguage::English)); // once only
    QCOMPARE(QCoreApplication::instance()->findChildren<QTranslator*>().size(), 1);
    // After switching, the program's text falls back to its Chinese source and Qt's text comes
    // from its Chinese catalogue.
    QVERIFY(LoadUiLanguage(TUiLanguage::Chinese));
    QCOMPARE(sent(), QStringLiteral("发送成功"));
    QCOMPARE(cancel(), QStringLiteral("取消"));
    // Switching back removes Qt's Chinese catalogue and leaves exactly one translator again.
    QVERIFY(LoadUiLanguage(TUiLanguage::English));
    QCOMPARE(cancel(), QStringLiteral("Cancel"));
    QCOMPARE(QCoreApplication::instance()->findChildren<QTranslator*>().size(), 1);
}

void TestTranslations::setting() {
    // "language" comes after the keys that are there, and a missing one reads "auto".
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("client.cfg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written through ToAnsi with CRLF line ends, with no language key.
    file.write(ToAnsi(QStringLiteral("[config]\r\nuser=张三\r\ngetkey=验证码\r\n")));
    file.close();
    TSettingsFile settings(path);
    QCOMPARE(settings.Language(), QStringLiteral("auto"));
    QVERIFY(settings.SetLanguage(UiLanguageSetting(TUiLanguage::English)));
    // A fresh TSettingsFile reads the file again, so the value is the one stored on disk.
    QCOMPARE(TSettingsFile(path).Language(), QStringLiteral("en"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The earlier lines must survive unchanged and in order, with the language line appended after
    // them.
    const QString text = FromAnsi(file.readAll());
    QVERIFY2(text.startsWith(QStringLiteral("[config]\r\nuser=张三\r\ngetkey=验证码\r\nlanguage=en")),
             qPrintable(text));
}

// Needs only a QCoreApplication; no widget is shown.
QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
