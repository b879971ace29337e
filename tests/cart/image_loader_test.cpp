// Reading, checking, cleaning and writing iNES images.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "app/main_window.h"
#include "app/shell.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "core/memory_areas.h"
#include "core/memory_blocks.h"
#include "core/tv_system.h"
#include "ppu/ppu_state.h"
#include "tests/cart/cart_fixture.h"
#include "tests/support/fifo.h"

namespace {

namespace fs = std::filesystem;

// The box texts are compared with the loader's output character for character, so a change of
// wording there has to be repeated here.
constexpr const char* invalidHeader = "Invalid Header";
constexpr const char* noPrgRom = "No Prg Rom";
constexpr const char* notPowerOfTwo = "PrgRom is not a multiple of 2, do you want to continue";
constexpr const char* removeFooter = "Remove Footer? (and other junk data)";
constexpr const char* removeGarbage = "Garbage at end of rom?, Do you want to remove it?";
constexpr const char* missingTrainer =
    "Missing 512 bytes which is the size of a trainer. Try clearing the trainer bit and "
    "reloading the image";
constexpr const char* missingData = "Missing Data";
constexpr const char* tapegrub =
    "Tapegrub! rom. Do you want to clean the header (along with other extra/bad data) ? "
    "Tapegrub usually have bad headers, may need to change header info";
constexpr const char* junkInHeader =
    "Junk in the header (byte 8-F are not zeros), do you want to clean the header?";
constexpr const char* cannotWrite = "Could not write to file";

using Bytes = std::vector<uint8_t>;

// Takes the system's wording from strerror for the given errno value, so the expected text follows
// the platform the test runs on.
std::string keepFailure(const std::string& path, int error) {
  return "Could not keep the image's previous file as " + path + ".bak: " + std::strerror(error) +
         ". The image is not rewritten.";
}

class ImageLoaderTest : public CartTest {};

// ---- checkHeader ----

struct CodeCase {
  // One header and file size with the value checkHeader() must return. headerBytes overwrites
  // single header bytes after the builder has filled them in, as index and value pairs.
  const char* name;
  int prgBanks, chrBanks;
  uint8_t flags6;
  int64_t extra;  // bytes beyond header, PRG and CHR (a trainer counts here)
  std::vector<std::pair<int, uint8_t>> headerBytes;
  // The low five bits hold a single finding about magic, banks or size. 0x40 is added for junk in
  // bytes 8-15, and 0x60 stands there instead when the tapegrub mark is found. 300 surplus bytes
  // plus junk give 0x40 + 6 = 0x46.
  int code;
};

// The size rows pin exact boundaries. A surplus of 127 or 128 bytes is a footer (5), any other
// surplus tried here is garbage (6). A set trainer bit with exactly 512 bytes too few gives 7, the
// same shortage without the bit gives 8, and other shortages give 9. The third magic byte may be
// 'Z', while a wrong first or fourth byte is refused with 2.
const CodeCase codeCases[] = {
    {"exact", 2, 1, 0, 0, {}, 0},
    {"trainerPresent", 2, 1, 0x04, 512, {}, 0},
    {"footer128", 2, 1, 0, 128, {}, 5},
    {"footer127", 2, 1, 0, 127, {}, 5},
    {"trainerAndFooter", 2, 1, 0x04, 512 + 128, {}, 5},
    {"garbage200", 2, 1, 0, 200, {}, 6},
    {"garbage1", 2, 1, 0, 1, {}, 6},
    {"trainerMissing", 2, 1, 0x04, 0, {}, 7},
    {"short512NoTrainer", 2, 1, 0, -512, {}, 8},
    {"shortByOne", 2, 1, 0, -1, {}, 9},
    {"chrMissing", 2, 1, 0, -8192, {}, 9},
    {"magicNEZ", 2, 1, 0, 0, {{2, 'Z'}}, 0},
    {"badMagicByte3", 2, 1, 0, 0, {{3, 0x1B}}, 2},
    {"badMagicLowerCase", 2, 1, 0, 0, {{0, 'n'}}, 2},
    {"noPrg", 0, 1, 0, 0, {}, 3},
    {"threePrgBanks", 3, 0, 0, 0, {}, 4},
    {"junk", 2, 1, 0, 0, {{9, 1}}, 0x40},
    {"junkAndGarbage", 2, 1, 0, 300, {{12, 0x20}}, 0x46},
    {"tapegrub", 2, 1, 0, 0, {{15, '!'}}, 0x60},
    {"tapegrubMissingData", 2, 1, 0, -100, {{15, '!'}, {8, 'x'}}, 0x69},
};

class CheckHeaderCodes : public ImageLoaderTest, public ::testing::WithParamInterface<CodeCase> {};

// checkHeader() uses its second argument both ways: the file size goes in, and the size of PRG
// plus CHR comes out. The test therefore compares size again after the call.
TEST_P(CheckHeaderCodes, GivesTheCodeAndTheExpectedDataSize) {
  const CodeCase& c = GetParam();
  ImageBuilder image(c.prgBanks, c.chrBanks, 0, c.flags6);
  for (auto [index, value] : c.headerBytes) image.header[index] = value;
  // A PRG bank is 16 KB, two units of 8192, and a CHR bank is one unit. Two PRG banks and one CHR
  // bank give (2 * 2 + 1) * 8192 = 40960 bytes.
  uint32_t data = static_cast<uint32_t>((c.prgBanks * 2 + c.chrBanks) * 8192);
  // extra may be negative for a short file: -8192 turns the 40976 bytes of a 2 + 1 bank image into
  // 32784.
  uint32_t size = static_cast<uint32_t>(16 + data + c.extra);
  EXPECT_EQ(checkHeader(image.header, size), c.code);
  // Code 2 means the magic was refused. The size and the image values are then not filled in, so
  // there is nothing to compare.
  if (c.code != 2) {
    EXPECT_EQ(size, data);
    // extraBytes is compared as 16 bits, so a file one byte short leaves 65535 there. The value
    // alone does not tell whether there is a surplus.
    EXPECT_EQ(imageInfo.extraBytes, static_cast<uint16_t>(c.extra));
    // The junk flags are masked off first: 0x46 still counts as extra data. A trainer that is
    // present gives code 0, so its 512 bytes show up in extraBytes but do not set hasExtraData.
    EXPECT_EQ(imageInfo.hasExtraData, (c.code & 0x1F) == 5 || (c.code & 0x1F) == 6);
  }
}

// The row's name becomes part of the gtest name, so a new row needs a unique name made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Codes, CheckHeaderCodes, ::testing::ValuesIn(codeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageLoaderTest, HeaderFieldsMasksAndMapperNumber) {
  struct MaskCase {
    int prg, chr;
    uint16_t prgMask, chrMask;
  };
  // The masks count 1 KB units. PRG rounds down to a power of two: 3 banks become 2, and 2 * 16 -
  // 1 = 31. CHR rounds up: 3 banks become 4, and 4 * 8 - 1 = 31, while 9 become 16 and give 127.
  // No CHR banks at all give 0xFFFF.
  for (MaskCase m :
       {MaskCase{2, 1, 31, 7}, MaskCase{1, 0, 15, 0xFFFF}, MaskCase{3, 3, 31, 31},
        MaskCase{8, 9, 127, 127}, MaskCase{255, 255, 2047, 2047}, MaskCase{128, 2, 2047, 15}}) {
    ImageBuilder image(m.prg, m.chr);
    // The file is declared as a bare header, so its data is missing. The bank counts and masks are
    // filled in even so, which is why the return value is ignored here.
    uint32_t size = 16;
    checkHeader(image.header, size);
    EXPECT_EQ(imageInfo.prgMask, m.prgMask) << m.prg;
    EXPECT_EQ(imageInfo.chrMask, m.chrMask) << m.chr;
  }

