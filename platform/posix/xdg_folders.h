// The user's base folders of the XDG conventions and the creation of folders
// below them.
#pragma once

#include <string>
#include <vector>

// $XDG_CONFIG_HOME and $XDG_DATA_HOME when they hold absolute paths, else
// ~/.config and ~/.local/share.
std::string xdgConfigHome();
std::string xdgDataHome();

// Creates the folder and its missing parents with the given mode. The folders
// it made are appended to `created` (outermost first) when that is given.
bool makeFolders(const std::string& path, unsigned mode,
                 std::vector<std::string>* created = nullptr);
