#pragma once

#include <cstdint>

// A program of ours carries its file version the way a Windows executable does: a VS_VERSIONINFO block whose
// value is the VS_FIXEDFILEINFO structure, here placed in a section of its own. ReadFileVersionRecord finds
// that block in either kind of file, so one reader serves the client's updater on both platforms.
struct VersionRecord {
    std::uint16_t wLength;
    std::uint16_t wValueLength;
    std::uint16_t wType;
    char16_t szKey[16]; // u"VS_VERSION_INFO"
    std::uint16_t padding;
    std::uint32_t fixed[13]; // VS_FIXEDFILEINFO: signature, struct version, file version MS and LS, ...
};

constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;

// Embeds the record in the program that expands it, e.g. KELO_VERSION_RECORD(1, 0, 0, 3).
#define KELO_VERSION_RECORD(major, minor, release, build)                                                              \
    extern "C" __attribute__((used, section(".kelo_version"))) const VersionRecord kKeloVersionRecord = {              \
        sizeof(VersionRecord),                                                                                         \
        13 * 4,                                                                                                        \
        0,                                                                                                             \
        u"VS_VERSION_INFO",                                                                                            \
        0,                                                                                                             \
        {kFixedFileInfoSignature, 0x00010000, (major) << 16 | (minor), (release) << 16 | (build),                      \
         (major) << 16 | (minor), (release) << 16 | (build), 0x3F, 0, 0x40004, 1, 0, 0, 0}}