  // The high nibble of byte 6 is the low half of the mapper number and the high nibble of byte 7
  // the high half: 0xAF and 0x5C give 0x5A. The 0xC of byte 7 must not leak into it.
  uint8_t header[16] = {'N', 'E', 'S', 0x1A, 4, 2, 0xAF, 0x5C};
  uint32_t size = 16;
  checkHeader(header, size);
  EXPECT_EQ(imageInfo.prgBanks, 4);
  EXPECT_EQ(imageInfo.chrBanks, 2);
  EXPECT_EQ(imageInfo.mirroringBit, 1);
  // The flag fields keep the bit at its place in byte 6, so a set flag reads 1, 2, 4 or 8. Code
  // that writes the header can join them without shifting.
  EXPECT_EQ(imageInfo.batteryBit, 2);
  EXPECT_EQ(imageInfo.trainerBit, 4);
  EXPECT_EQ(imageInfo.fourScreenBit, 8);
  EXPECT_EQ(imageInfo.mapperNumber, 0x5A);

  // A refused magic leaves the previous values alone.
  uint8_t bad[16] = {'N', 'E', 'X', 0x1A, 16, 16};
  EXPECT_EQ(checkHeader(bad, size), 2);
  EXPECT_EQ(imageInfo.prgBanks, 4);
}

// ---- loading, with the boxes in their order ----

struct LoadCase {
  // One load with the answers queued for its questions and the boxes it must show, in order. A
  // result of 0 means loaded and 2 means refused.
  const char* name;
  // A function rather than the bytes themselves, so that each image is built when its test runs
  // and not during static initialisation.
  std::function<Bytes()> image;
  std::vector<BoxResult> answers;
  int result;
  std::vector<std::string> boxes;
};

// The builder is taken by value, so the extra bytes go into a copy and the caller's image stays as
// it was.
Bytes withExtra(ImageBuilder image, size_t extra) {
  image.extra.assign(extra, 0x3C);
  return image.bytes();
}

// missing must not exceed the size of the image, or the unsigned subtraction wraps round. Taking
// 40960 from a 2 + 1 bank image leaves exactly the 16 header bytes.
Bytes truncated(const ImageBuilder& image, size_t missing) {
  Bytes bytes = image.bytes();
  bytes.resize(bytes.size() - missing);
  return bytes;
}

ImageBuilder withHeaderByte(ImageBuilder image, int index, uint8_t value) {
  image.header[index] = value;
  return image;
}

// The mapper number 3 sits in the high nibble of byte 6. The 'T' in byte 7 is 0x54, so a loader
// that trusted its high nibble would arrive at mapper 0x53.
ImageBuilder tapegrubImage() {
  ImageBuilder image(2, 1, 3);
  const char* damage = "DiskDud!";  // bytes 8-15, "!" at byte 15
  image.header[7] = 'T';
  std::memcpy(image.header + 8, damage, 8);
  return image;
}

// "No" has two meanings. For a bank count that is not a power of two it refuses the image, for the
// cleaning questions it goes on with the file as it is. Going on does not skip the size checks:
// the junk or tapegrub question comes first, and the box for the low five bits of the code follows
// it.
const LoadCase loadCases[] = {
    {"clean", [] { return ImageBuilder(2, 1).bytes(); }, {}, 0, {}},
    {"magicNEZ", [] { return withHeaderByte(ImageBuilder(2, 1), 2, 'Z').bytes(); }, {}, 0, {}},
    {"badMagic",
     [] { return withHeaderByte(ImageBuilder(2, 1), 1, 'X').bytes(); },
     {},
     2,
     {invalidHeader}},
    {"noPrg", [] { return ImageBuilder(0, 1).bytes(); }, {}, 2, {noPrgRom}},
    {"threeBanksNo",
     [] { return ImageBuilder(3, 1).bytes(); },
     {BoxResult::no},
     2,
     {notPowerOfTwo}},
    {"threeBanksYes",
     [] { return ImageBuilder(3, 1).bytes(); },
     {BoxResult::yes},
     0,
     {notPowerOfTwo}},
    {"footerNo",
     [] { return withExtra(ImageBuilder(2, 1), 128); },
     {BoxResult::no},
     0,
     {removeFooter}},
    {"footer127No",
     [] { return withExtra(ImageBuilder(1, 1), 127); },
     {BoxResult::no},
     0,
     {removeFooter}},
    {"garbageNo",
     [] { return withExtra(ImageBuilder(2, 1), 200); },
     {BoxResult::no},
     0,
     {removeGarbage}},
    {"trainerMissing", [] { return ImageBuilder(2, 1, 0, 0x04).bytes(); }, {}, 2, {missingTrainer}},
    {"shortBy512", [] { return truncated(ImageBuilder(2, 1), 512); }, {}, 2, {missingData}},
    {"shortByOne", [] { return truncated(ImageBuilder(2, 1), 1); }, {}, 2, {missingData}},
    {"headerOnly", [] { return truncated(ImageBuilder(2, 1), 40960); }, {}, 2, {missingData}},
    {"junkNo",
     [] { return withHeaderByte(ImageBuilder(2, 1), 10, 7).bytes(); },
     {BoxResult::no},
     0,
     {junkInHeader}},
    {"junkNoThenMissingData",
     [] { return truncated(withHeaderByte(ImageBuilder(2, 1), 10, 7), 100); },
     {BoxResult::no},
     2,
     {junkInHeader, missingData}},
    {"junkNoThenFooterNo",
     [] { return withExtra(withHeaderByte(ImageBuilder(2, 1), 8, 1), 128); },
     {BoxResult::no, BoxResult::no},
     0,
     {junkInHeader, removeFooter}},
    {"tapegrubNo", [] { return tapegrubImage().bytes(); }, {BoxResult::no}, 0, {tapegrub}},
    {"tapegrubNoThenGarbageNo",
     [] { return withExtra(tapegrubImage(), 1000); },
     {BoxResult::no, BoxResult::no},
     0,
     {tapegrub, removeGarbage}},
};

