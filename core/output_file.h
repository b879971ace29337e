// The machine writes its files through the platform's output file.
#pragma once

#include "platform/platform.h"
