/*
 * Streams the members through libarchive into one file: format first, then open, then a header and
 * its data for each member, then close. The first failure ends the loop.
 */
#include "tests/support/archive_writer.h"

#include <archive.h>
#include <archive_entry.h>

bool writeArchive(const std::string& path, ArchiveFormat format, const ArchiveMembers& members) {
  archive* a = archive_write_new();
  switch (format) {
    case ArchiveFormat::zip:
      archive_write_set_format_zip(a);
      break;
    case ArchiveFormat::sevenZip:
      archive_write_set_format_7zip(a);
      break;
    case ArchiveFormat::gzip:
      // Gzip is only a compression filter, so it wraps the raw format, which keeps no names and
      // takes a single entry.
      archive_write_add_filter_gzip(a);
      archive_write_set_format_raw(a);
      break;
  }
  bool ok = archive_write_open_filename(a, path.c_str()) == ARCHIVE_OK;
  for (const auto& [name, bytes] : members) {
    if (!ok) break;
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    ok = archive_write_header(a, entry) == ARCHIVE_OK &&
         archive_write_data(a, bytes.data(), bytes.size()) == static_cast<la_ssize_t>(bytes.size());
    archive_entry_free(entry);
  }
  // The close stands before `&& ok` so that it runs even after a failure.
  ok = archive_write_close(a) == ARCHIVE_OK && ok;
  archive_write_free(a);
  return ok;
}
