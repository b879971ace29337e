// Screenshots: the whole picture (256 x 240) as a PNG file in screenshots/
// beside the program, named after the image with a number that grows, so
// that no screenshot is ever written over.
#pragma once

#include <string>

void saveScreenshot();
// The next free name in `folder` for pictures of the image `name`:
// folder + name-NNN.png, numbered after the highest one already there; the
// file is made (empty) so that nobody else takes the name. "" when none can be made.
std::string claimScreenshotPath(const std::string& folder, const std::string& name);
