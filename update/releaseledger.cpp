/*
 * Keeps the release ledger as a small text file of "outcome<TAB>release" lines, oldest first.
 * Outcome reads it and takes the newest line for a release. Record rewrites the whole file: it
 * drops any earlier line for the release, appends the new one and keeps the newest 32.
 */
#include "releaseledger.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {

constexpr qsizetype kKeptLines = 32;

QString ledgerPath(const QString& folder) {
    return folder + QStringLiteral("/update.releases");
}

QStringList lines(const QString& folder) {
    QFile file(ledgerPath(folder));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 64 KiB. A missing or unreadable file gives an empty list, so every release
    // counts as never tried.
    return QString::fromUtf8(file.read(64 * 1024)).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

namespace ReleaseLedger {

QString ReleaseName(const QString& version, const QByteArray& signedPart) {
    // Uses the first 8 bytes of the SHA-256, which is 16 hex digits after the version.
    return version + u' ' +
           QString::fromLatin1(QCryptographicHash::hash(signedPart, QCryptographicHash::Sha256).left(8).toHex());
}

QString Outcome(const QString& folder, const QString& release) {
    const QStringList known = lines(folder);
    for (qsizetype i = known.size() - 1; i >= 0; --i) {
        // section(u'\t', 1) takes everything after the first tab, so the whole release name, with
        // its space, is compared.
        if (known[i].section(u'\t', 1) == release)
            return known[i].section(u'\t', 0, 0);
    }
    return QString();
}

bool Record(const QString& folder, const QString& release, const QString& outcome) {
    if (release.isEmpty())
        return true;
    QStringList known = lines(folder);
    // Keeps one line per release, so a release tried again moves to the end with its new outcome.
    known.removeIf([&](const QString& line) { return line.section(u'\t', 1) == release; });
    known.append(outcome + u'\t' + release);
    if (known.size() > kKeptLines)
        known = known.mid(known.size() - kKeptLines);
    // QSaveFile replaces the file only on commit, so a failed write leaves the previous ledger in
    // place.
    QSaveFile file(ledgerPath(folder));
    const QByteArray text = known.join(u'\n').toUtf8() + '\n';
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

} // namespace ReleaseLedger
