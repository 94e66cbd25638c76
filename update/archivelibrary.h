#pragma once

#include <archive.h>
#include <archive_entry.h>

// The libarchive functions the unpacking calls, opened on first use: linked, libarchive and the libraries it
// needs (XML, compression, crypto) would load before the login window, for an update that seldom comes.
struct ArchiveLibrary {
    decltype(&archive_read_new) read_new;
    decltype(&archive_read_support_format_zip_seekable) read_support_format_zip_seekable;
    decltype(&archive_read_open_filename) read_open_filename;
    decltype(&archive_read_next_header) read_next_header;
    decltype(&archive_read_data_block) read_data_block;
    decltype(&archive_read_free) read_free;
    decltype(&archive_write_disk_new) write_disk_new;
    decltype(&archive_write_disk_set_options) write_disk_set_options;
    decltype(&archive_write_header) write_header;
    decltype(&archive_write_data_block) write_data_block;
    decltype(&archive_write_finish_entry) write_finish_entry;
    decltype(&archive_write_close) write_close;
    decltype(&archive_write_free) write_free;
    decltype(&archive_error_string) error_string;
    decltype(&archive_entry_pathname) entry_pathname;
    decltype(&archive_entry_filetype) entry_filetype;
    decltype(&archive_entry_symlink) entry_symlink;
    decltype(&archive_entry_hardlink) entry_hardlink;
    decltype(&archive_entry_copy_hardlink) entry_copy_hardlink;
    decltype(&archive_entry_copy_pathname) entry_copy_pathname;
};

// Opened once (RuntimeLibrary), from any thread.
const ArchiveLibrary& Archive();
