// The project file is read by the core's profile reader, as the panel's own files are.
#include "project_file.h"

#include "file_kind.h"
#include "options.h"
#include "profile/profile_files.h"

namespace joblist_tool {
namespace {

#ifdef _WIN32
// Windows takes either slash, so a path is split and tested on both; elsewhere a backslash is an
// ordinary character of a name.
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

// An absent key reads as the empty default and is returned before the join, which would otherwise
// turn it into the project folder itself. With folder "/work", "drive=drive" gives "/work/drive",
// while "drive=/srv/d" stays as it is.
std::string Entry(const std::string& file, const std::string& folder, const char* key) {
    char value[4096] = "";
    profile::ProfileString()("joblist", key, "", value, sizeof value, file.c_str());
    std::string text = value;
    if (text.empty() || IsAbsolute(text))
        return text;
    return folder + "/" + text;
}

}  // namespace

// "/a/b" gives "/a", "/a" gives "/" and "job" gives ".". A root gives itself, which is what ends
// the climb in FindProjectFile.
std::string FolderOf(const std::string& path) {
    size_t separator = path.find_last_of(kSeparators);
    if (separator == std::string::npos)
        return ".";
    // The root stays itself: "/" or "C:\".
    bool root = separator == 0 || (separator == 2 && path[1] == ':');
    return root ? path.substr(0, separator + 1) : path.substr(0, separator);
}

std::optional<ProjectFile> FindProjectFile(const std::string& folder) {
    // The climb needs an absolute start: FolderOf(".") is "." again, so a relative folder would
    // end the search before its parents were looked at.
    std::string at = AbsolutePath(folder);
    while (!at.empty()) {
        // A slash is added only where the folder does not end in one, so the root gives
        // "/joblist.ini" and not "//joblist.ini".
        std::string candidate =
            at + (at.find_last_of(kSeparators) + 1 == at.size() ? "" : "/") + kProjectFileName;
        if (KindOf(candidate) == EntryKind::kFile) {
            ProjectFile project;
            project.path = candidate;
            project.panel = Entry(candidate, at, "panel");
            project.drive = Entry(candidate, at, "drive");
            project.ncVariables = Entry(candidate, at, "nc-variables");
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
                        options.command == "check" || options.command == "merge";
    std::string folder = ".";
    if (fileArgument && !options.arguments.empty() && options.arguments[0] != "-")
        folder = FolderOf(options.arguments[0]);
    std::optional<ProjectFile> project = FindProjectFile(folder);
    if (!project)
        return;
    // Each value is filled on its own, so a given option wins while the others still come from the
    // project file. An entry the file does not name is empty and leaves the option empty.
    if (options.panel.empty())
        options.panel = project->panel;
    if (options.drive.empty())
        options.drive = project->drive;
    if (options.ncVariables.empty())
        options.ncVariables = project->ncVariables;
}

}  // namespace joblist_tool
