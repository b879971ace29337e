// "About Orvandine" of the Help menu: the program, its version, the boards of
// the mapper plug-in and the companion editor, in a box owned by the main window.
#pragma once

#include <string>

std::string aboutText();
void showAbout();