class LoadMessages : public ImageLoaderTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadMessages, ShowsItsBoxesInOrderAndGivesItsResult) {
  const LoadCase& c = GetParam();
  // The answers are queued before the load, because the boxes are answered while loadImageFile()
  // is still running.
  for (BoxResult answer : c.answers) host.answerNext(answer);
  EXPECT_EQ(loadImageFile("game.nes", c.image()), c.result);
  EXPECT_EQ(boxTexts(), c.boxes);
  expectAllBoxesOwnedByMainWindow();
  for (const RecordedBox& box : host.boxes()) {
    // The expected kind is derived from the text. A new yes/no text in the table has to be added
    // to this list, or its box is expected to be a plain OK box.
    bool question = box.text == notPowerOfTwo || box.text == removeFooter ||
                    box.text == removeGarbage || box.text == tapegrub || box.text == junkInHeader;
    EXPECT_EQ(box.kind, question ? BoxKind::yesNo : BoxKind::ok) << box.text;
  }
  if (c.result != 0) {
    EXPECT_FALSE(machine.imageLoaded);
  }
}

INSTANTIATE_TEST_SUITE_P(Images, LoadMessages, ::testing::ValuesIn(loadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// These values have low bits that checkHeader() gives for none of the tested headers. The result
// is -1 rather than 2, so an unexpected code can be told from an ordinary refusal.
TEST_F(ImageLoaderTest, UnknownCodesAreNamedAndRefused) {
  for (int code : {1, 0x1F, 0x81}) {
    host.clearBoxes();
    EXPECT_EQ(askHeaderQuestions(code), -1) << code;
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Unknown Return value from checkHeader()"});
  }
}

TEST_F(ImageLoaderTest, CleanImagePlacesPrgAndChrAndMasks) {
  ImageBuilder image = markedImage(2, 1);
  Bytes bytes = image.bytes();
  // 16 header bytes + 32768 PRG + 8192 CHR.
  ASSERT_EQ(bytes.size(), 40976u);
  ASSERT_EQ(loadImageFile("game.nes", bytes), 0);
  EXPECT_TRUE(host.boxes().empty());
  EXPECT_EQ(imageInfo.prgMask, 31);
  EXPECT_EQ(imageInfo.chrMask, 7);
  EXPECT_EQ(imageInfo.dataSize, 40960u);
  EXPECT_FALSE(imageInfo.hasExtraData);
  EXPECT_EQ(imageInfo.footerText, nullptr);
  ASSERT_NE(imageInfo.prgRom, nullptr);
  ASSERT_NE(imageInfo.chrRom, nullptr);
  // prgRom and chrRom point into the memory blocks and are not copies, so whatever releases a
  // block must also deal with these pointers.
  EXPECT_EQ(imageInfo.prgRom, memoryBlocks[blockPrgRom].data);
  EXPECT_EQ(imageInfo.chrRom, memoryBlocks[blockChrRom].data);
  EXPECT_EQ(Bytes(imageInfo.prgRom, imageInfo.prgRom + 32768), image.prg);
  EXPECT_EQ(Bytes(imageInfo.chrRom, imageInfo.chrRom + 8192), image.chr);
}

// All three banks are placed, 49152 bytes, but the mask covers 32 units of 1 KB. The third bank is
// in the block and lies outside what the mask can address.
TEST_F(ImageLoaderTest, AfterYesToThreeBanksTheMaskStopsAt32k) {
  host.answerNext(BoxResult::yes);
  ImageBuilder image = markedImage(3, 1);
  ASSERT_EQ(loadImageFile("three.nes", image.bytes()), 0);
  EXPECT_EQ(imageInfo.prgMask, 31);
  EXPECT_EQ(imageInfo.dataSize, 3u * 16384 + 8192);
  EXPECT_EQ(Bytes(imageInfo.prgRom, imageInfo.prgRom + 3 * 16384), image.prg);
  EXPECT_EQ(Bytes(imageInfo.chrRom, imageInfo.chrRom + 8192), image.chr);
}

// A trainer sits between header and PRG. Were it not skipped, PRG would begin with 512 bytes of
// 0xEE and both comparisons would fail.
TEST_F(ImageLoaderTest, TrainerIsSkippedAndNeverPlaced) {
  ImageBuilder image = markedImage(1, 1, 0, 0x04);
  image.trainer.assign(512, 0xEE);
  ASSERT_EQ(loadImageFile("trainer.nes", image.bytes()), 0);
  EXPECT_TRUE(host.boxes().empty());
  EXPECT_EQ(Bytes(imageInfo.prgRom, imageInfo.prgRom + 16384), image.prg);
  EXPECT_EQ(Bytes(imageInfo.chrRom, imageInfo.chrRom + 8192), image.chr);
  EXPECT_EQ(imageInfo.extraBytes, 512);
  EXPECT_FALSE(imageInfo.hasExtraData);
}

TEST_F(ImageLoaderTest, FooterKeptWhenNotRemoved) {
  ImageBuilder image = markedImage(2, 1);
  // A changing pattern rather than one repeated byte, so that a footer read from a shifted
  // position is noticed.
  for (int i = 0; i < 128; ++i) image.extra.push_back(static_cast<uint8_t>('a' + i % 26));
  host.answerNext(BoxResult::no);
  std::string path = writeFile("footer.nes", image.bytes());
  setImagePath(path);
  ASSERT_EQ(loadImage(), 0);
  EXPECT_TRUE(imageInfo.hasExtraData);
  EXPECT_EQ(imageInfo.extraBytes, 128);
  ASSERT_NE(imageInfo.footerText, nullptr);
  Bytes expected = image.extra;
  // footerText carries a closing zero after the data, so 128 footer bytes are stored as 129.
  expected.push_back(0);
  EXPECT_EQ(*imageInfo.footerText, expected);
  EXPECT_EQ(readFileBytes(path), image.bytes());  // "No" leaves the file alone
}

// Yes to a cleaning question rewrites the file as header, PRG and CHR and loads it again.
struct CleaningCase {
  const char* name;
  std::function<ImageBuilder()> image;
  // Bytes 6 and 7 as the rewritten file must hold them. The trainer bit is gone there, because the
  // trainer's bytes are dropped as well: 0x04 | 0x08 comes back as 0x08.
  uint8_t cleanedByte6, cleanedByte7;
};

// Each image raises exactly one question, since the test queues a single "yes" and expects a
// single box.
const CleaningCase cleaningCases[] = {
    {"footer",
     [] {
       ImageBuilder image = markedImage(2, 1, 0, 0x01);
       image.extra.assign(128, 'F');
       return image;
     },
     0x01, 0x00},
    {"garbage",
     [] {
       ImageBuilder image = markedImage(1, 2, 0, 0x02);
       image.extra.assign(5000, 0xA5);
       return image;
     },
     0x02, 0x00},
    {"trainerAndFooter",
     [] {
       ImageBuilder image = markedImage(2, 1, 0, 0x04 | 0x08);
       image.trainer.assign(512, 0x11);
       image.extra.assign(127, 'F');
       return image;
     },
     0x08, 0x00},
    {"junkHeader",
     [] {
       ImageBuilder image = markedImage(2, 1, 0, 0x01);
       image.header[11] = 0x99;
       return image;
     },
     0x01, 0x00},
    {"tapegrub",
     [] {
       ImageBuilder image = markedImage(2, 1, 2);
       image.header[7] = 'G';  // the high nibble is damage, not a mapper number
       // The text has seven characters, so the eighth byte copied is its closing zero, which lands
       // in byte 15. The '!' has to be written after the copy.
       std::memcpy(image.header + 8, "ameDmp!", 8);
       image.header[15] = '!';
       return image;
     },
     0x20, 0x00},
};

class Cleaning : public ImageLoaderTest, public ::testing::WithParamInterface<CleaningCase> {};

// Result 3 tells that a cleaning was asked for and the file was read again. The values checked
// afterwards come from that second load.
TEST_P(Cleaning, YesRewritesTheFileAndLoadsItAgain) {
  ImageBuilder image = GetParam().image();
  std::string path = writeFile("dirty.nes", image.bytes());
  setImagePath(path);
  host.answerNext(BoxResult::yes);
  EXPECT_EQ(loadImage(), 3);
  EXPECT_EQ(host.boxes().size(), 1u) << "the cleaned file loads without questions";

  // The first six bytes are taken over from the dirty header, so magic and bank counts must
  // survive. Bytes 6 and 7 come from the table and bytes 8-15 must be zero.
  Bytes expected(image.header, image.header + 16);
  expected[6] = GetParam().cleanedByte6;
  expected[7] = GetParam().cleanedByte7;
  std::fill(expected.begin() + 8, expected.end(), 0);
  expected.insert(expected.end(), image.prg.begin(), image.prg.end());
  expected.insert(expected.end(), image.chr.begin(), image.chr.end());
  EXPECT_EQ(readFileBytes(path), expected);

  EXPECT_FALSE(imageInfo.cleanHeader);
  EXPECT_FALSE(imageInfo.hasExtraData);
  EXPECT_EQ(imageInfo.footerText, nullptr);
  EXPECT_EQ(imageInfo.extraBytes, 0);
  EXPECT_EQ(Bytes(imageInfo.prgRom, imageInfo.prgRom + image.prg.size()), image.prg);
  // The file as it was stays beside it; no temporary file is left behind.
  EXPECT_EQ(leftoversOf(folder, "dirty.nes"), std::vector<std::string>{"dirty.nes.bak"});
  EXPECT_EQ(readFileBytes(path + ".bak"), image.bytes());
}

INSTANTIATE_TEST_SUITE_P(Questions, Cleaning, ::testing::ValuesIn(cleaningCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With "no" byte 7 still holds 'T' in the file, with "yes" the rewritten header is read again.
// Both ways must end at mapper 3, not 0x53.
TEST_F(ImageLoaderTest, TapegrubMapperIsTheLowNibbleWhateverTheAnswer) {
  for (BoxResult answer : {BoxResult::no, BoxResult::yes}) {
    ImageBuilder image = tapegrubImage();  // byte 6 high nibble 3, byte 7 'T'
    host.answerNext(answer);
    loadImageFile(answer == BoxResult::no ? "no.nes" : "yes.nes", image.bytes());
    EXPECT_EQ(imageInfo.mapperNumber, 3);
  }
}

// The junk question comes before the missing data is reported, so "yes" rewrites the file at its
// full declared size. The second load then finds nothing missing. With "no" such a file is
// refused.
TEST_F(ImageLoaderTest, CleaningTheHeaderOfAShortFileFillsTheMissingDataWithZeros) {
  ImageBuilder image = markedImage(2, 1);
  image.header[8] = 0xFF;
  Bytes bytes = image.bytes();
  // 20000 data bytes remain, all of them inside the 32768 bytes of PRG. The other 20960 bytes of
  // the 40960 must come out as zeros.
  bytes.resize(16 + 20000);
  std::string path = writeFile("short.nes", bytes);
  setImagePath(path);
  host.answerNext(BoxResult::yes);
  EXPECT_EQ(loadImage(), 3);
  Bytes written = readFileBytes(path);
  ASSERT_EQ(written.size(), 40976u);
  EXPECT_TRUE(std::equal(written.begin() + 16, written.begin() + 16 + 20000, image.prg.begin()));
  EXPECT_TRUE(
      std::all_of(written.begin() + 16 + 20000, written.end(), [](uint8_t b) { return b == 0; }));
}

// A failed rewrite still leads to the second load and to result 3. As the file is unchanged, the
// footer question returns, which is why two answers are queued.
TEST_F(ImageLoaderTest, CleaningThatCannotWriteReadsTheOldFileAndAsksAgain) {
  ImageBuilder image = markedImage(2, 1);
  image.extra.assign(128, 'F');
  std::string path = writeFile("footer.nes", image.bytes());
  setImagePath(path);
  host.answerNext(BoxResult::yes);
  host.answerNext(BoxResult::no);
  {
    // Room for the image blocks of both loads, not for the rewritten file.
    FileSizeLimit limit(34000);
    EXPECT_EQ(loadImage(), 3);
  }
  // The limit leaves no room for the copy of the file as it was: it is not rewritten.
  EXPECT_EQ(boxTexts(),
            (std::vector<std::string>{removeFooter, keepFailure(path, EFBIG), removeFooter}));
  EXPECT_EQ(readFileBytes(path), image.bytes());
  ASSERT_NE(imageInfo.footerText, nullptr);
  EXPECT_EQ(imageInfo.footerText->size(), 129u);
  // The copy that was cut off by the limit must be removed too: neither a .bak nor a temporary
  // file may remain.
  EXPECT_TRUE(leftoversOf(folder, "footer.nes").empty());
}

// ---- Save Rom ----

TEST_F(ImageLoaderTest, SaveRomKeepsTheFileAsItWasBesideIt) {
  ImageBuilder image = markedImage(1, 1);
  image.extra.assign(300, 'x');  // a footer Save Rom drops
  std::string path = writeFile("kept.nes", image.bytes());
  setImagePath(path);
  host.answerNext(BoxResult::no);
  ASSERT_EQ(loadImage(), 0);
  runCommand(40058);
  EXPECT_EQ(readFileBytes(path + ".bak"), image.bytes());
  // Read before the second save, because that save replaces the .bak holding the 300 extra bytes
  // with this 24592-byte file.
  const Bytes once = readFileBytes(path);
  EXPECT_EQ(once.size(), 16u + 16384 + 8192);
  // One copy: the next rewrite replaces it with the file as that rewrite found it.
  runCommand(40058);
  EXPECT_EQ(readFileBytes(path + ".bak"), once);
  EXPECT_EQ(leftoversOf(folder, "kept.nes"), std::vector<std::string>{"kept.nes.bak"});
}

// 0x0B sets bits 1, 2 and 8 of byte 6 and leaves out the trainer bit 4, which a save would drop
// and so break the byte-for-byte comparison.
TEST_F(ImageLoaderTest, SaveRomWritesTheImageBackByteForByte) {
  ImageBuilder image = markedImage(2, 2, 0, 0x0B);  // mirroring, battery, four-screen
  std::string path = writeFile("round.nes", image.bytes());
  setImagePath(path);
  ASSERT_EQ(loadImage(), 0);
  runCommand(40058);
  EXPECT_TRUE(host.boxes().empty());
  EXPECT_EQ(readFileBytes(path), image.bytes());

  // Edits made to the blocks (as the companion editor makes them) are written too.
  imageInfo.prgRom[0x1234] = 0x77;
  imageInfo.chrRom[0x0FFF] = 0x66;
  runCommand(40058);
  Bytes written = readFileBytes(path);
  EXPECT_EQ(written[16 + 0x1234], 0x77);
  EXPECT_EQ(written[16 + 32768 + 0x0FFF], 0x66);
}

// Runs the loading steps one by one: read the header, check it, ask the questions, place the data.
// The order matters, since checkHeader() turns size from the file size into the data size that
// placeImage() expects.
TEST_F(ImageLoaderTest, SaveRomBuildsACleanHeaderFromTheImageValues) {
  ImageBuilder image = markedImage(1, 0, 0xA7, 0x04 | 0x01);
  image.header[2] = 'Z';
  image.trainer.assign(512, 0x42);
  std::string path = writeFile("mapper.nes", image.bytes());
  setImagePath(path);
  uint8_t header[16];
  uint32_t size = readImageHeader(header);
  ASSERT_EQ(size, 16u + 512 + 16384);
  ASSERT_EQ(askHeaderQuestions(checkHeader(header, size)), 0);
  ASSERT_TRUE(placeImage(size));
  imageInfo.batteryBit = 2;  // as the Image Information window flips it
  saveImage();
  Bytes written = readFileBytes(path);
  // Byte 6 joins the low mapper nibble 7 with mirroring 1 and the battery bit 2 set above: 0x73.
  // The trainer bit 4 is left out, byte 7 holds the high nibble A, and the 'Z' of the magic has
  // become 'S'.
  Bytes expectedHeader = {'N', 'E', 'S', 0x1A, 1, 0, 0x73, 0xA0, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(written.size(), 16u + 16384);  // no trainer, no CHR
  EXPECT_EQ(Bytes(written.begin(), written.begin() + 16), expectedHeader);
  EXPECT_EQ(Bytes(written.begin() + 16, written.end()), image.prg);
}

// The footer values in memory may be cleared only once the file has really been written. After a
// failed save they must still describe the file on disk, and the next successful save clears them.
TEST_F(ImageLoaderTest, FailedSaveRomKeepsTheOldFileAndTheFooter) {
  ImageBuilder image = markedImage(2, 1);
  image.extra.assign(128, 'F');
  std::string path = writeFile("keep.nes", image.bytes());
  setImagePath(path);
  host.answerNext(BoxResult::no);
  ASSERT_EQ(loadImage(), 0);
  // The footer question of the load is already recorded, so the list is emptied to leave just the
  // box of the save.
  host.clearBoxes();
  {
    FileSizeLimit limit(34000);
    runCommand(40058);
  }
  EXPECT_EQ(boxTexts(), std::vector<std::string>{keepFailure(path, EFBIG)});
  EXPECT_EQ(readFileBytes(path), image.bytes());
  EXPECT_NE(imageInfo.footerText, nullptr);
  EXPECT_EQ(imageInfo.extraBytes, 128);
  EXPECT_TRUE(leftoversOf(folder, "keep.nes").empty());

  host.clearBoxes();
  runCommand(40058);
  EXPECT_TRUE(host.boxes().empty());
  EXPECT_EQ(readFileBytes(path).size(), 40976u);
  EXPECT_EQ(imageInfo.footerText, nullptr);
  EXPECT_FALSE(imageInfo.hasExtraData);
  EXPECT_EQ(imageInfo.extraBytes, 0);
}

// With the folder gone there is no previous file to keep, so the write itself is what fails and
// reports. The save must not create the folder anew.
TEST_F(ImageLoaderTest, SaveRomIntoAVanishedFolderReportsIt) {
  ASSERT_EQ(loadImageFile("gone/game.nes", ImageBuilder(1, 1).bytes()), 0);
  fs::remove_all(fs::path(folder) / "gone");
  runCommand(40058);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{cannotWrite});
  EXPECT_FALSE(fs::exists(fs::path(folder) / "gone"));
}

TEST_F(ImageLoaderTest, SaveRomWithoutAPlacedImageWritesNothing) {
  runCommand(40058);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"No image to save"});

  // A refused image is not overwritten with the data of the image before it.
  ASSERT_EQ(loadImageFile("good.nes", markedImage(2, 1).bytes()), 0);
  // One byte too few, 40975 instead of 40976, is enough for a refusal. The image path now names
  // this file although the image placed before it was the good one.
  Bytes refused = truncated(ImageBuilder(2, 1), 1);
  std::string refusedPath = writeFile("refused.nes", refused);
  setImagePath(refusedPath);
  EXPECT_EQ(loadImage(), 2);
  host.clearBoxes();
  runCommand(40058);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"No image to save"});
  EXPECT_EQ(readFileBytes(refusedPath), refused);
}

