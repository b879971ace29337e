/*
 * Defines the one set of lines that board and machine share.
 */
#include "cart/board_lines.h"

BoardLines boardLines;
