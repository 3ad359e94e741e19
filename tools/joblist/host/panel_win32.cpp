// The Windows side of panel.cpp: start-up's bare profile names are looked up in the panel
// directory through the command's own imports (startup_redirect_win32.h), and paths are the
// library's own, as Windows opens them.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/com_values.h"
#include "host/panel.h"
#include "host/panel_platform.h"
#include "host/startup_redirect_win32.h"
#include "profile/profile_reader.h"
#include "support/ascii.h"

namespace joblist_tool {
namespace {

std::string Trimmed(const char16_t* text) {
    std::string name = FromWide(reinterpret_cast<const OLECHAR*>(text));
    size_t begin = 0, end = name.size();
    while (begin < end && profile::IsProfileSpace(char16_t(name[begin])))
        ++begin;
    while (end > begin && profile::IsProfileSpace(char16_t(name[end - 1])))
        --end;
    return name.substr(begin, end - begin);
}

bool SameName(const char16_t* parsed, const char* asked) {
    std::string wanted = asked;
    size_t begin = wanted.find_first_not_of(" \t");
    size_t end = wanted.find_last_not_of(" \t");
    wanted = begin == std::string::npos ? "" : wanted.substr(begin, end - begin + 1);
    return EqualsIgnoreCase(Trimmed(parsed), wanted);
}

}  // namespace

void BeginStartupReads(const std::string& panelDirectory, StartupMessageSink sink, void* context) {
    static bool warned = false;
    if (!RedirectOwnImports() && !warned) {
        warned = true;
        std::fprintf(stderr,
                     "joblist: warning: the command's start-up reads the Windows directory: its "
                     "own imports cannot be changed\n");
    }
    SetProfileFolder(panelDirectory);
    SetMessageBoxSink(sink, context);
}

void EndStartupReads() {
    SetMessageBoxSink(nullptr, nullptr);
}

// Windows finds a file whatever the case of its name.
std::string LocatePanelFile(const std::string& panelDirectory, const char* name, bool& found) {
    std::string path = panelDirectory + "/" + name;
    DWORD attributes = GetFileAttributesA(path.c_str());
    found = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return path;
}

// The system's reader keeps no line numbers; the native reader's parser, which reads the same
// format, finds the entry in the same file.
uint32_t ProfileEntryLine(const std::string& panelDirectory, const char* fileName,
                          const char* section, const char* key) {
    std::ifstream stream(panelDirectory + "\\" + fileName, std::ios::binary);
    if (!stream)
        return 0;
    std::ostringstream content;
    content << stream.rdbuf();
    std::string bytes = content.str();
    profile::ParsedProfile parsed;
    if (!parsed.Parse(bytes.data(), bytes.size()))
        return 0;
    // The first section and the first key of the name, as the reads take them.
    for (uint32_t s = 0; s < parsed.SectionCount(); ++s) {
        const profile::ParsedProfile::Section& found = parsed.SectionAt(s);
        if (found.line == 0 || !SameName(found.name, section))
            continue;
        if (key == nullptr)
            return found.line;
        for (uint32_t k = 0; k < found.keyCount; ++k) {
            const profile::ParsedProfile::Key& entry = parsed.KeyAt(found.firstKey + k);
            if (SameName(entry.name, key))
                return entry.line;
        }
        return 0;
    }
    return 0;
}

std::string NativePath(std::string windowsPath) {
    return windowsPath;
}

std::string ShownPath(const std::string& windowsPath) {
    return windowsPath;
}

std::string NativePathProblem(const std::string&) {
    return "";
}

}  // namespace joblist_tool
