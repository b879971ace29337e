// Older name of core/output_file.h, kept for code written against it.
#pragma once

#include "core/output_file.h"