// Renaming a new file onto the link's own path would turn the link into a regular file. The size
// of the real file shows that the save reached it: the 300 extra bytes are gone.
TEST_F(ImageLoaderTest, SaveRomReplacesTheTargetOfALinkNotTheLink) {
  ImageBuilder image = markedImage(1, 1);
  image.extra.assign(300, 1);
  std::string real = writeFile("real.nes", image.bytes());
  std::string link = folder + "/link.nes";
  fs::create_symlink(real, link);
  setImagePath(link);
  host.answerNext(BoxResult::no);
  ASSERT_EQ(loadImage(), 0);
  runCommand(40058);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readFileBytes(real).size(), 16u + 16384 + 8192);
}

// ---- TV system from the path ----

struct RegionCase {
  const char* path;
  int from;
  int expected;
  // Whether a group in the path makes a choice at all. It can't be read from expected: "(U)" with
  // NTSC already selected changes nothing visible but still counts as a choice.
  bool decides;
};

// The last group that decides wins, and a later one that does not, such as "(1999)", leaves the
// earlier choice standing. A group without its closing bracket is ignored. Folder names count as
// well, but a group in the file name comes later and overrides them. Upper and lower case are
// treated alike.
const RegionCase regionCases[] = {
    {"Game (E).nes", tvNtsc, tvPal, true},
    {"Game (U) (E).nes", tvNtsc, tvPal, true},
    {"Game (E) (U).nes", tvPal, tvNtsc, true},
    {"Game (Beta).nes", tvNtsc, tvPal, true},
    {"Game (Japan).nes", tvPal, tvNtsc, true},
    {"Game (Japan, Europe).nes", tvPal, tvNtsc, true},
    {"Game (usa).nes", tvPal, tvNtsc, true},
    {"Game (U).nes", tvNtsc, tvNtsc, true},
    {"Game [!].nes", tvPal, tvPal, false},
    {"Game [!].nes", tvNtsc, tvNtsc, false},
    {"Game (1999).nes", tvPal, tvPal, false},
    {"Game (E) (1999).nes", tvNtsc, tvPal, true},
    {"Game (E.nes", tvNtsc, tvNtsc, false},
    {"Game ((e).nes", tvNtsc, tvPal, true},
    {"Game (x) (E", tvNtsc, tvNtsc, false},
    {"/roms (Europe)/Game.nes", tvNtsc, tvPal, true},
    {"/roms (Europe)/Game (J).nes", tvPal, tvNtsc, true},
    {"C:\\roms (E)\\Game.nes", tvNtsc, tvPal, true},
    {"", tvPal, tvPal, false},
};

