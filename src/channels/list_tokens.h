// The name lists of the network-names file ("S1, S2; S3").
#pragma once

#include <cstdint>

// Cursor of NextListToken: the list's length (measured at the first call) and the next position.
struct ListCursor {
    uint16_t length;
    uint16_t position;
};

// Next name of a list separated by blanks, tabs, commas and semicolons; splits the list in place.
// Null when no name is left.
char* NextListToken(char* list, ListCursor* cursor);
