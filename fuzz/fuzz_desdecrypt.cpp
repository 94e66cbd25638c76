// The remembered password and the sign-in ticket are read back from text anyone can edit.
#include "des.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    // Byte 0 picks a key length from 0 to 11 bytes. The bytes after the key are the hex text.
    const std::size_t keyLength = data[0] % 12;
    if (size < 1 + keyLength)
        return 0;
    const QByteArray key(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(keyLength));
    const QString hex = QString::fromLatin1(reinterpret_cast<const char*>(data + 1 + keyLength),
                                            static_cast<qsizetype>(size - 1 - keyLength));
    try {
        const QByteArray plain = DesDecryptHex(hex, key);
        // Any non-empty result must survive an encrypt-then-decrypt round trip under the same key.
        // A DesError thrown for bad input is expected and ignored.
        if (!plain.isEmpty() && DesDecryptHex(DesEncryptHex(plain, key), key) != plain)
            __builtin_trap();
    } catch (const DesError&) {
    }
    return 0;
}
