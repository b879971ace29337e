/*
 * Holds the one set of memory pointers, null until blocks are created.
 */
#include "core/memory_areas.h"

MemoryAreas memoryAreas;
