// The desktop program's settings beyond the configuration file, which has no
// room for them: the window's place, the video size, full screen, the sound
// volume and the mixer, the recent images, the timing model (the desktop adds the controllers' buttons). The platform keeps them
// ("orvandine.ini" beside the executable); a value that makes no sense is left at its default.
#pragma once

// Before the main window exists: reads the settings, takes the video size
// and the recent images.
void loadDesktopSettings();
// At the end of start-up: the window where it was, full screen when it was.
void placeMainWindow();
// While the main window still exists: what the settings should keep.
void keepDesktopSettings();
// At exit: writes them; a failure is told on stderr.
void saveDesktopSettings();
