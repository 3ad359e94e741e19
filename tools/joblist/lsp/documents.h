// The documents the editor has open, and the panel each is judged against: the library is loaded
// for one panel at a time, and a job list of another panel sets that one up.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/job_analysis.h"
#include "host/host.h"
#include "lsp/features.h"
#include "support/json.h"

namespace joblist_tool {

// The analysis of a version of a document, which every feature reads.
struct DocumentAnalysis {
    std::string unwritten;  // why the text could not be written for the library; empty if it was
    JobListAnalysis analysis;
};

struct Document {
    std::string path;
    std::string text;                // UTF-8, as the editor holds it
    std::vector<size_t> lineStarts;  // of the text's lines
    long long version = 0;
    bool checked = false;  // its diagnostics are those of this text
    // The analysis of this text, once made.
    std::shared_ptr<const DocumentAnalysis> analysis;

    // A new text: what was made of the one before goes.
    void SetText(std::string newText);
};

// Where the panel is, as the editor's settings say, and what is wrong in the project file that
// named it.
struct PanelPlace {
    std::string panel, drive, ncVariables;
    std::string projectError;
    bool operator==(const PanelPlace& other) const {
        return panel == other.panel && drive == other.drive && ncVariables == other.ncVariables &&
               projectError == other.projectError;
    }
};

// The editor's settings: {"panel": ..., "drive": ..., "ncVariables": ...}, also under "joblist".
PanelPlace EditorSettings(const Json& settings);

// The panel the library is loaded for. Options first: the host keeps a reference to them.
struct LoadedPanel {
    PanelPlace place;
    Options options;
    std::unique_ptr<Host> host;
    std::string setupError;  // why the host could not be set up; empty when it is
    // What the panel's documents are judged without, told on the first line of each: the NC
    // variables that could not be offered (host.h). Empty when nothing.
    std::string setupWarning;
    PanelTables tables;
};

// The panels of the documents: the editor's settings, else the command line's, else the project
// file above a job list, else the default.
class Panels {
  public:
    explicit Panels(const Options& base) : base_(base) {}

    // The editor's settings (initializationOptions, workspace/didChangeConfiguration).
    void SetEditorSettings(const PanelPlace& editor) { editor_ = editor; }
    // The loaded panel of the job list, set up when it is another than the one loaded.
    LoadedPanel& Of(const Document& document);
    // The panel's files changed: it is set up again when next asked for.
    void Reload();

  private:
    PanelPlace PlaceOf(const Document& document) const;

    const Options& base_;
    PanelPlace editor_;
    std::unique_ptr<LoadedPanel> panel_;
};

// A text of the editor (UTF-8) in the panel's code page, written to the file; false (and no
// file) when it cannot be written.
bool WriteJobList(const std::string& file, const std::string& utf8Text);

// The file of the private TempDir that a document's text is checked in.
std::string DocumentFile(const Host& host);

}  // namespace joblist_tool
