// For every test image, in either timing model: a state saved at a few points
// of a run, loaded into a freshly loaded machine, saves the same bytes again,
// and the run goes on with the very pictures of the run that never stopped.
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cart/image.h"
#include "cart/image_path.h"
#include "core/machine_interface.h"
#include "core/machine_state.h"
#include "core/timing_model.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

// Frames after which a state is taken, and how many frames each resumed run plays.
constexpr int points[] = {3, 11, 24};
constexpr int framesAfter = 4;

std::vector<fs::path> testImages() {
  std::vector<fs::path> images;
  for (const fs::path& folder : {fs::path(ORVANDINE_SHARED_ROMS), fs::path(ORVANDINE_TEST_ROMS)}) {
    std::error_code error;
    for (fs::recursive_directory_iterator at(folder, error), end; !error && at != end;
         at.increment(error)) {
      std::string extension = at->path().extension().string();
      std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
      if (at->is_regular_file() && extension == ".nes") images.push_back(at->path());
    }
  }
  std::sort(images.begin(), images.end());
  return images;
}

// The image's path below its folder of images, in letters, digits and '_'.
std::string testName(const fs::path& image) {
  const fs::path own(ORVANDINE_TEST_ROMS);
  const bool ours = image.string().starts_with(own.string());
  std::string name =
      (ours ? "own/" : "") + image.lexically_relative(ours ? own : fs::path(ORVANDINE_SHARED_ROMS))
                                 .replace_extension()
                                 .string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

struct RoundTrip {
  fs::path image;
  bool exact;
};

void PrintTo(const RoundTrip& trip, std::ostream* out) {
  *out << trip.image.filename().string() << (trip.exact ? " (exact)" : "");
}

class StateRoundTrip : public MachineTest, public ::testing::WithParamInterface<RoundTrip> {
 protected:
  uint32_t pictureCrc() const {
    const std::vector<uint8_t>& pixels = host.framePixels();
    return static_cast<uint32_t>(crc32(0, pixels.data(), static_cast<uInt>(pixels.size())));
  }
};

TEST_P(StateRoundTrip, SaveLoadSaveGivesTheSameBytesAndTheSameRun) {
  ASSERT_EQ(startUp(), 0);
  applyTimingModel(GetParam().exact);
  setImagePath(writeFile("image.nes", readFileBytes(GetParam().image.string())));
  if (loadImage() != loadDone || !machine.imageLoaded) GTEST_SKIP() << "the image does not load";

  std::vector<uint32_t> pictures;
  std::vector<std::vector<uint8_t>> states;
  runForFrames(points[std::size(points) - 1] + framesAfter, [&](int frame) {
    pictures.push_back(pictureCrc());
    if (std::find(std::begin(points), std::end(points), frame) != std::end(points))
      states.push_back(machineState());
  });
  ASSERT_EQ(states.size(), std::size(points));

  // Into the machine as the run left it, and into one freshly loaded.
  for (bool fresh : {false, true}) {
    for (size_t i = 0; i < states.size(); ++i) {
      SCOPED_TRACE((fresh ? "fresh machine, state after frame " : "state after frame ") +
                   std::to_string(points[i]));
      ASSERT_FALSE(states[i].empty());
      if (fresh) {
        ASSERT_EQ(loadImage(), loadDone);
      }
      ASSERT_EQ(loadMachineState(states[i]), 0);
      EXPECT_EQ(machineState(), states[i]);
      std::vector<uint32_t> resumed;
      runForFrames(framesAfter, [&](int) { resumed.push_back(pictureCrc()); });
      const auto from = pictures.begin() + points[i];
      EXPECT_EQ(resumed, std::vector<uint32_t>(from, from + framesAfter));
    }
  }
}

std::vector<RoundTrip> roundTrips() {
  std::vector<RoundTrip> trips;
  for (const fs::path& image : testImages())
    for (bool exact : {false, true}) trips.push_back({image, exact});
  return trips;
}

INSTANTIATE_TEST_SUITE_P(Images, StateRoundTrip, ::testing::ValuesIn(roundTrips()),
                         [](const auto& info) {
                           return testName(info.param.image) + (info.param.exact ? "_exact" : "");
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(StateRoundTrip);

}  // namespace
