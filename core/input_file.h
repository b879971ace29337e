// The machine reads its files through the platform's input file.
#pragma once

#include "platform/platform.h"
