/*
 * Loads libarchive at run time and resolves the unpacking functions into an ArchiveLibrary, once
 * per process. open() resolves every symbol through a RuntimeLibrary set to report rather than
 * stop on absence, then copies the library's error text into the struct, so callers check error
 * before using any pointer.
 */
#include "archivelibrary.h"

#include "runtimelibrary.h"

namespace {

ArchiveLibrary open() {
    RuntimeLibrary library("libarchive.so.13", RuntimeLibrary::IfMissing::Report);
    // Value-initialized, so every function pointer starts as null before its symbol is resolved.
    ArchiveLibrary archive{};
    library.Resolve(archive.read_new, "archive_read_new");
    library.Resolve(archive.read_support_format_zip_seekable, "archive_read_support_format_zip_seekable");
    library.Resolve(archive.read_open_filename, "archive_read_open_filename");
    library.Resolve(archive.read_next_header, "archive_read_next_header");
    library.Resolve(archive.read_data_block, "archive_read_data_block");
    library.Resolve(archive.read_free, "archive_read_free");
    library.Resolve(archive.error_string, "archive_error_string");
    library.Resolve(archive.entry_pathname, "archive_entry_pathname");
    library.Resolve(archive.entry_filetype, "archive_entry_filetype");
    library.Resolve(archive.entry_symlink, "archive_entry_symlink");
    library.Resolve(archive.entry_hardlink, "archive_entry_hardlink");
    library.Resolve(archive.entry_size, "archive_entry_size");
    library.Resolve(archive.entry_size_is_set, "archive_entry_size_is_set");
    library.Resolve(archive.entry_perm, "archive_entry_perm");
    library.Resolve(archive.entry_mtime, "archive_entry_mtime");
    archive.error = QString::fromStdString(library.Error());
    return archive;
}

} // namespace

const ArchiveLibrary& Archive() {
    // A function-local static is initialized once, thread-safely, so the first call from any
    // thread opens the library and later calls share that result.
    static const ArchiveLibrary archive = open();
    return archive;
}
