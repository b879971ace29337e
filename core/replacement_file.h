// The machine writes the files it replaces through the platform's replacement file.
#pragma once

#include "platform/posix/replacement_file.h"
