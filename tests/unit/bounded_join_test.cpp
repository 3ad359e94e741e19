// text::JoinBounded against the "%s%s" of text::FormatBounded that it replaces: the same bytes in
// the field, the same answer about a cut, nothing written past the field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/text.h"

namespace {

// Runs each row through both functions on equally prefilled buffers and compares the return values
// and all the bytes. The rows cover exact fits, cuts in either string, empty strings and zero
// capacity.
struct JoinRow {
    const char* name;
    const char* first;
    const char* second;
    size_t capacity;
};

// Capacity includes the terminator: "param NC01" has 10 characters, so 11 fits and 10 cuts.
const JoinRow kRows[] = {
    {"both fit with room", "param ", "NC01", 16},
    {"fits exactly", "param ", "NC01", 11},
    {"one too small: the second cut", "param ", "NC01", 10},
    {"the first cut", "param ", "NC01", 4},
    {"the first fills it exactly", "param ", "NC01", 7},
    {"empty second", "chan ", "", 6},
    {"empty first", "", "job_tmp.in", 11},
    {"both empty in one byte", "", "", 1},
    {"a single byte and text", "conn ", "x", 1},
    {"no room at all", "conn ", "x", 0},
};

TEST(BoundedJoin, WritesWhatFormatBoundedWrites) {
    for (const JoinRow& row : kRows) {
        SCOPED_TRACE(row.name);
        char joined[32];
        char formatted[32];
        // The filler makes untouched bytes visible.
        memset(joined, '#', sizeof joined);
        memset(formatted, '#', sizeof formatted);
        bool joinedWhole = text::JoinBounded(joined, row.capacity, row.first, row.second);
        bool formattedWhole =
            text::FormatBounded(formatted, row.capacity, "%s%s", row.first, row.second);
        EXPECT_EQ(joinedWhole, formattedWhole);
        // Compares all 32 bytes, including those after the terminator.
        EXPECT_EQ(std::string(joined, sizeof joined), std::string(formatted, sizeof formatted));
        // Capacities stay below 32, so this index is within the buffer; at capacity 0 it checks
        // the first byte.
        EXPECT_EQ(joined[row.capacity], '#');
    }
}

}  // namespace
