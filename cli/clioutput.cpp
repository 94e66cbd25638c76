#include "clioutput.h"

#include "platform.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QStringList>

#include <unistd.h>

namespace {

// Local time with its offset, which a script can compare across time zones.
QString now() {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(Platform::current().wallClockMs());
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace

TCliOutput::TCliOutput(bool json, std::FILE* out, std::FILE* err)
    : json(json), out(out), err(err), terminal(::isatty(::fileno(err)) == 1) {}

void TCliOutput::Line(std::FILE* to, const QString& text) {
    EndProgress();
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
    std::fflush(to); // a script reads each event as it comes
}

void TCliOutput::Event(const QString& kind, const QString& number, const QString& project, const QJsonObject& fields,
                       const QString& plain) {
    if (!json) {
        QStringList words{kind};
        for (const QString& word : {number, plain}) {
            if (!word.isEmpty())
                words.append(word);
        }
        Line(out, words.join(u' '));
        return;
    }
    QJsonObject event = fields;
    event.insert(QStringLiteral("event"), kind);
    event.insert(QStringLiteral("number"), number);
    event.insert(QStringLiteral("project"), project);
    event.insert(QStringLiteral("time"), now());
    Line(out, QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
}

void TCliOutput::Record(const QJsonObject& fields, const QString& plain) {
    Line(out, json ? QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)) : plain);
}

void TCliOutput::Error(const QString& message, const QString& number, const QString& project) {
    Line(err, QStringLiteral("kelo: ") + (number.isEmpty() ? message : number + QStringLiteral(": ") + message));
    if (json)
        Event(QStringLiteral("error"), number, project, {{QStringLiteral("message"), message}}, QString());
}

void TCliOutput::Notice(const QString& text) {
    Line(err, QStringLiteral("kelo: ") + text);
}

void TCliOutput::Raw(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
    std::fflush(out);
}

void TCliOutput::Progress(const QString& text) {
    if (!terminal)
        return;
    const QByteArray bytes = "\r\033[K" + text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), err);
    std::fflush(err);
    progressShown = true;
}

void TCliOutput::EndProgress() {
    if (!progressShown)
        return;
    std::fputs("\r\033[K", err);
    std::fflush(err);
    progressShown = false;
}
