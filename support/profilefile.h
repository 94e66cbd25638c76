#pragma once

#include <QString>
#include <QStringList>

// A profile (INI) file as the client has always kept its settings: "[section]" lines and "key=value" lines,
// section and key names compared without regard to letter case, in the ANSI code page. Lines the program does
// not know, and the order of all lines, are kept. Every write replaces the whole file atomically (a crash
// leaves the old or the new file, never half of one) with mode 0600, since it may hold a remembered password.
class ProfileFile {
public:
    // A settings file is a few hundred bytes; anything larger is not one.
    static constexpr qint64 kLargestFile = 1024 * 1024;

    explicit ProfileFile(QString path);

    QString path() const { return m_path; }
    // False when something is at the path that is not a regular file of at most kLargestFile (a FIFO would block
    // the reader for ever, a huge file would fill the memory): it is not read, every key has its default, and
    // it is never overwritten.
    bool wasRead() const { return !m_refused; }

    // A missing file or key gives the default. Values are read without surrounding blanks or quotes.
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // A value that does not read as a decimal integer gives the default.
    int readInteger(const QString& section, const QString& key, int def) const;
    // True for any integer but 0.
    bool readBool(const QString& section, const QString& key, bool def) const;

    // Set a key in memory and write the file; false when the file could not be written or was not read (the
    // value is kept in memory all the same).
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    // Several keys in one write: set them, then save().
    void setString(const QString& section, const QString& key, const QString& value);
    bool save();

private:
    struct Location {
        qsizetype section = -1; // index of the "[section]" line, -1 when missing
        qsizetype key = -1;     // index of the key's line, -1 when missing
        qsizetype end = -1;     // index after the section's last non-blank line
    };
    Location find(const QString& section, const QString& key) const;

    QString m_path;
    bool m_refused = false;
    QStringList m_lines;
    QString m_lineBreak = QStringLiteral("\n");
};
