// The project file is read by the core's profile reader, as the panel's own files are.
#include "host/project_file.h"

#include <vector>

#include "host/invocation.h"
#include "profile/profile_files.h"
#include "support/ascii.h"
#include "support/file_kind.h"
#include "support/suggest.h"

namespace joblist_tool {
namespace {

#ifdef _WIN32
constexpr const char* kSeparators = "\\/";
#else
constexpr const char* kSeparators = "/";
#endif

bool IsAbsolute(const std::string& path) {
    if (!path.empty() && std::string(kSeparators).find(path[0]) != std::string::npos)
        return true;
#ifdef _WIN32
    return path.size() >= 2 && path[1] == ':';
#else
    return false;
#endif
}

constexpr const char* kSection = "joblist";

std::string Entry(const std::string& file, const std::string& folder, const char* key) {
    char value[4096] = "";
    profile::ProfileString()(kSection, key, "", value, sizeof value, file.c_str());
    std::string text = value;
    if (text.empty() || IsAbsolute(text))
        return text;
    return folder + "/" + text;
}

// The names of a list the reader answers: the sections (section null) or the keys of one.
std::vector<std::string> ListedNames(const std::string& file, const char* section) {
    std::vector<char> buffer(size_t(1) << 16);
    DWORD length = profile::ProfileString()(section, nullptr, "", buffer.data(),
                                            static_cast<DWORD>(buffer.size()), file.c_str());
    std::vector<std::string> names;
    for (size_t at = 0; at < length && at < buffer.size();) {
        std::string name(&buffer[at]);
        at += name.size() + 1;
        names.push_back(std::move(name));
    }
    return names;
}

bool IsOneOf(const std::string& name, const std::vector<std::string>& names) {
    for (const std::string& known : names) {
        if (EqualsIgnoreCase(name, known))
            return true;
    }
    return false;
}

// "FILE:LINE" of a section (key null) or a key, as the reader finds it.
std::string Place(const std::string& file, const char* section, const char* key) {
    uint32_t line = profile::ProfileLine(file.c_str(), section, key);
    return line != 0 ? file + ":" + std::to_string(line) : file;
}

// What the file holds that the command does not read: a misspelt section or key would be passed
// over without a word, and the run would go on without the panel it names. A project file never
// names code to load, so a key for the library or the provider is told as such.
std::string Problem(const std::string& file) {
    const std::vector<std::string> sections = {kSection};
    for (const std::string& section : ListedNames(file, nullptr)) {
        if (IsOneOf(section, sections))
            continue;
        std::string nearest = SuggestionText(Suggestions(section, sections));
        return Place(file, section.c_str(), nullptr) + ": unknown section [" + section + "]" +
               (nearest.empty() ? ": a project file holds only [joblist]"
                                : "; did you mean [joblist]?");
    }
    const std::vector<std::string> keys = {"panel", "drive", "nc-variables"};
    const std::vector<std::pair<std::string, std::string>> code = {
        {"provider", "--provider FILE (or JOBLIST_PROVIDER)"},
        {"library", "--library FILE (or JOBLIST_LIBRARY)"}};
    for (const std::string& key : ListedNames(file, kSection)) {
        if (IsOneOf(key, keys))
            continue;
        std::string place = Place(file, kSection, key.c_str());
        for (const auto& [name, option] : code) {
            if (EqualsIgnoreCase(key, name))
                return place + ": a project file names no code to load ('" + key + "'); give " +
                       option;
        }
        std::string nearest = SuggestionText(Suggestions(key, keys));
        return place + ": unknown key '" + key + "' in [joblist]" +
               (nearest.empty() ? ": the keys are panel, drive and nc-variables"
                                : "; did you mean " + nearest + "?");
    }
    return "";
}

}  // namespace

std::string FolderOf(const std::string& path) {
    size_t separator = path.find_last_of(kSeparators);
    if (separator == std::string::npos)
        return ".";
    // The root stays itself: "/" or "C:\".
    bool root = separator == 0 || (separator == 2 && path[1] == ':');
    return root ? path.substr(0, separator + 1) : path.substr(0, separator);
}

std::optional<ProjectFile> FindProjectFile(const std::string& folder) {
    std::string at = AbsolutePath(folder);
    while (!at.empty()) {
        std::string candidate =
            at + (at.find_last_of(kSeparators) + 1 == at.size() ? "" : "/") + kProjectFileName;
        if (KindOf(candidate) == EntryKind::kFile) {
            ProjectFile project;
            project.path = candidate;
            project.panel = Entry(candidate, at, "panel");
            project.drive = Entry(candidate, at, "drive");
            project.ncVariables = Entry(candidate, at, "nc-variables");
            project.error = Problem(candidate);
            return project;
        }
        std::string parent = FolderOf(at);
        if (parent == at)
            break;
        at = parent;
    }
    return std::nullopt;
}

void ApplyProjectFile(Options& options) {
    // The language server looks for the project file of each job list it is given.
    if (options.command == "lsp")
        return;
    if (!options.panel.empty() && !options.drive.empty() && !options.ncVariables.empty())
        return;
    bool fileArgument = options.command == "run" || options.command == "scan" ||
                        options.command == "check" || options.command == "merge" ||
                        options.command == "diff";
    std::string folder = ".";
    if (fileArgument && !options.arguments.empty() && options.arguments[0] != "-")
        folder = FolderOf(options.arguments[0]);
    std::optional<ProjectFile> project = FindProjectFile(folder);
    if (!project)
        return;
    options.projectFile = project->path;
    options.projectError = project->error;
    if (options.panel.empty())
        options.panel = project->panel;
    if (options.drive.empty())
        options.drive = project->drive;
    if (options.ncVariables.empty())
        options.ncVariables = project->ncVariables;
}

}  // namespace joblist_tool
