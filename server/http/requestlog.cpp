/*
 * Appends one line per request to a file opened for appending and readable by its owner only. Each
 * field is cut to a length and stripped of blanks and control characters so that it stays one
 * token. A mutex serializes writing and rotation: once the file reaches kRotateBytes it becomes
 * PATH.1 and a new file is opened.
 */
#include "requestlog.h"

#include <QDateTime>
#include <QFile>

namespace {

// A field of one line: no line breaks or blanks from the request can make a line of their own.
QString field(const QString& text, int most) {
    // Characters up to code 32 and other control characters become '_', so "a b" becomes "a_b";
    // empty text becomes "-".
    QString out = text.left(most);
    for (QChar& c : out) {
        if (c.unicode() <= 32 || c.category() == QChar::Other_Control)
            c = u'_';
    }
    return out.isEmpty() ? QStringLiteral("-") : out;
}

} // namespace

RequestLog::RequestLog(const QString& path) : path_(path) {
    if (!path_.isEmpty())
        open();
}

RequestLog::~RequestLog() {
    if (file_)
        std::fclose(file_);
}

void RequestLog::open() {
    // "a" appends, and "e" opens the file close-on-exec.
    file_ = std::fopen(QFile::encodeName(path_).constData(), "ae");
    if (file_)
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
}

void RequestLog::Write(qint64 nowMs, const QString& address, const QString& action, const QString& user,
                       const QString& numbers, const QString& answer) {
    // The text before the first '|', ';' or newline: "ok;3" gives "ok".
    const QString firstWord = answer.section(u'|', 0, 0).section(u';', 0, 0).section(u'\n', 0, 0);
    const QString line =
        QStringLiteral("%1 %2 %3 %4 %5 %6\n")
            .arg(QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC).toString(Qt::ISODateWithMs), field(address, 64),
                 field(action, 64), field(user, 64), field(numbers, 256), field(firstWord, 32));
    const QByteArray bytes = line.toUtf8();
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), file_);
    std::fflush(file_);
    // After the flush, the position in append mode is the file size; from kRotateBytes on, the
    // file is rotated.
    if (std::ftell(file_) < kRotateBytes)
        return;
    std::fclose(file_);
    const QString older = path_ + QStringLiteral(".1");
    QFile::remove(older);
    QFile::rename(path_, older);
    // If the reopen fails, file_ stays null and later lines are dropped.
    open();
}
