// The merge under Wine against what only Windows does: a temporary file held open by another
// program without delete sharing (as a virus scanner or an editor holds it), and other names of
// the temporary file (spellings, letter case, a hard link) passed as the saved file.
// Usage: merge_hold_test JOBLIST.DLL FOLDER (a Windows path, or a posix one seen through Z:).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

using MergeFunction = short(__stdcall*)(const char*);

int gFailures = 0;

void Check(bool ok, const std::string& what) {
    printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok)
        ++gFailures;
}

bool WriteAll(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    return CloseHandle(file) && ok;
}

// The file's bytes, or "<missing>".
std::string ReadAll(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0)
        bytes.append(chunk, read);
    CloseHandle(file);
    return bytes;
}

std::string Program(size_t length) {
    std::string text;
    for (int line = 1; text.size() < length; ++line)
        text += "N" + std::to_string(line) + " G1 X" + std::to_string(line % 97) + "\r\n";
    text.resize(length);
    return text;
}

std::string WindowsFolder(const char* argument) {
    std::string folder = argument;
    if (!folder.empty() && folder[0] == '/') {
        for (char& c : folder) {
            if (c == '/')
                c = '\\';
        }
        folder = "Z:" + folder;
    }
    return folder;
}

void HeldTemporaryFile(MergeFunction merge, const std::string& folder) {
    const std::string saved = Program(700) + "M17\r\nM30\r\n";
    const std::string temporary = "N1 X1\r\nM17\r\nM30 ; new\r\n";
    const std::string merged = Program(700) + temporary;
    const std::string savedPath = folder + "\\PART1.SPF";
    const std::string temporaryPath = folder + "\\TMP.SPF";
    const std::string journalPath = folder + "\\TMP~SPF";
    if (!WriteAll(savedPath, saved) || !WriteAll(temporaryPath, temporary)) {
        Check(false, "held: the fixture files are written");
        return;
    }
    HANDLE holder =
        CreateFileA(temporaryPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    Check(holder != INVALID_HANDLE_VALUE, "held: TMP.SPF opened without FILE_SHARE_DELETE");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        std::string when = "held, attempt " + std::to_string(attempt) + ": ";
        Check(merge(savedPath.c_str()) == 0, when + "the merge returns 0");
        Check(ReadAll(savedPath) == saved, when + "the saved file is as before");
        Check(ReadAll(temporaryPath) == temporary, when + "the temporary file is kept");
        Check(ReadAll(journalPath) == "<missing>", when + "no journal is left");
    }
    CloseHandle(holder);
    Check(merge(savedPath.c_str()) == 1, "released: the merge returns 1");
    Check(ReadAll(savedPath) == merged, "released: the saved file is merged");
    Check(ReadAll(temporaryPath) == "<missing>", "released: the temporary file is deleted");
    Check(ReadAll(journalPath) == "<missing>", "released: no journal is left");
    Check(merge(savedPath.c_str()) == 0, "again: no temporary file, 0");
    Check(ReadAll(savedPath) == merged, "again: merged exactly once");
}

// The temporary file passed as the saved file under other names: 0, and nothing touched.
void SameFileUnderOtherNames(MergeFunction merge, const std::string& folder) {
    const std::string temporary = Program(600) + "M17\r\nM30\r\n";
    const std::string temporaryPath = folder + "\\TMP.SPF";
    CreateDirectoryA((folder + "\\SUB").c_str(), nullptr);
    std::string upper = folder;
    CharUpperBuffA(&upper[0], DWORD(upper.size()));
    std::string lower = folder;
    CharLowerBuffA(&lower[0], DWORD(lower.size()));
    const std::string names[] = {
        folder + "\\.\\TMP.SPF",
        folder + "\\SUB\\..\\TMP.SPF",
        folder + "\\tmp.spf",
        folder + "\\Tmp.Spf",
        upper + "\\TMP.SPF",
        lower + "\\tmp.spf",
        folder + "\\.\\SUB\\..\\tmp.SPF",
        folder + "\\LINK.SPF",
    };
    for (const std::string& name : names) {
        if (!WriteAll(temporaryPath, temporary)) {
            Check(false, name + ": the fixture is written");
            continue;
        }
        if (name == folder + "\\LINK.SPF") {
            DeleteFileA(name.c_str());
            Check(CreateHardLinkA(name.c_str(), temporaryPath.c_str(), nullptr) != FALSE,
                  "LINK.SPF made a hard link to TMP.SPF");
        }
        Check(merge(name.c_str()) == 0, name + ": 0");
        Check(ReadAll(temporaryPath) == temporary, name + ": TMP.SPF untouched");
        Check(ReadAll(folder + "\\TMP~SPF") == "<missing>", name + ": no journal");
    }
    DeleteFileA((folder + "\\LINK.SPF").c_str());
    DeleteFileA(temporaryPath.c_str());
}

// A folder where the temporary file is expected: 0 at once, the folder kept.
void TemporaryFileAFolder(MergeFunction merge, const std::string& folder) {
    const std::string saved = Program(700) + "M17\r\nM30\r\n";
    const std::string savedPath = folder + "\\PART2.SPF";
    const std::string temporaryPath = folder + "\\TMP.SPF";
    WriteAll(savedPath, saved);
    Check(CreateDirectoryA(temporaryPath.c_str(), nullptr) != FALSE, "TMP.SPF made a folder");
    Check(merge(savedPath.c_str()) == 0, "TMP.SPF a folder: 0");
    Check(ReadAll(savedPath) == saved, "TMP.SPF a folder: the saved file unchanged");
    Check((GetFileAttributesA(temporaryPath.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
              GetFileAttributesA(temporaryPath.c_str()) != INVALID_FILE_ATTRIBUTES,
          "TMP.SPF a folder: the folder kept");
    RemoveDirectoryA(temporaryPath.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: merge_hold_test JOBLIST.DLL FOLDER\n");
        return 2;
    }
    HMODULE library = LoadLibraryA(argv[1]);
    auto merge = library != nullptr ? reinterpret_cast<MergeFunction>(reinterpret_cast<void*>(
                                          GetProcAddress(library, "WpSavMergeFiles")))
                                    : nullptr;
    if (merge == nullptr) {
        fprintf(stderr, "cannot load WpSavMergeFiles from %s\n", argv[1]);
        return 2;
    }
    std::string folder = WindowsFolder(argv[2]);
    CreateDirectoryA(folder.c_str(), nullptr);
    RemoveDirectoryA((folder + "\\TMP.SPF").c_str());
    for (const char* name : {"\\TMP.SPF", "\\TMP~SPF", "\\LINK.SPF"})
        DeleteFileA((folder + name).c_str());
    HeldTemporaryFile(merge, folder);
    SameFileUnderOtherNames(merge, folder);
    TemporaryFileAFolder(merge, folder);
    printf("%d failed\n", gFailures);
    return gFailures == 0 ? 0 : 1;
}