class RegionFromPath : public ImageLoaderTest, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(RegionFromPath, PicksTheTvSystemOfTheLastDecidingGroup) {
  const RegionCase& c = GetParam();
  selectMode(c.from);
  // Cleared after the starting mode is selected, since that selection may itself ask for a
  // restart. A request seen below then stems from the path.
  machine.statusFlags &= static_cast<uint8_t>(~restartRequest);
  // As the loader applies it.
  if (int mode = regionFromPath(c.path); mode >= 0) selectMode(mode);
  EXPECT_EQ(tvSystem(), c.expected);
  EXPECT_EQ(host.menuChecked(40030), c.expected == tvPal);
  // A deciding group goes through the TV-system selection, which asks for a restart.
  EXPECT_EQ((machine.statusFlags & restartRequest) != 0, c.decides);
}

// No name generator here: the paths hold brackets, spaces and slashes, which gtest does not allow
// in test names, so the rows are numbered.
INSTANTIATE_TEST_SUITE_P(Paths, RegionFromPath, ::testing::ValuesIn(regionCases));

// The second load switches back, which shows that the path is looked at on every load and not just
// when leaving the default.
TEST_F(ImageLoaderTest, LoadingAnEuropeanImageSwitchesToPal) {
  ASSERT_EQ(tvSystem(), tvNtsc);
  ASSERT_EQ(loadImageFile("Game (E).nes", ImageBuilder(1, 1).bytes()), 0);
  EXPECT_EQ(tvSystem(), tvPal);
  ASSERT_EQ(loadImageFile("Game (U).nes", ImageBuilder(1, 1).bytes()), 0);
  EXPECT_EQ(tvSystem(), tvNtsc);
}

