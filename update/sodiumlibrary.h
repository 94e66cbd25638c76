#pragma once

#include <sodium.h>

// The libsodium functions that check a package's signature, opened on first use: linked, the library would load
// before the login window could paint, for a check that comes minutes later if at all.
struct SodiumLibrary {
    decltype(&sodium_init) init;
    decltype(&crypto_sign_verify_detached) sign_verify_detached;
    decltype(&crypto_generichash_init) generichash_init;
    decltype(&crypto_generichash_update) generichash_update;
    decltype(&crypto_generichash_final) generichash_final;
};

// Opened (RuntimeLibrary) once, from any thread. Its user calls init (sodium_init) before anything else.
const SodiumLibrary& Sodium();
