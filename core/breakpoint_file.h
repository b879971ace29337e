// Each image's breakpoints, kept in "debug/NAME.bp" beside the executable
// (NAME: the image's file name without its extension). The file is text, one
// breakpoint a line as breakpointText writes it; lines starting with '#' and
// empty lines are left out:
//
//   # Orvandine breakpoints: KIND [ADDRESS[-ADDRESS] [bank N]] [off] [if CONDITION]
//   exec C5F5
//   write 0000-00FF if value > $40
//   read 8000-9FFF bank 3 off
//   nmi
//
// Only the desktop program keeps these files; the runner and the tests start
// with no breakpoints unless they set some.
#pragma once

void useBreakpointFiles(bool use);
// At every image load: the loaded image's breakpoints from its file, none
// when it has no file. A damaged file is reported, its breakpoints are not
// used, and it stays as it is until another image is loaded.
void loadImageBreakpoints();
// After every change of the list: into the image's file, written beside it
// and put in place when complete; an empty list removes the file.
void saveImageBreakpoints();