// ---- hostile files ----

// A file that cannot be read at all says why, and the image before it stays in its blocks.
TEST_F(ImageLoaderTest, UnopenableImagesSayWhy) {
  ASSERT_EQ(loadImageFile("good.nes", markedImage(1, 1).bytes()), 0);
  uint8_t* prgBefore = imageInfo.prgRom;
  writeFile("empty.nes", {});
  writeFile("locked.nes", markedImage(1, 1).bytes());
  fs::permissions(folder + "/locked.nes", fs::perms::none);
  // Two links that point at each other, so resolving either one ends in the system's loop error.
  fs::create_symlink(folder + "/loop-b.nes", folder + "/loop-a.nes");
  fs::create_symlink(folder + "/loop-a.nes", folder + "/loop-b.nes");
  // Opening a pipe for reading normally blocks until a writer appears. The loader has to recognise
  // it beforehand, or this test would hang.
  const Fifo pipe(folder + "/pipe.nes");
  ASSERT_TRUE(pipe.made());
  // The superuser can read a file without any permission bits. The locked file would then load, so
  // its case is skipped.
  const bool superuser = access((folder + "/locked.nes").c_str(), R_OK) == 0;
  const struct {
    std::string path;
    std::string problem;  // empty: the box of an empty path
  } cases[] = {
      {"", ""},
      {folder + "/missing.nes", "there is no such file"},
      {folder + "/empty.nes", "the file is empty"},
      {folder, "it is a folder, not a file"},
      {pipe.path(), "it is a pipe (FIFO), not a regular file"},
      {"/dev/null", "it is a device, not a regular file"},
      {folder + "/loop-a.nes", "too many levels of symbolic links"},
      {folder + "/locked.nes", "permission denied"},
  };
  for (const auto& c : cases) {
    if (superuser && c.path == folder + "/locked.nes") continue;
    host.clearBoxes();
    setImagePath(c.path);
    // Result 1 means that the file could not be read at all, in contrast to 2 for an image that
    // was read and refused.
    EXPECT_EQ(loadImage(), 1) << c.path;
    const std::string expected = c.path.empty()
                                     ? std::string("No image file was given")
                                     : "Could not load the image \"" + c.path + "\": " + c.problem;
    EXPECT_EQ(boxTexts(), std::vector<std::string>{expected});
    EXPECT_FALSE(machine.imageLoaded) << c.path;
    EXPECT_EQ(imageInfo.prgRom, prgBefore) << "the blocks were not touched";
  }
}

