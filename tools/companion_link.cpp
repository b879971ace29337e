// Placeholder until the companion link lands.
#include "tools/companion_link.h"
WindowHandle suiteWindow = 0;
void suiteAnnounced(uintptr_t wParam, intptr_t lParam) {
  if ((wParam & 0xFF) == 0x32) suiteWindow = static_cast<WindowHandle>(lParam);
}
void openBlockInSuite(const char*) {}
