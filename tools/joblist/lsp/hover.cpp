#include "lsp/hover.h"

#include <cstdio>
#include <vector>

#include "analysis/job_pieces.h"
#include "analysis/recorded_run.h"
#include "joblist.h"
#include "lsp/requests.h"
#include "support/code_page.h"
#include "views/line_words.h"

namespace joblist_tool {
namespace {

// Keeps the records of one line of the file.
class LineOfFile : public LineSink {
  public:
    explicit LineOfFile(size_t fileLine) : fileLine_(fileLine) {}
    void Line(const LineRecord& record) override {
        if (record.piece.fileLine == fileLine_)
            records.push_back(record);
    }
    std::vector<LineRecord> records;

  private:
    size_t fileLine_;
};

}  // namespace

// After a faulty line before it, the run goes on from the next line, as check does.
Json Hover(const Document& document, LoadedPanel& panel, const Json& params) {
    LineAt at = PositionIn(document, params);
    if (!panel.host)
        return Json();
    std::string file = DocumentFile(*panel.host);
    if (!WriteJobList(file, document.text))
        return Json();
    LineOfFile sink(at.line_number + 1);
    CoreOutcome outcome;
    std::string error;
    long long blanked = 0;
    LinePlace next;  // where the line after the blanked ones stands
    for (int runs = 0; runs < 100 && sink.records.empty(); ++runs) {
        std::string path = file;
        std::string rest = file + ".rest";
        if (blanked > 0) {
            std::FILE* stream = std::fopen(rest.c_str(), "wb");
            bool written = stream != nullptr && WriteContentAfter(file, blanked, stream);
            if (stream != nullptr && std::fclose(stream) != 0)
                written = false;
            if (!written)
                break;
            path = rest;
        }
        CoreRunRequest request;
        request.jobListPath = path;
        request.blankedLines = blanked;
        request.first = next;
        request.name = "lsp-hover";
        request.mode = panel.options.mode;
        request.directory = panel.options.defaultDirectory;
        bool ran = RunRecordedCore(*panel.host, request, sink, outcome, error);
        std::remove(rest.c_str());
        bool faultBefore = outcome.result == JOB_NOT_A_COMMAND ||
                           outcome.result == JOB_BAD_ARGUMENT || outcome.result == JOB_BAD_CHANNEL;
        if (!ran || !faultBefore || outcome.lines <= blanked)
            break;
        blanked = outcome.lines;
        next = outcome.next;
    }
    std::remove(file.c_str());
    if (!error.empty())
        return Json{
            {"contents", Json{{"kind", "plaintext"}, {"value", Utf8FromWindows1252(error)}}}};
    if (sink.records.empty())
        return Json();
    std::string text;
    for (const LineRecord& record : sink.records)
        text += LineInWords(record);
    return Json{{"contents", Json{{"kind", "markdown"}, {"value", Utf8FromWindows1252(text)}}}};
}

}  // namespace joblist_tool
