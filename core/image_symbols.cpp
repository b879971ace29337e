/*
 * Gathers the symbols for the loaded image from files beside it and from the user's own label
 * file, and writes the user's labels back when they change. A path passes through a check of its
 * extension, a size-limited read and the parser for its kind before its symbols are added to the
 * shared set. The user's labels are held apart from those of the files, and only they are saved.
 * `useUserLabelFile` has to come before `loadImageSymbols`, because the load is what sets the path
 * that saving needs.
 */
#include "core/image_symbols.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "cart/image.h"
#include "cart/image_path.h"
#include "cart/side_file_path.h"
#include "core/front_end.h"
#include "core/input_file.h"
#include "core/machine_state.h"
#include "core/output_file.h"
#include "core/symbol_files.h"
#include "core/symbols.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// Larger than any symbol file of a cartridge's program.
constexpr uint64_t mostFileBytes = 64u << 20;

// While this is false the user's label file is neither read nor written.
bool userFileUsed = false;
std::string userFile;  // the loaded image's label file, empty when none is kept

enum class FileKind { none, debugFile, bankLabels, labelList };

// The comparison is exact, so an extension in capitals such as ".DBG" gives `none`.
FileKind kindOf(const fs::path& path) {
  const std::string extension = path.extension().string();
  if (extension == ".dbg") return FileKind::debugFile;
  if (extension == ".nl") return FileKind::bankLabels;
  if (extension == ".mlb") return FileKind::labelList;
  return FileKind::none;
}

bool readText(const fs::path& path, std::string& text) {
  std::string problem;
  return readRegularFile(path.string(), mostFileBytes, text, problem);
}

// Where PRG ROM begins in the image file: after the 16-byte header, or at 16 + 512 = 528 when a
// trainer lies between them.
uint32_t prgFileOffset() { return imageInfo.trainerBit ? 16 + 512 : 16; }

SymbolSet parseFile(FileKind kind, const fs::path& path, const std::string& text) {
  switch (kind) {
    case FileKind::debugFile:
      return parseDebugFile(text, prgFileOffset());
    case FileKind::bankLabels:
      // The bank comes from the file's name, not from its text.
      return parseBankLabels(text, bankOfLabelFile(path.filename().string()));
    case FileKind::labelList:
      return parseLabelList(text);
    case FileKind::none:
      break;
  }
  return SymbolSet{};
}

// Reads one file into the symbols in use; the skipped lines are counted.
bool addFile(const fs::path& path, int& skipped, std::string& error) {
  const FileKind kind = kindOf(path);
  if (kind == FileKind::none) {
    error = "it is no symbol file (.dbg, .nl or .mlb)";
    return false;
  }
  std::string text;
  if (!readText(path, text)) {
    error = "it could not be read";
    return false;
  }
  // Nothing is added before this point, so a file of the wrong kind or one that cannot be read
  // leaves the symbols in use as they were.
  const SymbolSet set = parseFile(kind, path, text);
  skipped += set.badLines;
  addFileSymbols(set);
  // Only a debug file sets the source folder, to the folder it lies in itself.
  if (kind == FileKind::debugFile) setSourceFolder(path.parent_path().string());
  return true;
}

void noticeSkipped(int skipped) {
  if (skipped > 0) showNotice("Symbols: " + std::to_string(skipped) + " bad lines skipped");
}

// The image's own symbol files: NAME.dbg, NAME.nes.N.nl, NAME.nes.ram.nl, NAME.mlb.
std::vector<fs::path> besideImage() {
  const fs::path image = imagePath;
  fs::path stem = image;
  stem.replace_extension();
  std::vector<fs::path> paths = {fs::path(stem.string() + ".dbg")};
  // Bank numbers are written in hexadecimal: for game.nes, bank 10 gives "game.nes.a.nl". Bank and
  // RAM files keep the image's extension, while the .dbg and .mlb names replace it.
  for (int bank = 0; bank < imageInfo.prgBanks; ++bank) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%x.nl", bank);
    paths.emplace_back(image.string() + suffix);
  }
  paths.emplace_back(image.string() + ".ram.nl");
  paths.emplace_back(stem.string() + ".mlb");
  return paths;
}

void loadUserFile(int& skipped) {
  if (!userFileUsed) return;
  // The path is kept even if the read below fails, so the first label given to an image without a
  // label file can still be saved.
  userFile = sideFilePath("debug/", "mlb", false);
  std::string text;
  if (!readText(userFile, text)) return;
  SymbolSet set = parseLabelList(text);
  skipped += set.badLines;
  // The bad lines are already in the caller's total, so the stored set starts without them.
  set.badLines = 0;
  setUserSymbols(std::move(set));
}

void saveUserFile() {
  // An empty path means that no load has set one since the last `useUserLabelFile`, so there is no
  // file to write to.
  if (!userFileUsed || userFile.empty() || !machine.imageLoaded) return;
  const SymbolSet& set = userSymbols();
  // Taking away the last label removes the file instead of leaving an empty one.
  if (set.symbols.empty()) {
    std::remove(userFile.c_str());
    return;
  }
  // The folder is the path up to and including its last slash; it has to exist before the output
  // file is opened.
  platform().createDirectory(userFile.substr(0, userFile.find_last_of('/') + 1));
  const std::string text = labelListText(set);
  OutputFile out(userFile);
  if (!out.write(text.data(), text.size()) || !out.commit())
    reportError("Could not write the label file " + userFile);
}

}  // namespace

void useUserLabelFile(bool use) {
  userFileUsed = use;
  userFile.clear();
}

void loadImageSymbols() {
  forgetSymbols();
  // Forgetting the old path keeps labels from going to the previous image's file if `loadUserFile`
  // sets no new one.
  userFile.clear();
  int skipped = 0;
  std::string ignored;
  // Those that are not there are passed over.
  for (const fs::path& path : besideImage()) addFile(path, skipped, ignored);
  loadUserFile(skipped);
  noticeSkipped(skipped);
}

bool loadSymbolFile(const std::string& path, std::string& error) {
  int skipped = 0;
  // The notice reports how far the file symbols grew: from 120 to 150 reads "30 symbols".
  const size_t before = fileSymbols().symbols.size();
  if (!addFile(path, skipped, error)) return false;
  std::string notice = fs::path(path).filename().string() + ": " +
                       std::to_string(fileSymbols().symbols.size() - before) + " symbols";
  if (skipped > 0) notice += ", " + std::to_string(skipped) + " bad lines skipped";
  showNotice(notice);
  return true;
}

void setUserLabelAndSave(uint16_t address, const std::string& name, const std::string& comment) {
  // The label has to be set first, since the save writes out the whole current set.
  setUserLabel(address, name, comment);
  saveUserFile();
}
