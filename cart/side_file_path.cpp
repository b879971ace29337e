// Placeholder until battery RAM lands.
#include "cart/side_file_path.h"
std::string sideFilePath(const char*, const char*) { return {}; }
