#pragma once

#include <QString>

// The releases this client's folder has tried, in "update.releases": one line per release, newest last, a few
// dozen at most. A release is named by its version and what its publisher signed: the signature and the trusted
// comment ("1.184 9f0c..."), never the untrusted comment or anything else a host may vary; a release published
// again under the same version with a new signature counts as another one. The client tries a release only when
// the ledger does not know it: one that failed, or that was installed and is still offered, is left alone.
namespace ReleaseLedger {

inline const QString kInstalled = QStringLiteral("installed");
inline const QString kFailed = QStringLiteral("failed");

// The release of a package as the ledger names it: its version and a digest of its signed part
// (TPackageSignature::SignedPart).
QString ReleaseName(const QString& version, const QByteArray& signedPart);
// What became of the release: kInstalled, kFailed, or empty when it was never tried.
QString Outcome(const QString& folder, const QString& release);
// Records the release's outcome (an empty release is not recorded); false when the file cannot be written.
bool Record(const QString& folder, const QString& release, const QString& outcome);

} // namespace ReleaseLedger
