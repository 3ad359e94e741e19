// Splitting of the name lists of the network-names file.
#include "channels/list_tokens.h"

#include <cstring>

namespace {

bool IsListSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';';
}

}  // namespace

// The cursor must start zeroed for each new list.
char* NextListToken(char* list, ListCursor* cursor) {
    // The length is measured before the list is split; a later strnlen would stop at the first
    // terminator written below.
    if (cursor->length == 0)
        cursor->length = static_cast<uint16_t>(strnlen(list, UINT16_MAX));
    uint16_t position = cursor->position;
    while (position < cursor->length && IsListSeparator(list[position]))
        ++position;
    if (position >= cursor->length) {
        cursor->position = position;
        return nullptr;
    }
    char* name = list + position;
    while (position < cursor->length && !IsListSeparator(list[position]))
        ++position;
    // In "S1, S2" the comma at 2 becomes the terminator of "S1" and position moves to 3.
    if (position < cursor->length) {
        list[position] = '\0';
        ++position;
    }
    cursor->position = position;
    return name;
}
