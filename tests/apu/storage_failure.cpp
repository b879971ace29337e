#include "tests/apu/storage_failure.h"

#include <cstddef>
#include <new>

namespace {
bool failArrays = false;
}

FailingSampleStorage::FailingSampleStorage() { failArrays = true; }
FailingSampleStorage::~FailingSampleStorage() { failArrays = false; }

// The sample buffer allocates its storage with the non-throwing array form.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (failArrays) return nullptr;
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}
