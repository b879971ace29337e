// The machine writes the files it replaces through the platform's ReplacementFile.
#pragma once

#include "platform/platform.h"
