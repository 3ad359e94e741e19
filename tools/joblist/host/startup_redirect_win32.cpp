// Export-table entries are relative to the module's base; in a 32-bit process every address is
// reachable that way, as the loader adds them modulo 2^32.
#include "host/startup_redirect_win32.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace joblist_tool {
namespace {

using ProfileString = DWORD(WINAPI*)(LPCSTR, LPCSTR, LPCSTR, LPSTR, DWORD, LPCSTR);
using ProfileInt = UINT(WINAPI*)(LPCSTR, LPCSTR, INT, LPCSTR);
using MessageBoxFunction = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
using WindowsDirectoryFunction = UINT(WINAPI*)(LPSTR, UINT);

// The system's own functions, which the panel's forms call in turn. They must be taken before the
// export tables change: looked up afterwards, GetProcAddress would give the replacements, and
// PanelProfileString would call itself without end.
ProfileString gSystemProfileString = nullptr;
ProfileInt gSystemProfileInt = nullptr;
MessageBoxFunction gSystemMessageBox = nullptr;
WindowsDirectoryFunction gSystemWindowsDirectory = nullptr;
std::string gProfileFolder;
StartupMessageSink gSink = nullptr;
void* gSinkContext = nullptr;

bool BindSystemFunctions() {
    if (gSystemProfileString != nullptr && gSystemProfileInt != nullptr &&
        gSystemMessageBox != nullptr && gSystemWindowsDirectory != nullptr)
        return true;
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    // user32.dll need not be loaded yet, so it is loaded here and never released: RedirectedLoad
    // finds it again with GetModuleHandleA, and the saved MessageBoxA address stays valid.
    HMODULE user = LoadLibraryA("user32.dll");
    if (kernel == nullptr || user == nullptr)
        return false;
    gSystemProfileString = reinterpret_cast<ProfileString>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "GetPrivateProfileStringA")));
    gSystemProfileInt = reinterpret_cast<ProfileInt>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "GetPrivateProfileIntA")));
    gSystemMessageBox = reinterpret_cast<MessageBoxFunction>(
        reinterpret_cast<void*>(GetProcAddress(user, "MessageBoxA")));
    gSystemWindowsDirectory = reinterpret_cast<WindowsDirectoryFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "GetWindowsDirectoryA")));
    return gSystemProfileString != nullptr && gSystemProfileInt != nullptr &&
           gSystemMessageBox != nullptr && gSystemWindowsDirectory != nullptr;
}

// A bare name is what the system looks up in the Windows directory.
std::string ProfilePath(LPCSTR file) {
    // A name with a slash, backslash or colon is passed on as it is: with the folder D:\panel,
    // tav.ini becomes D:\panel\tav.ini, while .\tav.ini stays.
    if (file == nullptr || gProfileFolder.empty() || std::strpbrk(file, "\\/:") != nullptr)
        return file != nullptr ? file : "";
    return gProfileFolder + "\\" + file;
}

DWORD WINAPI PanelProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                DWORD size, LPCSTR file) {
    std::string path = ProfilePath(file);
    return gSystemProfileString(section, key, defaultValue, buffer, size,
                                file != nullptr ? path.c_str() : nullptr);
}

UINT WINAPI PanelProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file) {
    std::string path = ProfilePath(file);
    return gSystemProfileInt(section, key, defaultValue, file != nullptr ? path.c_str() : nullptr);
}

// The library reads its files itself and looks bare names up where the system would, in the
// Windows directory: it is told the panel directory instead. With the contract of
// GetWindowsDirectoryA: the length, or the size needed when the buffer is too small.
UINT WINAPI PanelWindowsDirectory(LPSTR buffer, UINT size) {
    if (gProfileFolder.empty())
        return gSystemWindowsDirectory(buffer, size);
    UINT length = static_cast<UINT>(gProfileFolder.size());
    // The size must cover the terminating null too. For D:\panel, length 8, a buffer of 8 gets
    // nothing and 9 is returned; a buffer of 9 takes all 9 bytes and 8 is returned.
    if (buffer == nullptr || size <= length)
        return length + 1;
    std::memcpy(buffer, gProfileFolder.c_str(), length + 1);
    return length;
}

