#pragma once

#include <QByteArray>
#include <QString>

// libsodium behind the few operations the service needs. Call InitSecrets() once before any other.
void InitSecrets();

// Hex of n random bytes from the system's CSPRNG.
QString RandomHex(int bytes);
// A uniformly random integer in [0, bound).
quint32 RandomBelow(quint32 bound);

// Tokens and session ids are stored only as this digest (BLAKE2b-256, hex), so the database never holds a
// usable secret.
QString SecretDigest(const QString& secret);

// Argon2id in libsodium's string form; the limits are libsodium's interactive ones.
QString HashPassword(const QString& password);
bool VerifyPassword(const QString& password, const QString& hash);
