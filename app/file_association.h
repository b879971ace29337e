// The program as the opener of a file extension: the keys of
// HKEY_CLASSES_ROOT that name it, mirrored into the desktop's own records.
// Every box here has the caption "File Association" and no owner.
#pragma once

#include <string>

// Removes what an earlier association wrote first, then writes the keys; a
// failed step shows its message and ends the procedure, keeping the keys
// written so far.
void associate(const std::string& extension, const std::string& executable,
               const std::string& identifier, const std::string& description,
               const std::string& iconFile);
// Removes the extension's key and the identifier key it names; nothing shows
// when they do not exist.
void unassociate(const std::string& extension);

// The two buttons of the Options window: ".nes" files and this program.
void associateNesFiles();
void removeNesAssociations();
