// merge: WpSavMergeFiles on a saved part program, with a report of what the call changed,
// observed by comparing the files before and after.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "commands.h"
#include "json.h"

namespace joblist_tool {
namespace {

std::optional<std::string> ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// The library takes a Windows path and finds the directory at its last backslash.
std::string WindowsPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path.find('\\') == std::string::npos ? ".\\" + path : path;
}

// Where the library looks for the new content: "TMP." and the extension beside the saved file.
// Only for the report; nothing when the path has no extension.
std::optional<std::string> TemporaryFileOf(const std::string& path) {
    size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return std::nullopt;
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    return folder + "TMP." + path.substr(dot + 1);
}

long long SizeOf(const std::optional<std::string>& content) {
    return content ? static_cast<long long>(content->size()) : -1;
}

std::optional<size_t> FirstDifference(const std::string& before, const std::string& after) {
    size_t common = std::min(before.size(), after.size());
    for (size_t i = 0; i < common; ++i) {
        if (before[i] != after[i])
            return i;
    }
    if (before.size() != after.size())
        return common;
    return std::nullopt;
}

std::string SizeText(const std::optional<std::string>& content) {
    return content ? std::to_string(content->size()) + " bytes" : "missing";
}

}  // namespace

int MergeCommand(Host& host) {
    if (host.options.arguments.size() != 1) {
        host.diagnostics.Error("merge takes one saved part program; see joblist merge --help");
        return kExitUsage;
    }
    const std::string& saved = host.options.arguments[0];
    std::optional<std::string> temporary = TemporaryFileOf(saved);
    std::optional<std::string> savedBefore = ReadWhole(saved);
    std::optional<std::string> temporaryBefore = temporary ? ReadWhole(*temporary) : std::nullopt;

    int result = host.library.wpSavMergeFiles(WindowsPath(saved).c_str());

    std::optional<std::string> savedAfter = ReadWhole(saved);
    bool temporaryGone = temporaryBefore && temporary && !ReadWhole(*temporary);
    std::optional<size_t> changedFrom;
    if (savedBefore && savedAfter)
        changedFrom = FirstDifference(*savedBefore, *savedAfter);

    if (host.options.json) {
        JsonObject report = JsonReport("merge");
        report.Add("savedFile", saved).AddNumber("result", result);
        report.AddNumber("sizeBefore", SizeOf(savedBefore))
            .AddNumber("sizeAfter", SizeOf(savedAfter));
        if (changedFrom)
            report.AddNumber("changedFrom", static_cast<long long>(*changedFrom));
        else
            report.AddNull("changedFrom");
        report.Add("temporaryFile", temporary.value_or(""))
            .AddNumber("temporarySize", SizeOf(temporaryBefore));
        report.AddBool("temporaryConsumed", temporaryGone);
        std::printf("%s\n", report.Text().c_str());
        return result == 1 ? kExitSuccess : kExitFault;
    }
    std::printf("saved file:     %s, %s before, %s after, %s\n", saved.c_str(),
                SizeText(savedBefore).c_str(), SizeText(savedAfter).c_str(),
                changedFrom ? ("changed from byte " + std::to_string(*changedFrom) + " on").c_str()
                            : "content unchanged");
    if (temporary) {
        std::printf(
            "temporary file: %s, %s, %s\n", temporary->c_str(), SizeText(temporaryBefore).c_str(),
            temporaryGone ? "consumed (deleted)" : (temporaryBefore ? "kept" : "not there"));
    }
    std::printf("result:         %d, %s\n", result,
                result == 1 ? "merged, or no \"M17\"" : "failure (the temporary file is kept)");
    return result == 1 ? kExitSuccess : kExitFault;
}

}  // namespace joblist_tool
