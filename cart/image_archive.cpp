/*
 * Recognises zip, 7z and gzip data by its leading bytes and unpacks members through libarchive,
 * from a file or from memory. Both public readers build an OpenArchive and walk it with nextFile;
 * readArchiveMember stops at the matching entry and unpacks it with readEntry. Each call opens the
 * archive anew, so nothing is kept between listing and reading. Failures travel as text in the
 * caller's string, and a string still empty after the walk means that the end was reached
 * normally.
 */
#include "cart/image_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/input_file.h"

namespace {

enum class ArchiveKind { none, zip, sevenZip, gzip };

// The length is tested before the bytes, so data shorter than a signature is simply no match and
// is not read past its end.
ArchiveKind kindOf(const uint8_t* start, size_t size) {
  auto has = [&](const char* magic, size_t length) {
    return size >= length && std::memcmp(start, magic, length) == 0;
  };
  // A zip without members has no member header and begins with its end record, hence the second
  // signature.
  if (has("PK\x03\x04", 4) || has("PK\x05\x06", 4)) return ArchiveKind::zip;
  if (has("7z\xBC\xAF\x27\x1C", 6)) return ArchiveKind::sevenZip;
  if (has("\x1F\x8B", 2)) return ArchiveKind::gzip;
  return ArchiveKind::none;
}

// The kind by the file's first bytes; the file is read from its start again after.
ArchiveKind kindOfFile(const InputFile& file) {
  if (!file) return ArchiveKind::none;
  // Six bytes hold the longest signature that kindOf compares.
  uint8_t start[6] = {};
  const size_t got = std::fread(start, 1, sizeof start, file.get());
  std::rewind(file.get());
  return kindOf(start, got);
}

std::string lowerCase(std::string text) {
  // tolower is undefined for negative values other than EOF, which a plain char can give for
  // non-ASCII bytes, so each character passes through unsigned char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool isImageName(const std::string& name) {
  const std::string lower = lowerCase(name);
  return endsWith(lower, ".nes") || endsWith(lower, ".unf") || endsWith(lower, ".unif") ||
         endsWith(lower, ".nsf") || endsWith(lower, ".nsfe");
}

// A .gz file holds one image, named as the file is without its ".gz".
std::string gzipMemberName(const std::string& archiveName) {
  // With no '/' in the name, npos + 1 wraps to 0 and the whole name is kept. "roms/Game.nes.gz"
  // gives "Game.nes", and a bare ".gz" falls back to "image.nes".
  std::string name = archiveName.substr(archiveName.find_last_of('/') + 1);
  if (endsWith(lowerCase(name), ".gz")) name.erase(name.size() - 3);
  return name.empty() ? "image.nes" : name;
}

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveCloser>;

// An open archive of the kind its first bytes show.
class OpenArchive {
 public:
  // Every failure sets `error` and leaves handle_ null, so test the object before calling
  // nextFile. `source` is kept by reference and must outlive this object.
  OpenArchive(const ArchiveSource& source, std::string& error)
      : source_(source), file_(source.data ? std::string() : source.path) {
    if (!source.data && !file_) {
      error = file_.problem();
      return;
    }
    kind_ = source.data ? kindOf(source.data, source.size) : kindOfFile(file_);
    packedSize_ = source.data ? source.size : file_.size();
    if (kind_ == ArchiveKind::none) {
      error = "it is not a zip, 7z or gzip archive";
      return;
    }
    handle_.reset(archive_read_new());
    archive* a = handle_.get();
    switch (kind_) {
      case ArchiveKind::zip:
        archive_read_support_format_zip(a);
        break;
      case ArchiveKind::sevenZip:
        archive_read_support_format_7zip(a);
        break;
      default:
        // Gzip is a compression filter without a member list; the raw format presents the unpacked
        // stream as a single entry.
        archive_read_support_filter_gzip(a);
        archive_read_support_format_raw(a);
        break;
    }
    const int opened =
        source.data ? archive_read_open_memory(a, source.data, source.size) : openDescriptor(a);
    if (opened != ARCHIVE_OK) {
      error = problemText();
      handle_.reset();
    }
  }

  explicit operator bool() const { return handle_ != nullptr; }
  // Through the descriptor, which libarchive can seek in (7z reads its index
  // at the end first).
  int openDescriptor(archive* a) {
    const int fd = fileno(file_.get());
    // kindOfFile read through the buffered stream, which may have moved the descriptor further
    // than the bytes it asked for, so the descriptor itself is set back to the start.
    if (lseek(fd, 0, SEEK_SET) != 0) return ARCHIVE_FATAL;
    return archive_read_open_fd(a, fd, 16384);
  }
  bool holdsOneFile() const { return kind_ == ArchiveKind::gzip; }

