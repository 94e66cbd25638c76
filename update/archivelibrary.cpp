#include "archivelibrary.h"

#include "runtimelibrary.h"

namespace {

ArchiveLibrary open() {
    const RuntimeLibrary library("libarchive.so.13");
    ArchiveLibrary archive{};
    library.Resolve(archive.read_new, "archive_read_new");
    library.Resolve(archive.read_support_format_zip_seekable, "archive_read_support_format_zip_seekable");
    library.Resolve(archive.read_open_filename, "archive_read_open_filename");
    library.Resolve(archive.read_next_header, "archive_read_next_header");
    library.Resolve(archive.read_data_block, "archive_read_data_block");
    library.Resolve(archive.read_free, "archive_read_free");
    library.Resolve(archive.write_disk_new, "archive_write_disk_new");
    library.Resolve(archive.write_disk_set_options, "archive_write_disk_set_options");
    library.Resolve(archive.write_header, "archive_write_header");
    library.Resolve(archive.write_data_block, "archive_write_data_block");
    library.Resolve(archive.write_finish_entry, "archive_write_finish_entry");
    library.Resolve(archive.write_close, "archive_write_close");
    library.Resolve(archive.write_free, "archive_write_free");
    library.Resolve(archive.error_string, "archive_error_string");
    library.Resolve(archive.entry_pathname, "archive_entry_pathname");
    library.Resolve(archive.entry_filetype, "archive_entry_filetype");
    library.Resolve(archive.entry_symlink, "archive_entry_symlink");
    library.Resolve(archive.entry_hardlink, "archive_entry_hardlink");
    library.Resolve(archive.entry_copy_hardlink, "archive_entry_copy_hardlink");
    library.Resolve(archive.entry_copy_pathname, "archive_entry_copy_pathname");
    return archive;
}

} // namespace

const ArchiveLibrary& Archive() {
    static const ArchiveLibrary archive = open();
    return archive;
}
