/*
 * Prepares the bytes that a load reads and serves them through ImageFile. prepareImageSource
 * resolves an archive, converts UNIF, then applies patches, with each step working on `prepared`;
 * an image that needs none of this has no copy and is read from disk. `given` holds the user's
 * patches apart from that, so they survive from one load to the next. Both are tied to an image by
 * comparing paths, so a changed imagePath makes them stop applying without an explicit reset.
 */
#include "cart/image_source.h"

#include <algorithm>
#include <optional>

#include "cart/image_archive.h"
#include "cart/image_path.h"
#include "cart/soft_patch.h"
#include "cart/unif.h"
#include "core/front_end.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct PreparedImage {
  std::string path;            // the imagePath it was made for
  std::optional<Bytes> bytes;  // nothing: the file as it is
  std::vector<std::string> patches;
  bool keepForNextLoad = false;  // cleaned in memory: the next load takes it as it is
};

struct GivenPatches {
  std::string image;
  std::vector<std::string> files;
  bool lastOnTrial = false;  // added to an image that plays: taken back when it does not fit
};

PreparedImage prepared;
GivenPatches given;

std::string fileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The whole of a file (an InputFile or an ImageFile), up to the largest image.
template <typename File>
bool readWhole(const File& file, Bytes& bytes, std::string& problem) {
  if (!file) {
    problem = file.problem();
    return false;
  }
  // Checked before the resize, so an oversized file costs no memory.
  if (file.size() > largestPatchedImage) {
    problem = "it is larger than 16 MB";
    return false;
  }
  bytes.resize(static_cast<size_t>(file.size()));
  // An empty file succeeds with no bytes; fread is skipped because data() may then be null.
  if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    problem = "it could not be read to its end";
    return false;
  }
  return true;
}

bool readWholeFile(const std::string& path, Bytes& bytes, std::string& problem) {
  return readWhole(InputFile(path), bytes, problem);
}

// The member of the archive to load: the one image, or the user's choice.
std::optional<std::string> chooseMember(const std::string& archive) {
  std::vector<std::string> members;
  std::string error;
  if (!listArchiveImages(ArchiveSource::file(archive), members, error)) {
    reportError("Could not open the archive \"" + archive + "\": " + error);
    return std::nullopt;
  }
  if (members.empty()) {
    reportError("The archive \"" + archive + "\" holds no NES image");
    return std::nullopt;
  }
  if (members.size() == 1) return members.front();
  const int chosen = chooseItem("The archive \"" + fileNameOf(archive) +
                                    "\" holds several images. Which one do you want to open?",
                                members);
  // An index outside the list, such as a negative one, counts as no choice and ends the load
  // without a message.
  if (chosen < 0 || chosen >= static_cast<int>(members.size())) return std::nullopt;
  return members[chosen];
}

// imagePath names an archive's member from here on.
bool openFromArchive(const ArchiveReference& reference) {
  const std::string path = reference.archive + "#" + reference.member;
  // setImagePath would cut a longer path, and prepared.path would then no longer equal imagePath.
  // With 260 bytes of room, 259 characters is the longest that fits.
  if (path.size() >= static_cast<size_t>(imagePathSize)) {
    reportError("The image path is too long: " + path);
    return false;
  }
  Bytes bytes;
  std::string error;
  if (!readArchiveMember(ArchiveSource::file(reference.archive), reference.member, bytes, error)) {
    reportError("Could not open \"" + reference.member + "\" in the archive \"" +
                reference.archive + "\": " + error);
    return false;
  }
  // The shared state changes only once the member has been unpacked.
  setImagePath(path);
  prepared.path = path;
  prepared.bytes = std::move(bytes);
  return true;
}

// The patch beside the image, when there is one, then those given for it.
std::vector<std::string> patchesFor(const std::string& image) {
  std::vector<std::string> files;
  // Only the first match counts: with both Game.ips and Game.bps present, the .ips is used.
  for (const char* extension : {"ips", "bps", "ups"}) {
    const std::string beside = besideImage(image, extension);
    if (InputFile(beside)) {
      files.push_back(beside);
      break;
    }
  }
  if (given.image == image) files.insert(files.end(), given.files.begin(), given.files.end());
  return files;
}

bool applyPatchFile(const std::string& patchPath, Bytes& image, const char* outcome) {
  Bytes patch;
  std::string problem;
  // `problem` comes from whichever step failed. The name is recorded only after success, so
  // prepared.patches lists what was really applied, in order.
  if (!readWholeFile(patchPath, patch, problem) || !applyPatch(patch, image, problem)) {
    reportError("Could not apply the patch \"" + patchPath + "\": " + problem + ". " + outcome);
    return false;
  }
  prepared.patches.push_back(fileNameOf(patchPath));
  return true;
}

// A UNIF image is loaded as the NES 2.0 image of its board.
bool convertUnif() {
  Bytes start(4, 0);
  if (prepared.bytes) {
    if (!isUnifImage(*prepared.bytes)) return true;
  } else {
    // Four bytes settle whether this is UNIF, so an ordinary image is not read whole and keeps no
    // copy. A file that cannot be opened or is shorter passes as not UNIF, without a message here.
    InputFile file(imagePath);
    if (!file || std::fread(start.data(), 1, start.size(), file.get()) != start.size() ||
        !isUnifImage(start))
      return true;
    Bytes bytes;
    std::string problem;
    if (!readWholeFile(imagePath, bytes, problem)) {
      reportError("Could not read the UNIF image \"" + std::string(imagePath) + "\": " + problem);
      return false;
    }
    prepared.bytes = std::move(bytes);
  }
  Bytes nes;
  std::string problem;
  if (!unifToNes2(*prepared.bytes, nes, problem)) {
    reportError("Could not load the UNIF image \"" + std::string(imagePath) + "\": " + problem);
    return false;
  }
  prepared.bytes = std::move(nes);
  return true;
}

