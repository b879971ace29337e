// Arbitrary bytes as a zip, 7z or gzip archive: the list of its images, and
// each of the first few unpacked within the limits.
#include <cstdint>
#include <string>
#include <vector>

#include "cart/image_archive.h"

// libarchive asks for what a hostile header claims (terabytes, at times) and
// takes a refusal as the damaged archive it is; so does a program without the
// address sanitizer, whose malloc then returns null.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ArchiveSource source = ArchiveSource::memory(data, size, "fuzz.nes.gz");
  std::vector<std::string> members;
  std::string error;
  if (!listArchiveImages(source, members, error)) return 0;
  for (size_t i = 0; i < members.size() && i < 3; ++i) {
    std::vector<uint8_t> bytes;
    if (readArchiveMember(source, members[i], bytes, error) && bytes.size() > largestArchiveEntry)
      __builtin_trap();
  }
  return 0;
}
