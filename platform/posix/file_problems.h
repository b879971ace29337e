// What went wrong with a file, in the few words the program's messages use.
#pragma once

#include <sys/types.h>

#include <string>

// Why opening failed with `error` (an errno value).
std::string openProblem(int error);
// Why a file of `mode` is not the regular file that was wanted.
std::string kindProblem(mode_t mode);
