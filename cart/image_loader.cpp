// Placeholder until image loading lands.
#include "cart/image.h"
ImageInfo imageInfo;
int loadImage() { return 1; }
// A length of 0 tells the caller there was nothing to read; the header buffer is left untouched
// here.
uint32_t readImageHeader(uint8_t*) { return 0; }
int checkHeader(const uint8_t*, uint32_t&) { return 2; }
int askHeaderQuestions(int) { return 1; }
bool placeImage(uint32_t) { return false; }
bool cleanAndReload() { return false; }
void saveImage() {}
void regionFromPath(const char*) {}
int openImageDialog() { return 1; }
