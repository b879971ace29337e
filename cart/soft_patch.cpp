/*
 * Recognises a patch by its first bytes and builds the patched image in a separate buffer, which
 * replaces the caller's image only when everything has succeeded. IPS has no checksums here, so
 * applyIps can only check lengths. BPS and UPS first go through checkedHeader, which proves that
 * the patch is intact and meant for this image, and end in targetMatches, which proves the result.
 * All three read through PatchReader, whose overrun flag has to be looked at before a value read
 * from it is used.
 */
#include "cart/soft_patch.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

using Bytes = std::vector<uint8_t>;

bool startsWith(const Bytes& data, const char* magic) {
  const size_t length = std::strlen(magic);
  return data.size() >= length && std::memcmp(data.data(), magic, length) == 0;
}

uint32_t crcOf(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most 4 GB at a time; patches and images are far smaller.
  return static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
}

std::string hex8(uint32_t value) {
  // Eight hex digits and the terminating zero.
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// Reads a patch front to back; every read past the end sets `overrun`
// instead of touching memory that is not there.
class PatchReader {
 public:
  // `end` may lie before the patch's real end: BPS and UPS stop at their closing checksums, so an
  // action can never read those as data. The reader keeps a reference, so the patch must outlive
  // it.
  PatchReader(const Bytes& data, size_t start, size_t end) : data_(data), at_(start), end_(end) {}

  bool atEnd() const { return at_ >= end_; }
  bool overrun() const { return overrun_; }
  size_t position() const { return at_; }

  uint8_t byte() {
    if (at_ >= end_) {
      overrun_ = true;
      return 0;
    }
    return data_[at_++];
  }
  // Past the end the missing bytes count as zero, so the value means something only while
  // overrun() is false.
  uint32_t bigEndian(int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | byte();
    return value;
  }
  // The variable-length number of BPS and UPS: seven bits a byte, low first,
  // the last byte marked by its top bit; every continuation adds one more.
  uint64_t number() {
    // The extra one per continuation gives each value a single spelling: 0x80 is 0, 0xFF is 127,
    // and 0x00 0x80 is 128 (0, plus the new shift of 128, plus 0).
    uint64_t value = 0, shift = 1;
    for (int i = 0; i < 10; ++i) {
      const uint8_t x = byte();
      value += (x & 0x7F) * shift;
      if ((x & 0x80) || overrun_) return value;
      shift <<= 7;
      value += shift;
    }
    overrun_ = true;  // longer than any 64-bit number
    return value;
  }
  const uint8_t* take(size_t bytes) {
    // The second test is needed because end_ - at_ is unsigned and would wrap to a huge number if
    // the reader began past its end. Asking for zero bytes gives a non-null pointer, so null means
    // only that the bytes are not there.
    if (end_ - at_ < bytes || at_ > end_) {
      overrun_ = true;
      at_ = end_;
      return nullptr;
    }
    const uint8_t* start = data_.data() + at_;
    at_ += bytes;
    return start;
  }

 private:
  const Bytes& data_;
  size_t at_;
  size_t end_;
  bool overrun_ = false;
};

// ---- IPS: records of offset and bytes (or a run of one byte), "EOF", and
// optionally the length to cut the image to ----

bool applyIps(const Bytes& patch, Bytes& image, std::string& error) {
  // The records start right after the five bytes of "PATCH".
  PatchReader in(patch, 5, patch.size());
  Bytes out = image;
  for (;;) {
    if (in.atEnd()) {
      error = "the IPS patch ends without its \"EOF\" mark";
      return false;
    }
    const size_t recordStart = in.position();
    const uint32_t offset = in.bigEndian(3);
    // The end mark sits where a record's offset would be, so no record can start at offset
    // 0x454F46.
    if (!in.overrun() && offset == 0x454F46) break;  // "EOF"
    uint32_t size = in.bigEndian(2);
    const uint8_t* bytes = nullptr;
    uint8_t fill = 0;
    // Size 0 marks a run: the real length (two bytes) and the byte to repeat follow in place of
    // data.
    if (size == 0) {
      size = in.bigEndian(2);
      fill = in.byte();
    } else {
      bytes = in.take(size);
    }
    if (in.overrun()) {
      error = "the IPS patch is cut short in its record at byte " + std::to_string(recordStart);
      return false;
    }
    // Checked before the buffer grows. Three offset bytes and two size bytes can reach just past
    // 16 MB.
    const size_t end = size_t{offset} + size;
    if (end > largestPatchedImage) {
      error = "the IPS patch would make an image of more than 16 MB";
      return false;
    }
    // A record may lie beyond the present end; the gap before it is filled with zeros.
    if (end > out.size()) out.resize(end, 0);
    if (bytes)
      std::memcpy(out.data() + offset, bytes, size);
    else if (size != 0)
      std::memset(out.data() + offset, fill, size);
  }
  // The truncation extension: three more bytes give the image's new length.
  if (patch.size() - in.position() >= 3) {
    const uint32_t length = in.bigEndian(3);
    // The length can only cut; one larger than the image is ignored.
    if (length < out.size()) out.resize(length);
  }
  image = std::move(out);
  return true;
}

// ---- BPS and UPS share their numbers and their three closing CRC-32s ----

struct Checksums {
  uint32_t source, target, patch;
};

Checksums closingChecksums(const Bytes& patch) {
  auto little = [&](size_t at) {
    return uint32_t{patch[at]} | uint32_t{patch[at + 1]} << 8 | uint32_t{patch[at + 2]} << 16 |
           uint32_t{patch[at + 3]} << 24;
  };
  // The caller must have made sure that the patch has at least 12 bytes, or these offsets wrap.
  const size_t end = patch.size();
  return Checksums{little(end - 12), little(end - 8), little(end - 4)};
}

// The checks both formats make before they write anything.
bool checkedHeader(const char* format, const Bytes& patch, const Bytes& image, PatchReader& in,
                   Checksums& sums, uint64_t& sourceSize, uint64_t& targetSize,
                   std::string& error) {
  // Four magic bytes and three CRC-32s are the least a patch can have; closingChecksums relies on
  // this.
  if (patch.size() < 4 + 12) {
    error = std::string("the ") + format + " patch is too short to be one";
    return false;
  }
  sums = closingChecksums(patch);
  // The patch's own CRC covers everything but its last four bytes, where it is stored, and so
  // includes the other two CRCs.
  if (crcOf(patch.data(), patch.size() - 4) != sums.patch) {
    error = std::string("the ") + format + " patch is damaged (its own CRC-32 does not match)";
    return false;
  }
  // `in` starts just behind the magic and is left behind both sizes, where the format's own data
  // begins.
  sourceSize = in.number();
  targetSize = in.number();
  if (in.overrun()) {
    error = std::string("the ") + format + " patch is cut short in its header";
    return false;
  }
  const uint32_t imageCrc = crcOf(image.data(), image.size());
  if (sourceSize != image.size() || imageCrc != sums.source) {
    error = std::string("the patch is for another image: it expects ") +
            std::to_string(sourceSize) + " bytes with CRC-32 " + hex8(sums.source) +
            ", this image has " + std::to_string(image.size()) + " bytes with CRC-32 " +
            hex8(imageCrc);
    return false;
  }
  // The callers allocate targetSize bytes next, so the limit has to hold before they do.
  if (targetSize > largestPatchedImage) {
    error = std::string("the ") + format + " patch would make an image of " +
            std::to_string(targetSize) + " bytes, more than 16 MB";
    return false;
  }
  return true;
}

bool targetMatches(const char* format, const Bytes& target, const Checksums& sums,
                   std::string& error) {
  if (crcOf(target.data(), target.size()) == sums.target) return true;
  error = std::string("the ") + format +
          " patch did not make the image it promises (the result's CRC-32 differs)";
  return false;
}

bool applyBps(const Bytes& patch, Bytes& image, std::string& error) {
  Checksums sums{};
  uint64_t sourceSize = 0, targetSize = 0;
  // The reader is made before checkedHeader has looked at the length, hence the guard against a
  // negative end for a tiny patch.
  PatchReader in(patch, 4, patch.size() >= 12 ? patch.size() - 12 : 0);
  if (!checkedHeader("BPS", patch, image, in, sums, sourceSize, targetSize, error)) return false;
  const uint64_t metadataSize = in.number();
  // The metadata is skipped unread. A size of 0 passes, since take(0) does not return null.
  if (in.overrun() || !in.take(metadataSize)) {
    error = "the BPS patch is cut short in its metadata";
    return false;
  }
  Bytes target(targetSize, 0);
  uint64_t outputOffset = 0, sourceRelative = 0, targetRelative = 0;
  auto fail = [&](const char* why) {
    error = std::string("the BPS patch is damaged: ") + why;
    return false;
  };
  while (!in.atEnd()) {
    const uint64_t data = in.number();
    // The low two bits choose the action and the rest is its length less one: 13 is binary 1101,
    // so command 1 with 3 + 1 = 4 bytes.
    const uint64_t command = data & 3, length = (data >> 2) + 1;
    if (in.overrun()) return fail("an action is cut short");
    // outputOffset never exceeds targetSize, so the subtraction cannot wrap; the writes below need
    // no further check on the target's side.
    if (length > targetSize - outputOffset) return fail("an action writes past the image's end");
    switch (command) {
      case 0:  // source read: the bytes the source has at the same place
        if (outputOffset + length > image.size()) return fail("a read past the source's end");
        std::memcpy(target.data() + outputOffset, image.data() + outputOffset, length);
        break;
      case 1: {  // target read: bytes from the patch
        const uint8_t* bytes = in.take(length);
        if (!bytes) return fail("an action's bytes are cut short");
        std::memcpy(target.data() + outputOffset, bytes, length);
        break;
      }
      case 2:
      case 3: {  // copies from the source or from what the target has so far
        const uint64_t step = in.number();
        if (in.overrun()) return fail("an action is cut short");
        // Each kind of copy has its own cursor, which lasts from one action to the next; steps are
        // relative to where the last copy of that kind ended.
        uint64_t& cursor = command == 2 ? sourceRelative : targetRelative;
        const uint64_t distance = step >> 1;
        // The lowest bit of the step is its sign: 5 moves the cursor back by 2, 4 moves it forward
        // by 2. Going back is checked first, as the cursor is unsigned.
        if (step & 1) {
          if (distance > cursor) return fail("a copy from before the start");
          cursor -= distance;
        } else {
          cursor += distance;
        }
        // A target copy reads only bytes already made: its first one lies behind.
        const bool inside = command == 2 ? cursor <= image.size() && length <= image.size() - cursor
                                         : cursor < outputOffset;
        // For a target copy only the start has to lie behind the output. With 10 bytes made,
        // cursor 9 and length 5 repeat byte 9 five times, each read finding a byte written just
        // before.
        if (!inside) return fail("a copy from past the end");
        if (command == 2) {
          std::memcpy(target.data() + outputOffset, image.data() + cursor, length);
        } else {
          // Byte by byte: a copy may overlap the bytes it is making.
          for (uint64_t i = 0; i < length; ++i) target[outputOffset + i] = target[cursor + i];
        }
        cursor += length;
        break;
      }
    }
    outputOffset += length;
  }
  // Without this, bytes no action wrote would stay zero and show up only as a CRC mismatch.
  if (outputOffset != targetSize) return fail("its actions leave part of the image unmade");
  if (!targetMatches("BPS", target, sums, error)) return false;
  image = std::move(target);
  return true;
}

bool applyUps(const Bytes& patch, Bytes& image, std::string& error) {
  Checksums sums{};
  uint64_t sourceSize = 0, targetSize = 0;
  PatchReader in(patch, 4, patch.size() >= 12 ? patch.size() - 12 : 0);
  if (!checkedHeader("UPS", patch, image, in, sums, sourceSize, targetSize, error)) return false;
  Bytes target(targetSize, 0);
  // UPS stores only differences, so the target starts as the source, cut short or extended with
  // zeros to the new size.
  if (const size_t kept = std::min<size_t>(image.size(), targetSize); kept != 0)
    std::memcpy(target.data(), image.data(), kept);
  uint64_t offset = 0;
  while (!in.atEnd()) {
    const uint64_t skip = in.number();
    if (in.overrun() || skip > targetSize) {
      error = "the UPS patch is damaged: a hunk lies past the image's end";
      return false;
    }
    offset += skip;
    // XOR bytes up to and including a zero, which ends the hunk.
    for (;;) {
      const uint8_t x = in.byte();
      if (in.overrun()) {
        error = "the UPS patch is damaged: a hunk is cut short";
        return false;
      }
      // XOR bytes beyond the target are read but have no effect, which keeps the reader in step
      // with the hunk.
      if (offset < targetSize) target[offset] ^= x;
      // The closing zero also stands for one unchanged byte. From offset 0, skip 2 and bytes 05 00
      // change byte 2, pass byte 3, and the next skip counts from 4.
      ++offset;
      if (x == 0) break;
    }
  }
  if (!targetMatches("UPS", target, sums, error)) return false;
  image = std::move(target);
  return true;
}

}  // namespace

PatchFormat patchFormatOf(const std::vector<uint8_t>& patch) {
  if (startsWith(patch, "PATCH")) return PatchFormat::ips;
  if (startsWith(patch, "BPS1")) return PatchFormat::bps;
  if (startsWith(patch, "UPS1")) return PatchFormat::ups;
  return PatchFormat::unknown;
}

bool applyPatch(const std::vector<uint8_t>& patch, std::vector<uint8_t>& image,
                std::string& error) {
  switch (patchFormatOf(patch)) {
    case PatchFormat::ips:
      return applyIps(patch, image, error);
    case PatchFormat::bps:
      return applyBps(patch, image, error);
    case PatchFormat::ups:
      return applyUps(patch, image, error);
    default:
      error = "it is not an IPS, BPS or UPS patch (its first bytes are none of theirs)";
      return false;
  }
}
