// The name OutputFile had before it also wrote through pipes and devices;
// kept for code written against it.
#pragma once

#include "core/output_file.h"

using ReplacementFile = OutputFile;