// Answers IDOK at once, so start-up does not wait for a click. The window and the style flags are
// ignored, and a null caption becomes "Error", the title MessageBoxA itself gives.
int WINAPI SinkMessageBox(HWND, LPCSTR text, LPCSTR caption, UINT) {
    const char* shownCaption = caption != nullptr ? caption : "Error";
    const char* shownText = text != nullptr ? text : "";
    if (gSink != nullptr)
        gSink(shownCaption, shownText, gSinkContext);
    else
        std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
    return IDOK;
}

struct Replacement {
    const char* module;
    const char* name;
    void* function;
};

// Both ways of redirecting use this table. Its order is shared by index with gSaved and with
// "replaced" in RedirectOwnImports, and both take their size from it.
const Replacement kReplacements[] = {
    {"kernel32.dll", "GetPrivateProfileStringA", reinterpret_cast<void*>(&PanelProfileString)},
    {"kernel32.dll", "GetPrivateProfileIntA", reinterpret_cast<void*>(&PanelProfileInt)},
    {"kernel32.dll", "GetWindowsDirectoryA", reinterpret_cast<void*>(&PanelWindowsDirectory)},
    {"user32.dll", "MessageBoxA", reinterpret_cast<void*>(&SinkMessageBox)},
};

IMAGE_NT_HEADERS* Headers(HMODULE module) {
    BYTE* base = reinterpret_cast<BYTE*>(module);
    return reinterpret_cast<IMAGE_NT_HEADERS*>(base +
                                               reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
}

// Finds the name by a linear search; the same index in the ordinal table gives the position in the
// function table, which need not be in name order. The result points at the entry itself so that
// it can be overwritten, and is null when the module has no export directory or lacks the name.
DWORD* ExportSlot(HMODULE module, const char* name) {
    BYTE* base = reinterpret_cast<BYTE*>(module);
    const IMAGE_DATA_DIRECTORY& directory =
        Headers(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (directory.VirtualAddress == 0)
        return nullptr;
    auto* exports = reinterpret_cast<IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
    auto* names = reinterpret_cast<DWORD*>(base + exports->AddressOfNames);
    auto* ordinals = reinterpret_cast<WORD*>(base + exports->AddressOfNameOrdinals);
    auto* functions = reinterpret_cast<DWORD*>(base + exports->AddressOfFunctions);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        if (std::strcmp(reinterpret_cast<const char*>(base + names[i]), name) == 0)
            return &functions[ordinals[i]];
    }
    return nullptr;
}

bool WriteSlot(void* slot, const void* value, size_t size) {
    DWORD protection = 0;
    if (!VirtualProtect(slot, size, PAGE_READWRITE, &protection))
        return false;
    std::memcpy(slot, value, size);
    VirtualProtect(slot, size, protection, &protection);
    FlushInstructionCache(GetCurrentProcess(), slot, size);
    return true;
}

struct SavedExport {
    DWORD* slot = nullptr;
    DWORD value = 0;
};
// One set for the whole process, so two RedirectedLoad objects must not overlap: the second would
// save the first one's replacements as the originals. A null slot means there is nothing to
// restore.
SavedExport gSaved[sizeof kReplacements / sizeof kReplacements[0]];

}  // namespace

void SetProfileFolder(const std::string& folder) {
    char full[MAX_PATH * 4];
    DWORD length = GetFullPathNameA(folder.c_str(), sizeof full, full, nullptr);
    // 0 is failure, and a value of the buffer's size or more is the size needed; in both cases the
    // folder is kept as given.
    gProfileFolder = length > 0 && length < sizeof full ? std::string(full, length) : folder;
    while (gProfileFolder.size() > 3 &&
           (gProfileFolder.back() == '\\' || gProfileFolder.back() == '/'))
        gProfileFolder.pop_back();
}

std::string ProfileFolder() {
    return gProfileFolder;
}

void SetMessageBoxSink(StartupMessageSink sink, void* context) {
    gSink = sink;
    gSinkContext = context;
}

