/*
 * Loads libsodium at runtime and keeps the five functions used for the signature check and hashing
 * in one shared table.
 */
#include "sodiumlibrary.h"

#include "runtimelibrary.h"

namespace {

SodiumLibrary open() {
    RuntimeLibrary library("libsodium.so.23");
    SodiumLibrary sodium{};
    library.Resolve(sodium.init, "sodium_init");
    library.Resolve(sodium.sign_verify_detached, "crypto_sign_verify_detached");
    library.Resolve(sodium.generichash_init, "crypto_generichash_init");
    library.Resolve(sodium.generichash_update, "crypto_generichash_update");
    library.Resolve(sodium.generichash_final, "crypto_generichash_final");
    return sodium;
}

} // namespace

const SodiumLibrary& Sodium() {
    // A function-local static is built once, even when the first calls come from several threads
    // at once.
    static const SodiumLibrary sodium = open(); // the library stays open to the process end
    return sodium;
}