bool applyPatches() {
  const std::vector<std::string> files = patchesFor(imagePath);
  if (files.empty()) return true;
  // Patching needs a copy to change; an archive member or a converted UNIF image already has one.
  if (!prepared.bytes) {
    Bytes bytes;
    std::string problem;
    if (!readWholeFile(imagePath, bytes, problem)) {
      reportError("Could not read the image \"" + std::string(imagePath) +
                  "\" to patch it: " + problem);
      return false;
    }
    prepared.bytes = std::move(bytes);
  }
  const bool lastOnTrial = given.lastOnTrial && given.image == imagePath;
  for (size_t i = 0; i < files.size(); ++i) {
    // The trial patch is last in the list. With one patch beside the image and two given, only a
    // failure at index 2 promises a reload without it; an earlier failure says that the image is
    // not loaded.
    const bool takenBack = lastOnTrial && i + 1 == files.size();
    if (!applyPatchFile(
            files[i], *prepared.bytes,
            takenBack ? "The image is loaded again without it." : "The image is not loaded."))
      return false;
  }
  return true;
}

}  // namespace

bool prepareImageSource() {
  // Bytes left by replaceImageBytes are taken once, without patching them again, and the list of
  // applied patches stays. Clearing the flag makes the following load start from the files.
  if (prepared.keepForNextLoad && prepared.path == imagePath) {
    prepared.keepForNextLoad = false;
    return true;
  }
  prepared = PreparedImage{};
  prepared.path = imagePath;
  if (!imagePath[0]) return true;
  // A copy, because openFromArchive rewrites imagePath and the old value is still needed to
  // recognise patches given for the archive.
  const std::string requested = imagePath;
  bool ready = true;
  if (auto reference = archiveReferenceOf(imagePath)) {
    ready = openFromArchive(*reference);
  } else if (isArchiveFile(imagePath)) {
    const std::string archive = imagePath;
    auto member = chooseMember(archive);
    ready = member && openFromArchive(ArchiveReference{archive, *member});
  }
  // Patches given for the archive are the patches of the image it opened.
  if (given.image == requested) given.image = imagePath;
  // Conversion comes first, so patches act on the NES 2.0 bytes rather than on the UNIF file.
  if (ready) ready = convertUnif();
  if (ready) ready = applyPatches();
  // A failure may come after some patches were applied; dropping everything keeps a half-patched
  // copy from being served.
  if (!ready) prepared = PreparedImage{};
  given.lastOnTrial = false;
  return ready;
}

// inMemory_ is initialised first and decides whether file_ gets a path at all. The memory stream
// reads straight from prepared.bytes, so those bytes must not be replaced or reset while an
// ImageFile is open on them.
ImageFile::ImageFile(const std::string& path)
    : inMemory_(prepared.bytes && prepared.path == path), file_(inMemory_ ? std::string() : path) {
  if (!inMemory_) return;
  Bytes& bytes = *prepared.bytes;
  memorySize_ = bytes.size();
  if (!bytes.empty()) memory_ = fmemopen(bytes.data(), bytes.size(), "rb");
  if (!memory_) memoryProblem_ = bytes.empty() ? "the image is empty" : "it could not be read";
}

ImageFile::~ImageFile() {
  if (memory_) std::fclose(memory_);
}

bool readPreparedImage(std::vector<uint8_t>& bytes, std::string& problem) {
  return readWhole(ImageFile(imagePath), bytes, problem);
}

bool imageInMemory() { return prepared.bytes && prepared.path == imagePath; }

const std::vector<std::string>& appliedPatches() {
  // Static, because the function returns a reference and needs an empty list that outlives the
  // call.
  static const std::vector<std::string> none;
  return prepared.path == imagePath ? prepared.patches : none;
}

std::string patchTitleNote() {
  std::string note;
  // Two patches give " [a.ips, b.bps]".
  for (const std::string& patch : appliedPatches()) note += (note.empty() ? "" : ", ") + patch;
  return note.empty() ? note : " [" + note + "]";
}

void addImagePatch(const std::string& path) {
  // The list belongs to one image; the first patch for another image starts a new one.
  if (given.image != imagePath) given = GivenPatches{imagePath, {}};
  given.files.push_back(path);
  given.lastOnTrial = false;
}

void tryImagePatch(const std::string& path) {
  addImagePatch(path);
  // Set after addImagePatch, which clears the mark.
  given.lastOnTrial = true;
}

void forgetLastImagePatch() {
  if (given.image == imagePath && !given.files.empty()) given.files.pop_back();
}

void replaceImageBytes(std::vector<uint8_t> bytes) {
  prepared.path = imagePath;
  prepared.bytes = std::move(bytes);
  // Without this flag, the next prepareImageSource would discard these bytes and build the image
  // from its files again.
  prepared.keepForNextLoad = true;
}

void resetImageSource() {
  prepared = PreparedImage{};
  given = GivenPatches{};
}
