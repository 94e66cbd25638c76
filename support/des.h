#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// The failure of a DES text operation; what() is the message the program has always shown.
class DesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// DES (FIPS 46-3) in ECB mode over a short text. The key is the first 8 bytes of keyText, padded with 0 bytes.
// The text is padded with 0 bytes to whole blocks and written as upper-case hex.
// Throws DesError("Error: the last char is NULL char.") when plain ends in a 0 byte.
QString DesEncryptHex(const QByteArray& plain, const QByteArray& keyText);
// Reads hex pairs (either case; a last odd digit is ignored), deciphers the whole blocks and drops trailing 0
// bytes. Throws DesError("Error: not a Hex String") on a character that is not a hex digit.
QByteArray DesDecryptHex(const QString& hex, const QByteArray& keyText);
