// Images from archives and with soft patches: what is loaded, what is asked,
// what the files are named after, and that no original file is written.
#include "cart/image_source.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cart/image.h"
#include "cart/image_archive.h"
#include "cart/image_path.h"
#include "cart/side_file_path.h"
#include "core/machine_state.h"
#include "tests/cart/cart_fixture.h"
#include "tests/support/archive_writer.h"
#include "tests/support/patch_builders.h"

namespace {

namespace fs = std::filesystem;

// Two images told apart by their first PRG byte and their mapper.
Bytes imageMarked(uint8_t mark, int mapper = 0) {
  // A 16-byte header comes before the PRG data, so this mark lies at file offset 16. That is why
  // the patches below write at 16 to change prgRom[0].
  ImageBuilder image = markedImage(1, 1, mapper);
  image.prg[0] = mark;
  return image.bytes();
}

class ImageSourceTest : public CartTest {
 protected:
  // A failed write is only recorded, because ASSERT_TRUE cannot be used in a function that returns
  // a value. The path comes back either way.
  std::string archive(const std::string& name, ArchiveFormat format,
                      const ArchiveMembers& members) {
    const std::string path = folder + "/" + name;
    EXPECT_TRUE(writeArchive(path, format, members));
    return path;
  }
  // Sets the path and loads in one go. A test that gives patches with addImagePatch has to take
  // the two steps itself, with the patches in between.
  LoadResult open(const std::string& path) {
    setImagePath(path);
    return loadImage();
  }
};

TEST_F(ImageSourceTest, ZipWithTwoImagesAsksWhichAndNamesItsFilesAfterTheChoice) {
  const std::string zip = archive("pair.zip", ArchiveFormat::zip,
                                  {{"first.nes", imageMarked(0x11)},
                                   {"notes.txt", {'h', 'i'}},
                                   {"games/second.nes", imageMarked(0x22, 2)}});
  // The answer is queued first because the question comes up inside loadImage(). It is an index
  // into the images offered, and notes.txt is not among them, so 1 means games/second.nes.
  host.answerChoice(1);
  ASSERT_EQ(open(zip), loadDone);
  ASSERT_EQ(host.choices.size(), 1u);
  EXPECT_EQ(host.choices[0].items, (std::vector<std::string>{"first.nes", "games/second.nes"}));
  EXPECT_EQ(imageInfo.prgRom[0], 0x22);
  EXPECT_EQ(imageInfo.mapperNumber, 2);
  EXPECT_EQ(std::string(imagePath), zip + "#games/second.nes");
  // The member's folder and extension are dropped, so "games/second.nes" gives "second", and the
  // state file goes below the archive's folder.
  EXPECT_EQ(sideFilePath("states/", "ss0.orv"), folder + "/states/second.ss0.orv");
  EXPECT_EQ(imageFileName(imagePath), "second.nes");

  // Reloading names the member: nothing is asked again.
  ASSERT_EQ(loadImage(), loadDone);
  EXPECT_EQ(host.choices.size(), 1u);
  EXPECT_TRUE(host.boxes().empty()) << host.boxes().front().text;
}

TEST_F(ImageSourceTest, ArchiveAndMemberOpensThatMemberWithoutAsking) {
  const std::string zip = archive("pair.zip", ArchiveFormat::zip,
                                  {{"first.nes", imageMarked(0x11)}, {"b.nes", imageMarked(0x33)}});
  // Both members are images, so the plain archive path would bring up the question. The part after
  // '#' settles it.
  ASSERT_EQ(open(zip + "#b.nes"), loadDone);
  EXPECT_EQ(imageInfo.prgRom[0], 0x33);
  EXPECT_TRUE(host.choices.empty());

  // The failed open comes after a successful one, so this also checks that the earlier image does
  // not stay loaded.
  EXPECT_EQ(open(zip + "#missing.nes"), loadFailed);
  EXPECT_FALSE(machine.imageLoaded);
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_NE(boxTexts()[0].find("holds no member \"missing.nes\""), std::string::npos)
      << boxTexts()[0];
}

TEST_F(ImageSourceTest, CancelledChoiceLoadsNothingAndSaysNothing) {
  // No answer is queued for the two images, which the host takes as a cancelled choice. The path
  // then still names the archive alone, with no member added.
  const std::string zip = archive("pair.zip", ArchiveFormat::zip,
                                  {{"a.nes", imageMarked(1)}, {"b.nes", imageMarked(2)}});
  EXPECT_EQ(open(zip), loadFailed);
  EXPECT_FALSE(machine.imageLoaded);
  EXPECT_TRUE(host.boxes().empty());
  EXPECT_EQ(std::string(imagePath), zip);
}

TEST_F(ImageSourceTest, SevenZipAndGzipWithOneImageOpenIt) {
  const std::string sevenZip =
      archive("one.7z", ArchiveFormat::sevenZip, {{"Only (E).nes", imageMarked(0x44)}});
  ASSERT_EQ(open(sevenZip), loadDone) << (boxTexts().empty() ? "" : boxTexts()[0]);
  EXPECT_EQ(imageInfo.prgRom[0], 0x44);
  EXPECT_EQ(std::string(imagePath), sevenZip + "#Only (E).nes");
  // "one.7z" carries no region mark, so PAL has to come from the name of the member.
  EXPECT_EQ(tvSystem(), tvPal) << "the member's name says (E)";

  // The name "data" given to the writer does not count here: the member is named after the archive
  // without its ".gz", so "Game.nes.gz" holds "Game.nes".
  const std::string gzip =
      archive("Game.nes.gz", ArchiveFormat::gzip, {{"data", imageMarked(0x55)}});
  ASSERT_EQ(open(gzip), loadDone);
  EXPECT_EQ(imageInfo.prgRom[0], 0x55);
  EXPECT_EQ(std::string(imagePath), gzip + "#Game.nes");
  EXPECT_TRUE(host.choices.empty());
  EXPECT_TRUE(host.boxes().empty());
}

TEST_F(ImageSourceTest, ArchiveWithoutAnImageSaysSo) {
  const std::string zip = archive("docs.zip", ArchiveFormat::zip, {{"readme.txt", {'x'}}});
  EXPECT_EQ(open(zip), loadFailed);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"The archive \"" + zip + "\" holds no NES image"});
}

