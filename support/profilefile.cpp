/*
 * Reads an INI-style settings file, in the system's 8-bit encoding, into a list of lines. It edits
 * those lines in place, so comments, order and unknown keys survive a save. find locates the
 * section and key for every read and write. Each write rewrites the whole file at once through
 * QSaveFile, owner-only. A file refused as too large or not regular is never written.
 */
#include "profilefile.h"

#include "textcodec.h"
#include "textsplit.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The name of a "[name]" line, or a null string when the line is not a section header.
QString sectionName(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(u'[') || !t.endsWith(u']'))
        return QString();
    // Blanks inside the brackets are ignored, so "[ Main ]" names Main. "[]" gives an empty but
    // not null name, which still counts as a header.
    return t.mid(1, t.size() - 2).trimmed();
}

// Keys compare case-insensitively after trimming. Only the first "=" splits, so a value may itself
// hold "=". One pair of matching quotes is removed: name = "a b" gives a b, while "a' keeps both
// quotes.
bool isKeyLine(const QString& line, const QString& key, QString* value = nullptr) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0 || line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    if (value) {
        QString v = line.mid(eq + 1).trimmed();
        if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    return true;
}

} // namespace

ProfileFile::ProfileFile(QString path) : m_path(std::move(path)) {
    const QFileInfo info(m_path);
    // A missing file is neither refused nor read, so the object starts empty and a save creates
    // the file.
    if (!info.exists())
        return;
    // Looked at before opening: opening a FIFO waits for a writer.
    m_refused = !info.isFile() || info.size() > kLargestFile;
    QFile file(m_path);
    if (m_refused || !file.open(QIODevice::ReadOnly))
        return;
    // Reading one byte beyond the limit tells a file exactly at the limit apart from one that grew
    // past it.
    const QByteArray bytes = file.read(kLargestFile + 1);
    if (bytes.size() > kLargestFile) {
        m_refused = true; // it grew meanwhile
        return;
    }
    // One CRLF anywhere makes every saved line end in CRLF.
    if (bytes.contains("\r\n"))
        m_lineBreak = QStringLiteral("\r\n");
    m_lines = LineSplit(FromAnsi(bytes));
}

// Only the first section of that name is searched, and its end is one past its last non-blank
// line. For example, lines "[A]", "x=1", "", "[B]" give section 0, end 2 and key 1 for key x.
ProfileFile::Location ProfileFile::find(const QString& section, const QString& key) const {
    Location loc;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString name = sectionName(m_lines[i]);
        if (!name.isNull()) {
            if (loc.section >= 0)
                break; // the next section begins
            if (name.compare(section, Qt::CaseInsensitive) == 0) {
                loc.section = i;
                loc.end = i + 1;
            }
            continue;
        }
        if (loc.section < 0)
            continue;
        if (!m_lines[i].trimmed().isEmpty())
            loc.end = i + 1;
        // Only the first matching key of the section counts; duplicates below it are ignored by
        // reads and left untouched by writes.
        if (loc.key < 0 && isKeyLine(m_lines[i], key))
            loc.key = i;
    }
    return loc;
}

QString ProfileFile::readString(const QString& section, const QString& key, const QString& def) const {
    const Location loc = find(section, key);
    QString value;
    // The key line is parsed again to get its value, because find returns only its index.
    if (loc.key < 0 || !isKeyLine(m_lines[loc.key], key, &value))
        return def;
    return value;
}

int ProfileFile::readInteger(const QString& section, const QString& key, int def) const {
    bool ok = false;
    // Base 10 only: "12abc", "0x10" and "" all fail and give def.
    const int value = readString(section, key, QString()).toInt(&ok, 10);
    return ok ? value : def;
}

bool ProfileFile::readBool(const QString& section, const QString& key, bool def) const {
    // Any non-zero number is true; text that is not a number yields def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void ProfileFile::setString(const QString& section, const QString& key, const QString& value) {
    // The line is written with no blanks around "=" and replaces the old line whole, so its former
    // spacing and quotes are lost.
    const QString line = key + u'=' + value;
    const Location loc = find(section, key);
    if (loc.key >= 0) {
        m_lines[loc.key] = line;
    } else if (loc.section >= 0) {
        // Inserted after the section's last non-blank line, so blank separator lines stay below
        // the new key.
        m_lines.insert(loc.end, line);
    } else {
        // A missing section is appended at the end of the file together with the key.
        m_lines.append(u'[' + section + u']');
        m_lines.append(line);
    }
}

bool ProfileFile::save() {
    // A refused file is never overwritten, so changes made to it stay in memory only.
    if (m_refused)
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString text;
    // Every line, the last one too, gets the line break, so the saved file ends in one.
    for (const QString& line : std::as_const(m_lines))
        text += line + m_lineBreak;
    file.write(ToAnsi(text));
    // Leaves the saved settings file readable and writable by its owner only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.commit();
}

bool ProfileFile::writeString(const QString& section, const QString& key, const QString& value) {
    // The change stays in memory even when the save fails. Each call rewrites the whole file, so
    // several writes mean several full rewrites.
    setString(section, key, value);
    return save();
}

bool ProfileFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool ProfileFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeInteger(section, key, value ? 1 : 0);
}
