#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <QString>

// The libarchive functions the unpacking calls, opened on first use: linked, libarchive and the libraries it
// needs (XML, compression, crypto) would load before the login window, for an update that seldom comes.
struct ArchiveLibrary {
    QString error; // why libarchive cannot be used; empty when every function below is there
    decltype(&archive_read_new) read_new;
    decltype(&archive_read_support_format_zip_seekable) read_support_format_zip_seekable;
    decltype(&archive_read_open_filename) read_open_filename;
    decltype(&archive_read_next_header) read_next_header;
    decltype(&archive_read_data_block) read_data_block;
    decltype(&archive_read_free) read_free;
    decltype(&archive_error_string) error_string;
    decltype(&archive_entry_pathname) entry_pathname;
    decltype(&archive_entry_filetype) entry_filetype;
    decltype(&archive_entry_symlink) entry_symlink;
    decltype(&archive_entry_hardlink) entry_hardlink;
    decltype(&archive_entry_size) entry_size;
    decltype(&archive_entry_size_is_set) entry_size_is_set;
    decltype(&archive_entry_perm) entry_perm;
    decltype(&archive_entry_mtime) entry_mtime;
};

// Opened once (RuntimeLibrary), from any thread. A libarchive that cannot be opened does not end the program
// (the updater must still start the client): error says why.
const ArchiveLibrary& Archive();