TEST_F(ImageSourceTest, BombsAreRefusedWithAMessage) {
  struct Bomb {
    const char* name;
    size_t bytes;
    const char* says;
  };
  // Each case trips one limit. The first is a single byte over the largest entry. The second, at 4
  // MB, is well below that size but nearly all zeros: 4194304 / 200 is about 20971, and the zip
  // comes out smaller than that.
  for (const Bomb& bomb : {Bomb{"big.zip", largestArchiveEntry + 1, "larger than 16 MB"},
                           Bomb{"dense.zip", 4 * 1024 * 1024, "200 times the archive's size"}}) {
    // Boxes add up over the passes, and the check below expects exactly one for each archive.
    host.clearBoxes();
    Bytes image = imageMarked(1);
    // Growing the image keeps its valid start and fills the rest with zeros, which pack extremely
    // well.
    image.resize(bomb.bytes, 0);
    const std::string zip = archive(bomb.name, ArchiveFormat::zip, {{"bomb.nes", image}});
    EXPECT_EQ(open(zip), loadFailed) << bomb.name;
    ASSERT_EQ(boxTexts().size(), 1u) << bomb.name;
    EXPECT_NE(boxTexts()[0].find(bomb.says), std::string::npos) << boxTexts()[0];
  }
}

TEST_F(ImageSourceTest, DamagedArchiveSaysItCannotBeOpened) {
  // These four bytes are the signature of a zip entry, so the file starts like an archive, but
  // what follows is no usable entry header.
  Bytes zip = {'P', 'K', 3, 4};
  zip.resize(200, 0xA5);
  const std::string path = writeFile("damaged.zip", zip);
  EXPECT_EQ(open(path), loadFailed);
  ASSERT_EQ(boxTexts().size(), 1u);
  // rfind with position 0 matches only at the start of the text, so the rest of the message is
  // free to vary.
  EXPECT_EQ(boxTexts()[0].rfind("Could not open the archive", 0), 0u) << boxTexts()[0];
}

// ---- patches ----

TEST_F(ImageSourceTest, IpsBesideTheImageIsAppliedInMemoryOnly) {
  const Bytes original = imageMarked(0x10);
  const std::string path = writeFile("Game.nes", original);
  writeFile("Game.ips", ipsPatch({{16, {0xAB, 0xCD}}}));
  ASSERT_EQ(open(path), loadDone);
  EXPECT_EQ(imageInfo.prgRom[0], 0xAB);
  EXPECT_EQ(imageInfo.prgRom[1], 0xCD);
  EXPECT_EQ(appliedPatches(), std::vector<std::string>{"Game.ips"});
  EXPECT_EQ(patchTitleNote(), " [Game.ips]");
  EXPECT_EQ(readFileBytes(path), original);
}

TEST_F(ImageSourceTest, HeaderChecksRunOnThePatchedImage) {
  // The patch cuts the CHR bank away: the header check finds the data missing.
  const std::string path = writeFile("Short.nes", imageMarked(0x10));
  // The second argument is the length to cut to: 16 + 16384 = 16400 bytes keeps the header and the
  // PRG bank and drops the 8192 bytes of CHR. The file on disk is complete, so a check of that
  // file would find nothing missing.
  writeFile("Short.ips", ipsPatch({}, 16 + 16384));
  EXPECT_EQ(open(path), loadRefused);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Missing Data"});
}