TEST_F(ImageLoaderTest, ShortAndLyingFilesAreRefusedWithTheirMessage) {
  struct Hostile {
    const char* name;
    Bytes bytes;
    const char* message;
  };
  // 128 is a power of two, so this header passes the bank check and fails on its missing data.
  // With 255 banks the bank question comes first.
  Bytes hugeCounts = {'N', 'E', 'S', 0x1A, 128, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Bytes oddCounts = {'N', 'E', 'S', 0x1A, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Bytes trainerCut = ImageBuilder(1, 0, 0, 0x04).bytes();
  // 300 of the 512 trainer bytes and no PRG. The shortage is not exactly 512 bytes, so the general
  // message appears and not the one about the trainer.
  trainerCut.resize(16 + 300);
  // Three bytes of magic are not enough, since the fourth is checked as well. Five bytes pass the
  // magic, and the absent rest of the header raises no junk question.
  for (const Hostile& h : {Hostile{"magicOnly", {'N', 'E', 'S'}, invalidHeader},
                           Hostile{"fiveBytes", {'N', 'E', 'S', 0x1A, 2}, missingData},
                           Hostile{"hugeCounts", hugeCounts, missingData},
                           Hostile{"oddCounts", oddCounts, notPowerOfTwo},
                           Hostile{"trainerCut", trainerCut, missingData},
                           Hostile{"oneByte", {0x4E}, invalidHeader}}) {
    host.clearBoxes();
    EXPECT_EQ(loadImageFile(std::string(h.name) + ".nes", h.bytes), 2) << h.name;
    EXPECT_EQ(boxTexts(), std::vector<std::string>{h.message}) << h.name;
  }
}

// The declared size of about 4 MB comes from the header alone, while the file holds 1000 data
// bytes. Cleaning must fill up the difference without reading or writing past either end.
TEST_F(ImageLoaderTest, HugeBankCountsCleanedFromAShortFileStayInsideTheBlocks) {
  Bytes bytes = {'N', 'E', 'S', 0x1A, 128, 255, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0};
  bytes.resize(16 + 1000, 0xAB);
  std::string path = writeFile("huge.nes", bytes);
  setImagePath(path);
  host.answerNext(BoxResult::yes);  // clean the junk header
  EXPECT_EQ(loadImage(), 3);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{junkInHeader});
  EXPECT_EQ(fs::file_size(path), 16u + 128 * 16384 + 255 * 8192);
  EXPECT_EQ(imageInfo.prgMask, 2047);
  EXPECT_EQ(imageInfo.chrMask, 2047);
  // Bytes 0-999 are the file's own data. The border to the filled part lies exactly between these
  // two offsets.
  EXPECT_EQ(imageInfo.prgRom[999], 0xAB);
  EXPECT_EQ(imageInfo.prgRom[1000], 0);
  EXPECT_EQ(imageInfo.chrRom[255 * 8192 - 1], 0);
}

// The file is nothing but a header. The low five bits of the code hold one finding, here the bank
// count, so after "yes" no box about missing data follows and the blocks must read as zeros.
TEST_F(ImageLoaderTest, TwoHundredFiftyFiveBanksOfAnEmptyFileLoadAsZeros) {
  Bytes bytes = {'N', 'E', 'S', 0x1A, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  host.answerNext(BoxResult::yes);
  EXPECT_EQ(loadImageFile("odd.nes", bytes), 0);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{notPowerOfTwo});
  EXPECT_EQ(imageInfo.prgMask, 2047);
  EXPECT_EQ(imageInfo.dataSize, 255u * 16384 + 255 * 8192);
  EXPECT_EQ(imageInfo.prgRom[255 * 16384 - 1], 0);
  EXPECT_EQ(imageInfo.chrRom[255 * 8192 - 1], 0);
  EXPECT_FALSE(imageInfo.hasExtraData);
}

// One PRG bank is declared and 16384 + 24576 = 40960 data bytes are there. The surplus must be
// kept whole, with its closing zero: 24577 bytes.
TEST_F(ImageLoaderTest, LyingHeaderWithMoreDataThanDeclaredKeepsTheRestAsFooter) {
  ImageBuilder image(1, 0);
  image.extra.assign(24576, 0x5A);  // the header hides half of a 40 KB file
  host.answerNext(BoxResult::no);
  ASSERT_EQ(loadImageFile("liar.nes", image.bytes()), 0);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{removeGarbage});
  EXPECT_EQ(imageInfo.extraBytes, 24576);
  ASSERT_NE(imageInfo.footerText, nullptr);
  EXPECT_EQ(imageInfo.footerText->size(), 24577u);
  EXPECT_EQ(imageInfo.footerText->back(), 0);
}

// At most 65536 bytes of the surplus are kept, plus the closing zero. extraBytes wraps to 0 for
// 1048576 bytes, so hasExtraData and footerText tell whether something is there, not this count.
TEST_F(ImageLoaderTest, HugeGarbageIsKeptOnlyInPart) {
  ImageBuilder image(1, 1);
  image.extra.assign(1 << 20, 'g');
  host.answerNext(BoxResult::no);
  ASSERT_EQ(loadImageFile("garbage.nes", image.bytes()), 0);
  ASSERT_NE(imageInfo.footerText, nullptr);
  EXPECT_EQ(imageInfo.footerText->size(), 65537u);
  EXPECT_EQ(imageInfo.footerText->back(), 0);
  EXPECT_EQ(imageInfo.extraBytes, 0) << "the low 16 bits of 1 MB";
}

// ---- failures after the previous image's blocks were released ----

void expectNothingPointsIntoReleasedBlocks() {
  for (int window = 16; window < 32; ++window) {
    EXPECT_EQ(machine.readPages[window], machine.dummyPage) << window;
    EXPECT_EQ(machine.writePages[window], machine.dummyPage) << window;
  }
  for (int page = 0; page < 16; ++page) {
    EXPECT_EQ(ppu.chrPages[page], memoryAreas.chrRam + page * 1024) << page;
    EXPECT_EQ(ppu.chrWritePages[page], memoryAreas.chrRam + page * 1024) << page;
  }
  EXPECT_FALSE(machine.imageLoaded);
  EXPECT_FALSE(machine.running);
}