RedirectedLoad::RedirectedLoad() {
    // Must come before the first write to an export table, while GetProcAddress still finds the
    // system's functions.
    if (!BindSystemFunctions())
        return;
    size_t i = 0;
    for (const Replacement& replacement : kReplacements) {
        HMODULE module = GetModuleHandleA(replacement.module);
        DWORD* slot = module != nullptr ? ExportSlot(module, replacement.name) : nullptr;
        // Unsigned subtraction wraps: a function at 0x00401000 and a module at 0x76000000 give
        // 0x8A401000, and adding the base again modulo 2^32 gives 0x00401000.
        DWORD value = static_cast<DWORD>(reinterpret_cast<uintptr_t>(replacement.function) -
                                         reinterpret_cast<uintptr_t>(module));
        if (slot == nullptr)
            break;
        gSaved[i].slot = slot;
        gSaved[i].value = *slot;
        // A slot that was not written is forgotten, so the destructor restores just the ones
        // changed before it.
        if (!WriteSlot(slot, &value, sizeof value)) {
            gSaved[i].slot = nullptr;
            break;
        }
        ++i;
    }
    // Active only when every entry was replaced; after a break the earlier ones stay in force
    // until the destructor.
    active_ = i == sizeof kReplacements / sizeof kReplacements[0];
}

RedirectedLoad::~RedirectedLoad() {
    for (SavedExport& saved : gSaved) {
        if (saved.slot != nullptr)
            WriteSlot(saved.slot, &saved.value, sizeof saved.value);
        saved = SavedExport{};
    }
}

bool RedirectOwnImports() {
    static int state = 0;  // 0 not yet, 1 done, -1 failed
    if (state != 0)
        return state > 0;
    // Set first, so that each early return below leaves the failure recorded and later calls do
    // not try again.
    state = -1;
    if (!BindSystemFunctions())
        return false;
    HMODULE self = GetModuleHandleA(nullptr);
    BYTE* base = reinterpret_cast<BYTE*>(self);
    const IMAGE_DATA_DIRECTORY& directory =
        Headers(self)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return false;
    constexpr size_t kCount = sizeof kReplacements / sizeof kReplacements[0];
    bool replaced[kCount] = {};
    for (auto* descriptor =
             reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
        const char* dll = reinterpret_cast<const char*>(base + descriptor->Name);
        // Without the separate lookup table the names cannot be read: the loader has overwritten
        // FirstThunk with addresses.
        if (descriptor->OriginalFirstThunk == 0)
            continue;
        auto* lookup = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk);
        auto* bound = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
        // The two tables run in step: lookup still holds the names, bound the addresses that calls
        // go through, and only bound is written.
        for (; lookup->u1.AddressOfData != 0; ++lookup, ++bound) {
            if (IMAGE_SNAP_BY_ORDINAL(lookup->u1.Ordinal))
                continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + lookup->u1.AddressOfData);
            for (size_t r = 0; r < kCount; ++r) {
                const Replacement& replacement = kReplacements[r];
                // DLL names are compared without regard to case, as an import table may say
                // KERNEL32.dll; function names must match exactly.
                if (lstrcmpiA(dll, replacement.module) != 0 ||
                    std::strcmp(reinterpret_cast<const char*>(byName->Name), replacement.name) != 0)
                    continue;
                if (WriteSlot(&bound->u1.Function, &replacement.function,
                              sizeof bound->u1.Function))
                    replaced[r] = true;
            }
        }
    }
    // Each one must be replaced: a copy of start-up that read the Windows directory's files or
    // showed its message would report another panel than the one named.
    state = 1;
    // One miss makes the result -1 and no later entry changes it back. A function the command does
    // not import counts as a miss.
    for (bool done : replaced)
        state = done ? state : -1;
    return state > 0;
}

// Asked of the system's function: the command's own import of it may be the panel's form.
std::string WindowsDirectory() {
    char folder[MAX_PATH];
    UINT length = BindSystemFunctions() ? gSystemWindowsDirectory(folder, sizeof folder)
                                        : GetWindowsDirectoryA(folder, sizeof folder);
    // 0 is failure, and a length not below the buffer's size means the path did not fit; both fall
    // back to the usual folder.
    return length > 0 && length < sizeof folder ? std::string(folder, length) : "C:\\Windows";
}

}  // namespace joblist_tool