  // The next regular file's name, or false at the end (or on a damaged header,
  // with `error` set).
  bool nextFile(std::string& name, archive_entry*& entry, std::string& error) {
    // The entry belongs to the archive and is reused by the next header read, so unpack it before
    // calling nextFile again. A warning status still yields a usable entry; directories, links and
    // nameless entries are passed over.
    for (;;) {
      const int status = archive_read_next_header(handle_.get(), &entry);
      if (status == ARCHIVE_EOF) return false;
      if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
        error = problemText();
        return false;
      }
      if (kind_ == ArchiveKind::gzip) {
        name = gzipMemberName(source_.name);
        return true;
      }
      if (archive_entry_filetype(entry) != AE_IFREG) continue;
      const char* path = archive_entry_pathname(entry);
      if (!path) path = archive_entry_pathname_utf8(entry);
      if (!path) continue;
      name = path;
      return true;
    }
  }

  bool readEntry(archive_entry* entry, const std::string& name, std::vector<uint8_t>& bytes,
                 std::string& error) {
    const std::string refused = "the member \"" + name + "\" is not opened: ";
    // The declared size only allows an early refusal; it may be absent or wrong, so the loop below
    // counts the real bytes too.
    if (archive_entry_size_is_set(entry) &&
        archive_entry_size(entry) > int64_t{largestArchiveEntry}) {
      error = refused + "it is larger than 16 MB";
      return false;
    }
    bytes.clear();
    uint8_t chunk[65536];
    for (;;) {
      const la_ssize_t got = archive_read_data(handle_.get(), chunk, sizeof chunk);
      if (got < 0) {
        error = "the member \"" + name + "\" cannot be unpacked: " + problemText();
        return false;
      }
      if (got == 0) return true;
      // Tested before the chunk is appended, so `bytes` never grows past the limit.
      if (bytes.size() + static_cast<size_t>(got) > largestArchiveEntry) {
        error = refused + "it unpacks to more than 16 MB";
        return false;
      }
      bytes.insert(bytes.end(), chunk, chunk + got);
      // The division rounds down: for a 10,000 byte archive, 2,000,199 bytes still pass (10,000)
      // and 2,000,200 are refused (10,001). Dividing also avoids overflow in a product with
      // packedSize_.
      if (bytes.size() > ratioCheckedFrom && bytes.size() / largestRatio > packedSize_) {
        error = refused + "it unpacks to more than " + std::to_string(largestRatio) +
                " times the archive's size (a decompression bomb?)";
        return false;
      }
    }
  }

 private:
  std::string problemText() {
    const char* text = handle_ ? archive_error_string(handle_.get()) : nullptr;
    return text ? text : "it is damaged or of a kind that cannot be read";
  }

  const ArchiveSource& source_;
  InputFile file_;
  ArchiveKind kind_ = ArchiveKind::none;
  uint64_t packedSize_ = 0;
  // Declared after file_ and so destroyed before it: libarchive lets go of the descriptor while it
  // is still open.
  ArchiveHandle handle_;
};

}  // namespace

bool isArchiveFile(const std::string& path) {
  return kindOfFile(InputFile(path)) != ArchiveKind::none;
}

ArchiveSource ArchiveSource::file(const std::string& path) {
  return ArchiveSource{path, nullptr, 0, path};
}

// The bytes are not copied; the caller keeps them alive while the source is in use.
ArchiveSource ArchiveSource::memory(const uint8_t* data, size_t size, const std::string& name) {
  return ArchiveSource{"", data, size, name};
}

bool listArchiveImages(const ArchiveSource& source, std::vector<std::string>& members,
                       std::string& error) {
  members.clear();
  OpenArchive opened(source, error);
  if (!opened) return false;
  std::string name;
  archive_entry* entry = nullptr;
  error.clear();
  // A .gz file's one member is the image, whatever the file was called.
  while (opened.nextFile(name, entry, error))
    if (opened.holdsOneFile() || isImageName(name)) members.push_back(name);
  return error.empty();
}

bool readArchiveMember(const ArchiveSource& source, const std::string& member,
                       std::vector<uint8_t>& bytes, std::string& error) {
  OpenArchive opened(source, error);
  if (!opened) return false;
  std::string name;
  archive_entry* entry = nullptr;
  error.clear();
  // The name must match exactly, case and folders included, and the first of several equal names
  // wins.
  while (opened.nextFile(name, entry, error))
    if (name == member) return opened.readEntry(entry, name, bytes, error);
  if (error.empty()) error = "it holds no member \"" + member + "\"";
  return false;
}
