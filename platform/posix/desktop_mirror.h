// The file association as the desktop keeps it, under the user's data folder:
// the desktop entry "applications/orvandine.desktop", which opens a file with
// the program, and the shared-mime-info package "mime/packages/orvandine.xml",
// which names the file type by its extension. The desktop's caches are then
// rebuilt with update-desktop-database and update-mime-database where those
// programs exist.
//
// Everything an addition created under the data folder (the two files, the
// folders and the caches that did not exist before) is recorded in a file
// beside the registry store, so that removing the association takes away
// exactly that and leaves what was there before.
#pragma once

#include <set>
#include <string>

#include "platform/platform.h"

class DesktopMirror {
 public:
  DesktopMirror(std::string dataHome, std::string recordPath);

  // "" when the association is in place, else what went wrong; then nothing
  // of the attempt is left.
  std::string add(const FileTypeAssociation& association);
  void remove();

  // The files' contents (tests compare them with what the desktop reads).
  static std::string desktopEntry(const FileTypeAssociation& association);
  static std::string mimePackage(const FileTypeAssociation& association);
  // The Exec line's program, quoted and escaped as desktop entries require.
  static std::string execArgument(const std::string& path);

 private:
  using Entries = std::set<std::string>;  // paths relative to the data folder

  Entries entries() const;
  bool ourFilesOrNone(std::string& problem) const;
  bool writeFiles(const FileTypeAssociation& association, std::string& problem) const;
  bool writeRecord(const Entries& created, std::string& problem) const;
  // Takes away our two files, rebuilds the caches when asked, then removes
  // what `created` names when nothing else uses it.
  void undo(const std::string& home, const Entries& created, bool rebuild) const;

  std::string dataHome_;
  std::string recordPath_;
};
