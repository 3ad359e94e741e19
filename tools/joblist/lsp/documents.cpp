/*
 * Works out which panel a document belongs to, keeps one host set up for it, and writes a
 * document's text where the library can read it. `Panels::Of` gets the place from `PlaceOf` and
 * rebuilds the loaded panel only when that place differs, so a reference it returned dies with the
 * next rebuild or `Reload`. A document's own derived state is dropped separately, by `SetText`.
 */
#include "lsp/documents.h"

#include <cstdio>
#include <optional>

#include "host/project_file.h"
#include "lsp/json_rpc.h"
#include "lsp/positions.h"
#include "support/code_page.h"

namespace joblist_tool {

PanelPlace EditorSettings(const Json& settings) {
    const Json* own = Member(settings, "joblist");
    // Both shapes are read: {"joblist": {"panel": "p"}} and {"panel": "p"} give the same place.
    const Json& values = own != nullptr && own->is_object() ? *own : settings;
    return PanelPlace{StringMember(values, "panel"), StringMember(values, "drive"),
                      StringMember(values, "ncVariables"), ""};
}

PanelPlace Panels::PlaceOf(const Document& document) const {
    // The command line's panel counts only when it was named; otherwise its value would keep the
    // project file from supplying one.
    PanelPlace place{base_.panelNamed ? base_.panel : "", base_.drive, base_.ncVariables, ""};
    if (!editor_.panel.empty())
        place.panel = editor_.panel;
    if (!editor_.drive.empty())
        place.drive = editor_.drive;
    if (!editor_.ncVariables.empty())
        place.ncVariables = editor_.ncVariables;
    // The project file fills only what is still empty: with a drive from the editor, it can add
    // the panel but not change the drive. When all three are known it is not looked for, and its
    // errors go unreported.
    bool complete = !place.panel.empty() && !place.drive.empty() && !place.ncVariables.empty();
    if (!complete && !document.path.empty()) {
        if (std::optional<ProjectFile> project = FindProjectFile(FolderOf(document.path))) {
            if (place.panel.empty())
                place.panel = project->panel;
            if (place.drive.empty())
                place.drive = project->drive;
            if (place.ncVariables.empty())
                place.ncVariables = project->ncVariables;
            place.projectError = project->error;
        }
    }
    if (place.panel.empty())
        place.panel = DefaultPanelDirectory();
    return place;
}

LoadedPanel& Panels::Of(const Document& document) {
    PanelPlace place = PlaceOf(document);
    // A panel whose set-up failed matches too, so it is not tried again until its place changes or
    // `Reload` is called.
    if (panel_ && panel_->place == place)
        return *panel_;
    panel_.reset();  // one library at a time: it is unloaded before the next loads
    auto panel = std::make_unique<LoadedPanel>();
    panel->place = place;
    panel->options = base_;
    panel->options.command = "check";
    panel->options.arguments.clear();
    panel->options.panel = place.panel;
    panel->options.drive = place.drive;
    panel->options.ncVariables = place.ncVariables;
    panel->options.projectError = place.projectError;
    // The host refers to `panel->options`, which stays at its heap address when the pointer is
    // moved into `panel_`.
    panel->host = std::make_unique<Host>(panel->options);
    if (SetUpHost(*panel->host) != kExitSuccess) {
        // The message belongs to the host, so it is copied before the host is released.
        panel->setupError = panel->host->messages.LastError();
        if (panel->setupError.empty())
            panel->setupError = "the panel " + place.panel + " cannot be set up";
        panel->host.reset();
    } else {
        panel->setupWarning = panel->host->ncVariablesNotOffered;
    }
    panel->tables.panelDirectory = place.panel;
    panel->tables.drive = place.drive;
    // The tables are filled even without a host, then with no language file name.
    std::string languageFile = panel->host ? panel->host->settings.languageFileName : "";
    panel->tables.network = ReadNetworkNames(place.panel, languageFile);
    for (const std::string& code : LanguageCodes(place.panel))
        panel->tables.languages.push_back(
            LanguageTexts{code, ReadChannelSetsIn(place.panel, "chan_" + code + ".txt")});
    panel_ = std::move(panel);
    return *panel_;
}

void Document::SetText(std::string newText) {
    text = std::move(newText);
    lineStarts = LineStarts(text);
    checked = false;
    analysis.reset();
}

void Panels::Reload() {
    panel_.reset();
    ForgetPanelReads();
}

bool WriteJobList(const std::string& file, const std::string& utf8Text) {
    std::string text = Windows1252FromUtf8(utf8Text);
    std::FILE* stream = std::fopen(file.c_str(), "wb");
    bool written =
        stream != nullptr && std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here first.
    if (stream != nullptr && std::fclose(stream) != 0)
        written = false;
    if (!written)
        std::remove(file.c_str());
    return written;
}

// The name is fixed, so each text written for a host replaces the one before.
std::string DocumentFile(const Host& host) {
    return host.privateTemp->TempDirectory() + "/lsp-document.job";
}

}  // namespace joblist_tool