TEST_F(ImageSourceTest, GivenPatchesFollowTheOneBesideInOrder) {
  const Bytes original = imageMarked(0x10);
  const std::string path = writeFile("Game.nes", original);
  writeFile("Game.ips", ipsPatch({{16, {0x01, 0x02}}}));
  Bytes afterIps = original;
  afterIps[16] = 0x01;
  afterIps[17] = 0x02;
  Bytes target = afterIps;
  target[17] = 0x77;
  // Built from the result of the IPS patch, not from the file. A UPS patch carries a checksum of
  // its source, so it fits only if Game.ips has been applied before it.
  writeFile("second.ups", upsPatch(afterIps, target));
  setImagePath(path);
  addImagePatch(folder + "/second.ups");
  ASSERT_EQ(loadImage(), loadDone);
  // Byte 0 shows that the IPS change survived, and byte 1 that the UPS patch then turned 0x02 into
  // 0x77.
  EXPECT_EQ(imageInfo.prgRom[0], 0x01);
  EXPECT_EQ(imageInfo.prgRom[1], 0x77);
  EXPECT_EQ(appliedPatches(), (std::vector<std::string>{"Game.ips", "second.ups"}));

  // Another image forgets them.
  const std::string other = writeFile("Other.nes", original);
  ASSERT_EQ(open(other), loadDone);
  // Game.ips does not share the name of Other.nes, and second.ups was given for the earlier image,
  // so neither applies and no copy in memory is needed.
  EXPECT_TRUE(appliedPatches().empty());
  EXPECT_FALSE(imageInMemory());
}

TEST_F(ImageSourceTest, BpsForAnotherImageRefusesTheLoadSayingSo) {
  const Bytes original = imageMarked(0x10);
  const std::string path = writeFile("Game.nes", original);
  Bytes someOther = original;
  // One flipped byte is enough, since a BPS patch stores the checksum of its source. The patch is
  // otherwise well formed: it copies the whole source unchanged.
  someOther[100] ^= 0xFF;
  writeFile("Game.bps",
            bpsPatch(someOther, someOther,
                     {{BpsAction::sourceRead, static_cast<uint64_t>(someOther.size()), {}, 0}}));
  EXPECT_EQ(open(path), loadFailed);
  EXPECT_FALSE(machine.imageLoaded);
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_NE(boxTexts()[0].find("Game.bps"), std::string::npos) << boxTexts()[0];
  EXPECT_NE(boxTexts()[0].find("the patch is for another image"), std::string::npos);
}

TEST_F(ImageSourceTest, PatchBesideAnArchiveIsNamedAfterTheImageInside) {
  const std::string zip =
      archive("collection.zip", ArchiveFormat::zip, {{"Hero.nes", imageMarked(0x10)}});
  // The patch lies in the archive's folder but shares its name with the member, not with
  // "collection.zip".
  writeFile("Hero.ips", ipsPatch({{16, {0x99}}}));
  ASSERT_EQ(open(zip), loadDone);
  EXPECT_EQ(imageInfo.prgRom[0], 0x99);
  EXPECT_EQ(appliedPatches(), std::vector<std::string>{"Hero.ips"});
}

TEST_F(ImageSourceTest, CleaningAPatchedImageCleansTheCopyInMemory) {
  ImageBuilder junk = markedImage(1, 1);
  const Bytes original = junk.bytes();
  const std::string path = writeFile("Junk.nes", original);
  // The file itself has a clean header. The junk exists only once the patch is applied, so the
  // question can only be about the patched copy.
  writeFile("Junk.ips", ipsPatch({{9, {0x42}}}));  // junk in header byte 9
  host.answerNext(BoxResult::yes);
  ASSERT_EQ(open(path), loadRewritten);
  EXPECT_TRUE(machine.imageLoaded);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{
                            "Junk in the header (byte 8-F are not zeros), do you want to clean "
                            "the header?"});
  EXPECT_EQ(readFileBytes(path), original);
  EXPECT_TRUE(imageInMemory());
  EXPECT_EQ(appliedPatches(), std::vector<std::string>{"Junk.ips"});
}

TEST_F(ImageSourceTest, SaveRomOfAPatchedImageLeavesTheOriginal) {
  const Bytes original = imageMarked(0x10);
  const std::string path = writeFile("Game.nes", original);
  writeFile("Game.ips", ipsPatch({{16, {0xEE}}}));
  ASSERT_EQ(open(path), loadDone);
  // For a patched image this shows a box and leaves the file as it was. saveImageAs below is what
  // writes the patched bytes, to a new path.
  saveImage();
  EXPECT_EQ(readFileBytes(path), original);
  ASSERT_EQ(boxTexts().size(), 1u);

  const std::string copy = folder + "/Game (patched).nes";
  ASSERT_TRUE(saveImageAs(copy));
  // The whole file is compared, so the copy must differ from the original in the patched byte and
  // nowhere else.
  Bytes expected = original;
  expected[16] = 0xEE;
  EXPECT_EQ(readFileBytes(copy), expected);
}

}  // namespace
