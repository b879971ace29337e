// IPS, BPS and UPS patches applied to bytes in memory.
#include "cart/soft_patch.h"

#include <gtest/gtest.h>

#include "tests/support/patch_builders.h"

namespace {

// Byte i is (7i + 1) mod 256, so byte 36 is 253 and byte 37 wraps to 4. Because 7 is odd, no value
// repeats within 256 bytes, and a copy from the wrong offset shows. A shorter result is a prefix
// of a longer one, which the truncating and shrinking cases rely on.
Bytes counting(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  return bytes;
}

// The test takes the refusal branch on an empty `expected` alone, so a patch whose right result is
// an empty image does not fit this table. An `error` left at "" would match whatever message comes
// back.
struct PatchCase {
  const char* name;
  Bytes image;
  Bytes patch;
  Bytes expected;  // empty with `error` set: refused
  const char* error = "";
};

Bytes ipsExpected() {
  Bytes b = counting(32);
  b[2] = 0xAA;
  b[3] = 0xBB;
  std::fill(b.begin() + 10, b.begin() + 15, 0xEE);  // the run
  // The image ends at 32 and the third record starts at 38, so bytes 32 to 37 are expected as
  // zeros. The resize has to come before the two writes below, which index past the old end.
  b.resize(40, 0);                                  // grown by a record past the end
  b[38] = 0x11;
  b[39] = 0x22;
  return b;
}

// The 24 bytes are 8 + 3 + 5 + 8, one part for each action in bpsForTarget, so the two functions
// have to change together.
Bytes bpsTarget() {
  // The source's first half, new bytes, a run made by copying the target
  // onto itself, then the source's bytes 4-11 again.
  Bytes source = counting(16), target(source.begin(), source.begin() + 8);
  for (uint8_t b : {0x41, 0x42, 0x43}) target.push_back(b);
  for (int i = 0; i < 5; ++i) target.push_back(0x43);
  target.insert(target.end(), source.begin() + 4, source.begin() + 12);
  return target;
}

// Expects counting(16) as the source, since bpsTarget builds on the same bytes. Byte 10 of the
// target is 0x43, and copying from there while writing from 11 repeats it through 15.
Bytes bpsForTarget(const Bytes& source) {
  // The target copy starts one byte behind its output (offset 10 → 11+): a run.
  return bpsPatch(source, bpsTarget(),
                  {{BpsAction::sourceRead, 8, {}, 0},
                   {BpsAction::targetRead, 3, {0x41, 0x42, 0x43}, 0},
                   {BpsAction::targetCopy, 5, {}, 10},
                   {BpsAction::sourceCopy, 8, {}, 4}});
}

Bytes upsTarget() {
  Bytes target = counting(24);
  target[0] ^= 0x5A;
  target[9] = 0;
  target[10] = 0xFF;
  target.push_back(0x77);  // one byte longer than the source
  return target;
}

std::vector<PatchCase> patchCases() {
  const Bytes image = counting(32);
  Bytes otherImage = image;
  // One bit differs and the size stays the same, so the checksum is what tells the two images
  // apart.
  otherImage[5] ^= 1;
  Bytes bps = bpsForTarget(counting(16));
  Bytes damagedBps = bps;
  // The changed bit lies past the four-byte magic, so the file is still taken for a BPS patch and
  // fails on its own checksum.
  damagedBps[6] ^= 0x10;
  // In the handwritten IPS bytes, a three-byte offset and a two-byte length follow PATCH. Length 1
  // with its one byte is a whole record lacking the end mark, while length 9 with one byte is cut
  // short. The BPS cases with a bad action name `image` as source and target, so the refusal has
  // to come from the action.
  return {
      {"ipsRecordsRunAndGrowth", image,
       ipsPatch({{2, {0xAA, 0xBB}}, {10, {}, 5, 0xEE}, {38, {0x11, 0x22}}}), ipsExpected()},
      {"ipsTruncates", image, ipsPatch({{0, {0x99}}}, 20),
       [] {
         Bytes b = counting(20);
         b[0] = 0x99;
         return b;
       }()},
      {"ipsTruncationLongerThanTheImageKeepsIt", image, ipsPatch({}, 100), image},
      {"ipsWithoutEof",
       image,
       Bytes{'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 1, 5},
       {},
       "without its \"EOF\""},
      {"ipsCutShort", image, Bytes{'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 9, 5}, {}, "cut short"},
      {"bpsAllFourActions", counting(16), bps, bpsTarget()},
      {"bpsForAnotherImage",
       otherImage,
       bpsPatch(image, image, {{BpsAction::sourceRead, 32, {}, 0}}),
       {},
       "the patch is for another image"},
      {"bpsOfAnotherSize",
       counting(31),
       bpsPatch(image, image, {{BpsAction::sourceRead, 32, {}, 0}}),
       {},
       "the patch is for another image"},
      {"bpsDamaged", counting(16), damagedBps, {}, "damaged (its own CRC-32"},
      {"bpsCopyBeforeTheStart",
       image,
       bpsPatch(image, image, {{BpsAction::sourceCopy, 32, {}, -1}}),
       {},
       "before the start"},
      {"bpsTargetCopyOfWhatIsNotMade",
       image,
       bpsPatch(image, image, {{BpsAction::targetCopy, 32, {}, 0}}),
       {},
       "past the end"},
      {"bpsShortOfTheTarget",
       image,
       bpsPatch(image, image, {{BpsAction::sourceRead, 16, {}, 0}}),
       {},
       "leave part of the image unmade"},
      {"upsHunksAndGrowth", counting(23), upsPatch(counting(23), upsTarget()), upsTarget()},
      {"upsShrinks", image, upsPatch(image, counting(20)), counting(20)},
      {"upsForAnotherImage",
       otherImage,
       upsPatch(image, upsTarget()),
       {},
       "the patch is for another image"},
      {"notAPatch", image, Bytes{'H', 'E', 'L', 'L', 'O'}, {}, "not an IPS, BPS or UPS patch"},
      {"tooShortForBps", image, Bytes{'B', 'P', 'S', '1', 0x80}, {}, "too short"},
  };
}

class SoftPatchTest : public ::testing::TestWithParam<PatchCase> {};

TEST_P(SoftPatchTest, MakesTheTargetOrRefusesAndKeepsTheImage) {
  const PatchCase& c = GetParam();
  // A copy, because applyPatch changes the image in place and a refusal must leave it equal to the
  // original.
  Bytes image = c.image;
  std::string error;
  const bool applied = applyPatch(c.patch, image, error);
  if (c.expected.empty()) {
    EXPECT_FALSE(applied);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(image, c.image);
  } else {
    EXPECT_TRUE(applied) << error;
    EXPECT_EQ(image, c.expected);
  }
}

// The case name becomes part of the test's name, so googletest needs it unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Patches, SoftPatchTest, ::testing::ValuesIn(patchCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoftPatchMessages, AnotherImageNamesBothChecksums) {
  const Bytes image = counting(32), other = counting(33);
  Bytes patched = other;
  std::string error;
  ASSERT_FALSE(
      applyPatch(bpsPatch(image, image, {{BpsAction::sourceRead, 32, {}, 0}}), patched, error));
  // Eight hexadecimal digits and the terminating zero.
  char expected[9];
  std::snprintf(expected, sizeof expected, "%08X", crc32Of(image));
  EXPECT_NE(error.find(std::string("32 bytes with CRC-32 ") + expected), std::string::npos)
      << error;
  std::snprintf(expected, sizeof expected, "%08X", crc32Of(other));
  EXPECT_NE(error.find(std::string("33 bytes with CRC-32 ") + expected), std::string::npos)
      << error;
}

TEST(SoftPatchMessages, FormatsAreKnownByTheirMagic) {
  EXPECT_EQ(patchFormatOf(ipsPatch({})), PatchFormat::ips);
  EXPECT_EQ(patchFormatOf(bpsPatch({}, {}, {})), PatchFormat::bps);
  EXPECT_EQ(patchFormatOf(upsPatch({}, {})), PatchFormat::ups);
  // PAT is the beginning of the IPS magic, and a partial match counts as unknown.
  EXPECT_EQ(patchFormatOf(Bytes{'P', 'A', 'T'}), PatchFormat::unknown);
}

}  // namespace
