/*
 * Builds the starting point shared by the cartridge tests: a machine that has started up, images
 * whose bytes reveal their own offset, and directory listings for checking saved files. Set-up has
 * to finish before an image is loaded, and a load has to succeed before the mapper instance is
 * created and reset.
 */
#include "tests/cart/cart_fixture.h"

#include <algorithm>
#include <filesystem>

#include "app/shell.h"
#include "cart/image.h"
#include "cart/mapper_plugin.h"

void CartTest::SetUp() {
  MachineTest::SetUp();
  ASSERT_EQ(startUp(), 0);
  // Drops the boxes recorded during start-up, so a test that expects none sees just its own.
  host.clearBoxes();
}

ImageBuilder markedImage(int prgBanks, int chrBanks, int mapper, uint8_t flags6) {
  ImageBuilder image(prgBanks, chrBanks, mapper, flags6);
  // One tag covers 1 KB and repeats after 256 KB, where the shifted offset no longer fits a byte.
  for (size_t o = 0; o < image.prg.size(); ++o) image.prg[o] = static_cast<uint8_t>(o >> 10);
  for (size_t o = 0; o < image.chr.size(); ++o)
    image.chr[o] = static_cast<uint8_t>(0x80 | ((o >> 10) & 0x7F));
  return image;
}

int CartTest::loadAndBoot(const std::string& name, const std::vector<uint8_t>& bytes) {
  int result = loadImageFile(name, bytes);
  if (result != 0) return result;
  // What the hard reset does for the cartridge: a new instance, reset at power-on.
  if (!createMapperInstance(imageInfo.mapperNumber)) return -1;
  instanceEntry<MapperReset>(instanceReset)(hostTable, 1);
  return 0;
}

void CartTest::expectAllBoxesOwnedByMainWindow() const {
  for (const RecordedBox& box : host.boxes()) {
    EXPECT_EQ(box.caption, "Orvandine") << box.text;
    EXPECT_EQ(box.owner, mainWindow()) << box.text;
  }
}

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> leftoversOf(const std::string& folder, const std::string& name) {
  std::vector<std::string> leftovers;
  // The strict size test keeps the named file itself out of the result.
  for (const std::string& entry : filesIn(folder))
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0)
      leftovers.push_back(entry);
  return leftovers;
}
