// Where the bytes of the image to load come from: the file at imagePath as it
// is, or a copy in memory for an image inside an archive or with soft patches
// applied. The copy is what the loader reads; the files are never written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/input_file.h"

// Makes the image at imagePath ready to load: an archive's member (asking
// which when it holds several, and naming it in imagePath as ARCHIVE#member),
// then the patch beside the image (NAME.ips, .bps or .ups) and the patches
// given for it, in that order. False, with the reason shown, when there is
// nothing to load.
bool prepareImageSource();

// The prepared image's bytes, open for reading: from memory when they are
// kept there, else the file at that path.
class ImageFile {
 public:
  explicit ImageFile(const std::string& path);
  ~ImageFile();
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  explicit operator bool() const { return get() != nullptr; }
  std::FILE* get() const { return inMemory_ ? memory_ : file_.get(); }
  uint64_t size() const { return inMemory_ ? memorySize_ : file_.size(); }
  const std::string& problem() const { return inMemory_ ? memoryProblem_ : file_.problem(); }

 private:
  bool inMemory_;
  InputFile file_;
  std::FILE* memory_ = nullptr;
  uint64_t memorySize_ = 0;
  std::string memoryProblem_;
};

// The whole of the prepared image at imagePath, up to the largest image;
// false with `problem` set when it cannot be read.
bool readPreparedImage(std::vector<uint8_t>& bytes, std::string& problem);

// The image at imagePath comes from memory rather than straight from its file.
bool imageInMemory();
// The patches the image at imagePath was loaded with, as file names.
const std::vector<std::string>& appliedPatches();
// " [Game.ips]" for a patched image, for the title; "" otherwise.
std::string patchTitleNote();

// Patches for the loads of the image at imagePath, after the one beside it;
// another image forgets them.
void addImagePatch(const std::string& path);
// The same for a patch added to an image that plays: when it does not fit, the
// message says the image comes back without it (see forgetLastImagePatch).
void tryImagePatch(const std::string& path);
// Takes back the patch added last (it did not fit the image).
void forgetLastImagePatch();

// Header cleaning of an image in memory: the cleaned bytes replace the copy,
// and the next load takes them as they are.
void replaceImageBytes(std::vector<uint8_t> bytes);

void resetImageSource();
