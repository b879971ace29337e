// The commands for the files players trade: soft patches and the patched
// image written under a new name.
#pragma once

// File -> "Apply Patch...": asks for a patch and adds it to the image's
// patches; true when the image is to be reloaded with it.
bool choosePatch();
// "Save Rom": an image from an archive or with patches is written under a
// name the user chooses; any other is written over its file, as always.
void saveRomCommand();
// PPU -> "Palette...": the built-in colours ("Default") or a .pal file, kept
// in orvandine.ini as Video/Palette.
void paletteCommand();
// At start-up: the palette the settings keep.
void takePaletteSetting();
// File -> "Play Movie...": an FM2 movie or a pad script, from a power-on, in
// the TV system and timing model it was made in; the keyboard has the pads
// back at its end.
void playMovieCommand();
// The main window's title for the loaded image.
void showImageTitle();
