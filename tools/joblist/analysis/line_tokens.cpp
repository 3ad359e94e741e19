/*
 * Gives a line's tokens and the reading of its channel argument by asking the core for both, so
 * that the places and texts shown agree with the library's own split.
 */
#include "analysis/line_tokens.h"

#include "support/ascii.h"

namespace joblist_tool {

std::vector<LineToken> LineTokens(const std::string& pieceText) {
    JobLineTokens places;
    int16_t count = LocateJobLineTokens(pieceText.c_str(), &places);
    std::vector<LineToken> tokens;
    for (int16_t i = 0; i < count; ++i)
        tokens.push_back(
            LineToken{places.offsets[i], places.ends[i], places.split + places.offsets[i]});
    return tokens;
}

size_t TokenEnd(const std::string& pieceText, size_t offset) {
    // From the split itself: each kept warning asks, and the tokens' texts are not needed here.
    JobLineTokens places;
    int16_t count = LocateJobLineTokens(pieceText.c_str(), &places);
    for (int16_t i = 0; i < count; ++i) {
        // The end is exclusive: a token from 4 to 9 answers 9 for the offsets 4 to 8.
        if (places.offsets[i] <= offset && offset < places.ends[i])
            return places.ends[i];
    }
    return offset;
}

ChannelArgumentView LineChannelView(CommandKind kind, const std::string& argument,
                                    const ChannelTable* table, const ConnectionList* connections,
                                    bool machineSwitch) {
    // Stands in when no connections are given, since the core is handed a list and not a pointer;
    // static, so that it is made once.
    static const ConnectionList kNone{};
    char ncName[kNcNameFieldSize];
    int32_t channelNumber;
    // The library reads the argument in upper case.
    return ExplainLineChannel(kind, ToUpperAscii(argument).c_str(), table,
                              connections != nullptr ? *connections : kNone, machineSwitch, ncName,
                              &channelNumber);
}

}  // namespace joblist_tool
