// Cutting a job list into the library's reads. Only the reading is repeated here; the lines are
// split and judged by the library alone.
#include "job_pieces.h"

#include <fstream>
#include <sstream>

namespace joblist_tool {

std::vector<JobPiece> CutIntoPieces(const std::string& content) {
    std::vector<JobPiece> pieces;
    size_t fileLine = 1;
    size_t column = 1;
    JobPiece current{"", fileLine, column};
    for (size_t i = 0; i < content.size(); ++i) {
        char c = content[i];
        if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
            continue;  // a CR before a LF is dropped on reading
        current.text.push_back(c);
        ++column;
        if (c != '\n' && current.text.size() < kLibraryReadLimit)
            continue;
        pieces.push_back(current);
        if (c == '\n') {
            ++fileLine;
            column = 1;
        }
        current = JobPiece{"", fileLine, column};
    }
    if (!current.text.empty())
        pieces.push_back(current);
    return pieces;
}

std::optional<std::vector<JobPiece>> ReadPieces(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream content;
    content << file.rdbuf();
    return CutIntoPieces(content.str());
}

std::string PieceLineText(const JobPiece& piece) {
    std::string text = piece.text;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::string ContentAfter(const std::vector<JobPiece>& pieces, size_t blanked) {
    std::string content(blanked, '\n');
    for (size_t i = blanked; i < pieces.size(); ++i)
        content += pieces[i].text;
    return content;
}

}  // namespace joblist_tool
