// joblist.ini, the project file: a job list below it finds its panel directory, program drive and
// NC variables file without options. Its [joblist] section names them relative to its own folder:
//
//     [joblist]
//     panel=panel
//     drive=drive
//     nc-variables=ncvars.ini
#pragma once

#include <optional>
#include <string>

namespace joblist_tool {

struct Options;

constexpr const char* kProjectFileName = "joblist.ini";

struct ProjectFile {
    std::string path;  // the file found
    // Each as the file names it, made relative to the file's folder; empty when not named.
    std::string panel, drive, ncVariables;
    // A section or key the file must not hold ("FILE:LINE: unknown key 'panl'; did you mean
    // 'panel'?"); empty when it holds none. A misspelt key would be passed over without a word.
    std::string error;
};

// The nearest joblist.ini in the folder or one above it.
std::optional<ProjectFile> FindProjectFile(const std::string& folder);

// The folder of a file's path ("." for a bare name).
std::string FolderOf(const std::string& path);

// The panel, drive and NC variables file that neither an option nor its environment variable
// gave, from the project file above the first job list (the current folder for a command of no
// file, or of stdin). The file used and what is wrong in it go to the options.
void ApplyProjectFile(Options& options);

}  // namespace joblist_tool
