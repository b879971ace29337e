// The "Memory Search" window: finds the bytes of internal RAM and of
// $6000-$7FFF that hold a value by narrowing a set of candidates step by step
// while the game runs in between, and shows a found byte in the companion
// editor.
#pragma once

#include "platform/platform.h"

enum class SearchKind {
  findEqual,
  findLess,
  findGreater,
  sieveEqual,
  sieveLess,
  sieveGreater,
  same,
  different,
  increased,
  decreased,
};

// The window's controls.
enum MemorySearchControl : int {
  searchRamCheck = 1034,
  searchWorkRamCheck = 1035,
  searchSignedCheck = 1016,
  searchHexCheck = 1054,
  searchValueEdit = 1041,
  searchFindButton = 1039,
  searchFindLessButton = 1050,
  searchFindGreaterButton = 1051,
  searchSieveButton = 1040,
  searchSieveLessButton = 1052,
  searchSieveGreaterButton = 1053,
  searchSameButton = 1037,
  searchDifferentButton = 1038,
  searchIncreaseButton = 1044,
  searchDecreasedButton = 1043,
  searchResultList = 1036,
  searchMatchesText = 1049,
};

DialogTemplate memorySearchTemplate();
void memorySearchProc(Dialog& dialog, const DialogEvent& event);

void runMemorySearch(Dialog& dialog, SearchKind kind);
void showCandidateInSuite(Dialog& dialog);