TEST_F(ImageLoaderTest, FailedBlockCreationLeavesTheTablesOnSafeMemory) {
  // "02" makes the PRG block fail and "03" the CHR block, as the two messages below show.
  for (const char* failing : {"02", "03"}) {
    host.clearBoxes();
    ASSERT_EQ(loadAndBoot("good.nes", markedImage(2, 1).bytes()), 0);
    // Makes sure the tables really point into the old block first: window 31 shows the last 2 KB
    // of the 32 KB PRG. Without this the later checks could pass for no reason.
    ASSERT_EQ(offsetIn(machine.readPages[31], imageInfo.prgRom), 32768 - 2048);
    // A mapper may also show PRG ROM at $6000.
    hostMap(hostMapPrg8k, 6, 0);
    // Both are set by hand so that finding them false afterwards proves that the failed load
    // cleared them.
    machine.running = true;
    machine.imageLoaded = true;
    host.failBlock(failing);
    EXPECT_EQ(loadImageFile("next.nes", markedImage(2, 1).bytes()), 1);
    // Ends the forced failure before the next round, whose first step is a load that has to
    // succeed.
    host.failBlock("");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{std::string(failing) == "02"
                                                       ? "Error creating memory for image"
                                                       : "Error creating memory for chrrom"});
    expectNothingPointsIntoReleasedBlocks();
    // Windows 12 and 13 are $6000 and $6800, which the mapper call above had pointed at PRG ROM.
    // Reads go back to the open bus table and writes to the dummy page.
    EXPECT_EQ(machine.readPages[12], machine.openBusTable + 4 * 2048);
    EXPECT_EQ(machine.readPages[13], machine.openBusTable + 5 * 2048);
    EXPECT_EQ(machine.writePages[12], machine.dummyPage);

    // Mapper calls made afterwards show only memory that exists: no PRG ROM
    // when its block failed, the new and empty one when only CHR failed.
    hostMap(hostMapPrg32k, 8, 1);
    hostMap(hostMapChrRom8k, 0, 1);
    if (std::string(failing) == "02") {
      EXPECT_EQ(imageInfo.prgRom, nullptr);
      EXPECT_EQ(machine.readPages[16], machine.dummyPage);
    } else {
      ASSERT_NE(imageInfo.prgRom, nullptr);
      EXPECT_EQ(machine.readPages[16], imageInfo.prgRom);
    }
    // Holds in both rounds: the CHR block either failed or was not reached after the PRG failure.
    // A request for CHR ROM then falls back to CHR RAM.
    EXPECT_EQ(imageInfo.chrRom, nullptr);
    EXPECT_EQ(ppu.chrPages[0], memoryAreas.chrRam);
  }
}

// The file disappears between the header check and the placement. placeImage() has to report that
// itself, as the earlier steps had already succeeded.
TEST_F(ImageLoaderTest, PlacementOfAVanishedFileReportsIt) {
  ImageBuilder image(1, 1);
  std::string path = writeFile("vanishing.nes", image.bytes());
  setImagePath(path);
  uint8_t header[16];
  uint32_t size = readImageHeader(header);
  ASSERT_EQ(checkHeader(header, size), 0);
  fs::remove(path);
  EXPECT_FALSE(placeImage(size));
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Error loading file"});
}

// ---- the Open command ----

TEST_F(ImageLoaderTest, OpenCommandAsksForAnImageAndLoadsIt) {
  std::string path = writeFile("chosen.nes", markedImage(1, 1).bytes());
  host.answerCancel();
  // A cancelled dialog gives 1, like a file that cannot be read, but shows no box and leaves the
  // image path empty.
  EXPECT_EQ(openImageDialog(), 1);
  EXPECT_STREQ(imagePath, "");
  ASSERT_EQ(host.lastFilters.size(), 4u);
  EXPECT_EQ(host.lastFilters[0].text, "NES image");
  EXPECT_EQ(host.lastFilters[0].pattern, "*.nes");
  EXPECT_EQ(host.lastFilters[1].pattern, "*.nes;*.zip;*.7z;*.gz");
  EXPECT_EQ(host.lastFilters[2].pattern, "*.unf;*.unif");
  EXPECT_EQ(host.lastFilters[3].pattern, "*.nsf;*.nsfe");

  host.answerOpenPath(path);
  EXPECT_EQ(openImageDialog(), 0);
  EXPECT_EQ(std::string(imagePath), path);
  EXPECT_EQ(imageInfo.prgRom[1024], 1);

  // The name is too long to be taken as an image path. The path of the loaded image must stay, and
  // the single box at the end shows that the earlier steps raised none.
  host.answerOpenPath(folder + "/" + std::string(300, 'x') + ".nes");
  EXPECT_EQ(openImageDialog(), 1);
  EXPECT_EQ(std::string(imagePath), path);
  EXPECT_EQ(host.boxes().size(), 1u);
}

// The dialog shows its first filter until another is used; the one used
// last is kept in the settings (orvandine.ini), so archives stay listed.
TEST_F(ImageLoaderTest, OpenCommandShowsTheFilterUsedLast) {
  const std::string image = writeFile("chosen.nes", markedImage(1, 1).bytes());
  host.answerOpenPath(image);
  ASSERT_EQ(openImageDialog(), 0);
  EXPECT_EQ(host.lastFilterShown, 0);
  // Opening with the first filter stores nothing, so the setting stays empty until another filter
  // is used.
  EXPECT_EQ(host.setting("Open/ImageFilter"), "");

  host.answerOpenFilter(1);  // "NES image or archive"
  host.answerOpenPath(image);
  ASSERT_EQ(openImageDialog(), 0);
  // The setting counts filters from 1 while the dialog counts from 0: filter 1 is stored as "2"
  // and read back as 1.
  EXPECT_EQ(host.setting("Open/ImageFilter"), "2");
  host.answerCancel();
  openImageDialog();
  EXPECT_EQ(host.lastFilterShown, 1);
  EXPECT_EQ(host.setting("Open/ImageFilter"), "2") << "a cancelled dialog changes nothing";

  // With four filters the valid values are "1" to "4". Zero, larger numbers and text that is no
  // number must all fall back to the first filter.
  for (const char* nonsense : {"0", "9", "x", "12"}) {
    host.setSetting("Open/ImageFilter", nonsense);
    host.answerCancel();
    openImageDialog();
    EXPECT_EQ(host.lastFilterShown, 0) << nonsense;
  }
}

}  // namespace
