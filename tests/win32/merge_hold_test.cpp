// The merge under Wine against what only Windows does: a temporary file held open by another
// program without delete sharing (as a virus scanner or an editor holds it) or for writing, other
// names of the temporary file (spellings, letter case, a hard link) passed as the saved file, the
// program saved again by replacing it while it is merged; and what the DLL must not trust:
// crafted journals, a program saved again after a killed merge, a journal another process holds,
// merges in several processes at once.
// Usage: merge_hold_test JOBLIST.DLL FOLDER (a Windows path, or a posix one seen through Z:);
// merge_hold_test --merge-once JOBLIST.DLL PATH merges once, its exit status the result;
// --other-users-prepare and then --other-users-check JOBLIST.DLL FOLDER, with files given to
// another user in between (merge_other_users_wine.sh).
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../common/merge_journal.h"

namespace {

using merge_journal::Merged;

using MergeFunction = short(__stdcall*)(const char*);

int gFailures = 0;

// A failed check is printed and counted but does not stop the run, so later checks still execute;
// main turns the count into the exit status.
void Check(bool ok, const std::string& what) {
    printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok)
        ++gFailures;
}

bool WriteAll(const std::string& path, const std::string& bytes) {
    // Share mode 0 makes this fail while another handle to the file is open. CREATE_ALWAYS empties
    // an existing file instead of replacing it, which the tests use to save a program again in
    // place.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    // CloseHandle comes first so that the handle is closed after a failed write too; with ok in
    // front, && would skip it.
    return CloseHandle(file) && ok;
}

// The file's bytes, or "<missing>".
std::string ReadAll(const std::string& path) {
    // FILE_SHARE_WRITE is needed to read TMP.SPF while HeldForWritingOrLocked has it open for
    // writing. Any failed open gives "<missing>", so a file locked by someone else looks the same
    // as one that is not there.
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

// Program text as a Windows editor writes it.
std::string Program(size_t length) {
    return merge_journal::Program(length, 'X', "\r\n");
}

// Converts just the paths that start with a slash: /tmp/x becomes Z:\tmp\x. Anything else, the
// empty string included, comes back unchanged.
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
    // Written out by hand here: the saved text from its M17 on, 10 bytes, gives way to the 23
    // bytes of the temporary file, whose own M17 and M30 end the result.
    const std::string merged = Program(700) + temporary;
    const std::string savedPath = folder + "\\PART1.SPF";
    const std::string temporaryPath = folder + "\\TMP.SPF";
    const std::string journalPath = folder + "\\TMP~SPF";
    if (!WriteAll(savedPath, saved) || !WriteAll(temporaryPath, temporary)) {
        Check(false, "held: the fixture files are written");
        return;
    }
    // The missing FILE_SHARE_DELETE is the point: others may still read and write TMP.SPF, but it
    // cannot be deleted until this handle is closed. A merge that went ahead would leave its
    // temporary file behind to be merged again.
    HANDLE holder =
        CreateFileA(temporaryPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    Check(holder != INVALID_HANDLE_VALUE, "held: TMP.SPF opened without FILE_SHARE_DELETE");
    // The second attempt starts from whatever the first one left, so a refusal that changed a file
    // or kept a journal would show up here as well.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        std::string when = "held, attempt " + std::to_string(attempt) + ": ";
        Check(merge(savedPath.c_str()) == 0, when + "the merge returns 0");
        Check(ReadAll(savedPath) == saved, when + "the saved file is as before");
        Check(ReadAll(temporaryPath) == temporary, when + "the temporary file is kept");
        Check(ReadAll(journalPath) == "<missing>", when + "no journal is left");
    }
    CloseHandle(holder);
    // The fixture is not written again: the files as the two refused attempts left them must be
    // enough for a complete merge.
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
    // These two change the letter case of the folder part as well as the file name, so comparing
    // path text exactly would take them for different files.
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
        // Written anew for each name, so that damage done through one name does not carry over
        // into the checks of the next.
        if (!WriteAll(temporaryPath, temporary)) {
            Check(false, name + ": the fixture is written");
            continue;
        }
        // A hard link is a second directory entry for the same file, so no rewriting of the path
        // can show that the two are one; the file's identity can. An old link is deleted first
        // because CreateHardLinkA fails when the name exists.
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
    // The name has to be free, since CreateDirectoryA fails on an existing file;
    // SameFileUnderOtherNames, run just before, ends by deleting TMP.SPF.
    Check(CreateDirectoryA(temporaryPath.c_str(), nullptr) != FALSE, "TMP.SPF made a folder");
    Check(merge(savedPath.c_str()) == 0, "TMP.SPF a folder: 0");
    Check(ReadAll(savedPath) == saved, "TMP.SPF a folder: the saved file unchanged");
    // Both tests are needed: INVALID_FILE_ATTRIBUTES has all bits set, so for a folder that is
    // gone the directory bit alone would look set.
    Check((GetFileAttributesA(temporaryPath.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
              GetFileAttributesA(temporaryPath.c_str()) != INVALID_FILE_ATTRIBUTES,
          "TMP.SPF a folder: the folder kept");
    // Has to happen here, because RemoveFixture uses DeleteFileA, which does not remove a folder,
    // and the later tests need TMP.SPF as a file.
    RemoveDirectoryA(temporaryPath.c_str());
}

struct FileIdentity {
    merge_journal::Identity identity;
    uint64_t modified = 0;
};

FileIdentity IdentityOf(const std::string& path) {
    FileIdentity result;
    // Access 0 asks for the file's details without its data, and full sharing keeps this open from
    // getting in the way of other handles.
    HANDLE file =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION details;
    if (file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &details)) {
        result.identity.volume = details.dwVolumeSerialNumber;
        // Joins the two 32-bit halves; high 1 and low 2 give 4294967298. The cast comes before the
        // shift because shifting a 32-bit value by 32 is undefined.
        result.identity.index = (uint64_t(details.nFileIndexHigh) << 32) | details.nFileIndexLow;
        result.modified = (uint64_t(details.ftLastWriteTime.dwHighDateTime) << 32) |
                          details.ftLastWriteTime.dwLowDateTime;
    }
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return result;
}

// The journal a merge of TMP.SPF into PART1.SPF writes before it touches the saved file.
merge_journal::Fields RealJournal(const std::string& folder, const std::string& saved,
                                  const std::string& temporary) {
    // PART1.SPF and TMP.SPF must already be on disk with these contents: identities and the
    // modification time are read from the files, and writing TMP.SPF again afterwards would leave
    // the journal with an outdated time.
    merge_journal::Fields fields = merge_journal::ForMerge("PART1.SPF", saved, temporary);
    fields.saved = IdentityOf(folder + "\\PART1.SPF").identity;
    FileIdentity temporaryFile = IdentityOf(folder + "\\TMP.SPF");
    fields.temporary = temporaryFile.identity;
    fields.temporaryModified = temporaryFile.modified;
    return fields;
}

// Names that do not exist are simply passed over. The set-aside journals go too, because the tests
// check whether TMP~SPF~1 appears and one left from an earlier round would give a false answer.
void RemoveFixture(const std::string& folder) {
    for (const char* name : {"\\PART1.SPF", "\\PART2.SPF", "\\TMP.SPF", "\\TMP~SPF", "\\TMP~SPF~1",
                             "\\TMP~SPF~2", "\\LINK.SPF"})
        DeleteFileA((folder + name).c_str());
}

// A journal naming a file outside the folder (with a valid checksum and the saved file's
// identity) writes nothing there: it is set aside and the merge runs as usual.
void CraftedJournalOutside(MergeFunction merge, const std::string& folder) {
    const std::string saved = Program(900) + "M17\r\nM30\r\n";
    const std::string temporary = "N1 X1\r\nM17\r\nM30 ; new\r\n";
    const std::string victim = folder + "\\..\\merge-victim.txt";
    RemoveFixture(folder);
    WriteAll(victim, "victim\r\n");
    WriteAll(folder + "\\PART1.SPF", saved);
    WriteAll(folder + "\\TMP.SPF", temporary);
    merge_journal::Fields fields = RealJournal(folder, saved, temporary);
    // Changed before Encode, so the encoded journal is consistent in itself and describes the real
    // files; the path in its name is what must get it refused.
    fields.name = "..\\merge-victim.txt";
    const std::string journal = merge_journal::Encode(fields);
    WriteAll(folder + "\\TMP~SPF", journal);

    Check(merge((folder + "\\PART1.SPF").c_str()) == 1, "crafted journal: the merge returns 1");
    Check(ReadAll(victim) == "victim\r\n", "crafted journal: the file outside is untouched");
    Check(ReadAll(folder + "\\PART1.SPF") == Merged(saved, temporary),
          "crafted journal: the saved file merged once");
    Check(ReadAll(folder + "\\TMP~SPF~1") == journal, "crafted journal: set aside as TMP~SPF~1");
    Check(ReadAll(folder + "\\TMP~SPF") == "<missing>", "crafted journal: no journal left");
    // Lies outside the folder, where RemoveFixture does not reach.
    DeleteFileA(victim.c_str());
    RemoveFixture(folder);
}

// The state a merge killed between the copy and the cut leaves, then the program saved again in
// place or by delete and create: not rolled back. Not saved again: rolled back, merged once.
void SavedAgainAfterAKill(MergeFunction merge, const std::string& folder) {
    const std::string saved = Program(700) + "M17\r\n" + Program(300);
    const std::string temporary = "N20 SECOND\r\nM17\r\n";
    // 65 bytes, much shorter than the old program and with its M17 elsewhere, so restoring old
    // bytes or merging at the old position would show in the content.
    const std::string resaved =
        "N10 G0\r\nN11 LINE A\r\nN12 LINE B\r\nN13 LINE C\r\nN14 LINE D\r\nN20 M17\r\n";
    const std::string savedPath = folder + "\\PART1.SPF";
    for (const char* save : {"not saved again", "saved again in place", "saved again anew"}) {
        std::string when = std::string("killed, ") + save + ": ";
        RemoveFixture(folder);
        WriteAll(savedPath, saved);
        WriteAll(folder + "\\TMP.SPF", temporary);
        merge_journal::Fields fields = RealJournal(folder, saved, temporary);
        WriteAll(folder + "\\TMP~SPF", merge_journal::Encode(fields));
        std::string killed = saved;
        // Puts the 17 bytes of the temporary file over the old text at the journal's position and
        // leaves the remaining tail behind them: the copy is done, the cut is not.
        killed.replace(size_t(fields.position), temporary.size(), temporary);
        // Rewrites the existing file, so it keeps the identity the journal recorded, as it would
        // after a real kill.
        WriteAll(savedPath, killed);
        // Deleting first makes the next write create a new file, where the in-place case empties
        // and refills the old one.
        if (std::string(save) == "saved again anew")
            DeleteFileA(savedPath.c_str());
        if (std::string(save) != "not saved again")
            WriteAll(savedPath, resaved);

        Check(merge(savedPath.c_str()) == 1, when + "the merge returns 1");
        bool again = std::string(save) != "not saved again";
        Check(ReadAll(savedPath) == Merged(again ? resaved : saved, temporary),
              when + (again ? "the new program kept, merged at its M17" : "merged once"));
        // One comparison covers both directions: TMP~SPF~1 must exist after a new save and must
        // not exist when the old journal was used for the rollback.
        Check((ReadAll(folder + "\\TMP~SPF~1") != "<missing>") == again,
              when + (again ? "the old journal set aside" : "nothing set aside"));
        Check(ReadAll(folder + "\\TMP~SPF") == "<missing>", when + "no journal left");
    }
    RemoveFixture(folder);
}

// A temporary file another program has open for writing is not merged (0, nothing touched), nor
// is anything while another process holds the journal; both merge once released.
void HeldForWritingOrLocked(MergeFunction merge, const std::string& folder) {
    const std::string saved = Program(700) + "M17\r\nM30\r\n";
    const std::string temporary = "N1 X1\r\nM17\r\nM30 ; new\r\n";
    const std::string savedPath = folder + "\\PART1.SPF";
    for (const char* held : {"\\TMP.SPF", "\\TMP~SPF"}) {
        bool journal = std::string(held) == "\\TMP~SPF";
        std::string when = journal ? "journal held: " : "temporary file open for writing: ";
        RemoveFixture(folder);
        WriteAll(savedPath, saved);
        WriteAll(folder + "\\TMP.SPF", temporary);
        // The temporary file is held with full sharing, so reading or deleting it is not barred by
        // the holder; the merge has to notice the open writer itself. The journal is held with
        // share mode 0, which keeps every other open out, and CREATE_NEW relies on RemoveFixture
        // having freed the name.
        HANDLE holder = CreateFileA(
            (folder + held).c_str(), GENERIC_READ | GENERIC_WRITE,
            journal ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            journal ? CREATE_NEW : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        Check(holder != INVALID_HANDLE_VALUE, when + "held");
        Check(merge(savedPath.c_str()) == 0, when + "the merge returns 0");
        Check(ReadAll(savedPath) == saved, when + "the saved file is as before");
        Check(ReadAll(folder + "\\TMP.SPF") == temporary, when + "the temporary file is kept");
        // In the journal case an empty TMP~SPF stays on disk after this. The next merge must get
        // past it, return 1 and leave no journal.
        CloseHandle(holder);
        Check(merge(savedPath.c_str()) == 1, when + "released: the merge returns 1");
        Check(ReadAll(savedPath) == Merged(saved, temporary), when + "released: merged once");
        Check(ReadAll(folder + "\\TMP~SPF") == "<missing>", when + "released: no journal left");
    }
    RemoveFixture(folder);
}

// Processes merging one saved file, or two sharing the temporary file, at once: started
// suspended and let go together. Exactly one answers 1, the content is merged once.
void MergesInSeveralProcesses(const char* self, const char* dll, const std::string& folder) {
    std::string temporary;
    // At least 2 MiB before the closing M17, so that one merge takes long enough for the others to
    // run into it.
    while (temporary.size() < (2u << 20))
        temporary += Program(64 * 1024);
    temporary += "M17\r\nM30\r\n";
    const std::string saved = Program(900) + "M17\r\nM30\r\n";
    for (int trial = 0; trial < 6; ++trial) {
        // In even trials all four processes merge into PART1.SPF. In odd ones processes 1 and 3
        // take PART2.SPF, so the two targets compete for the one TMP.SPF.
        bool twoFiles = trial % 2 == 1;
        std::string when = std::string(twoFiles ? "two saved files" : "one saved file") +
                           ", trial " + std::to_string(trial) + ": ";
        RemoveFixture(folder);
        WriteAll(folder + "\\PART1.SPF", saved);
        WriteAll(folder + "\\PART2.SPF", saved);
        WriteAll(folder + "\\TMP.SPF", temporary);
        std::vector<PROCESS_INFORMATION> children;
        for (int i = 0; i < 4; ++i) {
            std::string target = folder + (twoFiles && i % 2 == 1 ? "\\PART2.SPF" : "\\PART1.SPF");
            // Runs this same program in its --merge-once mode. The quotes keep paths with spaces
            // together as one argument each.
            std::string command =
                "\"" + std::string(self) + "\" --merge-once \"" + dll + "\" \"" + target + "\"";
            STARTUPINFOA startup = {};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION process = {};
            if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                               nullptr, nullptr, &startup, &process))
                children.push_back(process);
        }
        Check(children.size() == 4, when + "four processes started");
        for (PROCESS_INFORMATION& child : children)
            ResumeThread(child.hThread);
        int ones = 0;
        for (PROCESS_INFORMATION& child : children) {
            WaitForSingleObject(child.hProcess, 60000);
            // 99 stays if the status cannot be read, and a process still running after the 60
            // seconds reports STILL_ACTIVE, 259. Neither counts as a merge that answered 1.
            DWORD status = 99;
            GetExitCodeProcess(child.hProcess, &status);
            ones += status == 1 ? 1 : 0;
            CloseHandle(child.hThread);
            CloseHandle(child.hProcess);
        }
        std::string first = ReadAll(folder + "\\PART1.SPF");
        std::string second = ReadAll(folder + "\\PART2.SPF");
        std::string merged = Merged(saved, temporary);
        Check(ones == 1, when + "exactly one merge answers 1 (" + std::to_string(ones) + ")");
        // With one target, PART2.SPF must be left as saved. With two, either may win, but the
        // other must be unchanged, so a temporary file merged into both fails.
        Check((first == merged && second == saved) ||
                  (twoFiles && first == saved && second == merged),
              when + "merged exactly once");
        Check(ReadAll(folder + "\\TMP.SPF") == "<missing>" &&
                  ReadAll(folder + "\\TMP~SPF") == "<missing>",
              when + "no temporary file, no journal left");
    }
    RemoveFixture(folder);
}

// The host saving the program again while a large temporary file is merged, as it saves: a new
// file moved over the saved name (MoveFileEx), or ReplaceFile keeping the replaced file as a
// backup. The saver tries as soon as the merge holds the temporary file and until it succeeds.
struct Saver {
    std::string folder;
    bool replaceFile;
    volatile LONG mergeDone = 0;
    int refused = 0;
    DWORD error = 0;
    bool replaced = false;
    bool replacedWhileTemporaryThere = false;
};

DWORD WINAPI SaveAgain(void* context) {
    Saver& saver = *static_cast<Saver*>(context);
    const std::string saved = saver.folder + "\\PART1.SPF";
    const std::string temporary = saver.folder + "\\TMP.SPF";
    const std::string fresh = saver.folder + "\\NEW.SPF";
    const std::string backup = saver.folder + "\\BACKUP.SPF";
    // The merge has opened the saved file once its journal holds a record. Only the journal's
    // attributes are looked at: opening the temporary file for writing would keep it from being
    // merged at all.
    const std::string journal = saver.folder + "\\TMP~SPF";
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    while (InterlockedCompareExchange(&saver.mergeDone, 0, 0) == 0 &&
           !(GetFileAttributesExA(journal.c_str(), GetFileExInfoStandard, &attributes) &&
             attributes.nFileSizeLow > 0))
        Sleep(0);
    for (int attempt = 0; attempt < 100000 && !saver.replaced; ++attempt) {
        if (GetFileAttributesA(fresh.c_str()) == INVALID_FILE_ATTRIBUTES)
            WriteAll(fresh, "N10 G0 X0\r\nN20 SAVED AGAIN\r\nN30 M17\r\n");
        BOOL ok =
            saver.replaceFile
                ? ReplaceFileA(saved.c_str(), fresh.c_str(), backup.c_str(), 0, nullptr, nullptr)
                : MoveFileExA(fresh.c_str(), saved.c_str(), MOVEFILE_REPLACE_EXISTING);
        if (ok) {
            saver.replaced = true;
            saver.replacedWhileTemporaryThere =
                GetFileAttributesA(temporary.c_str()) != INVALID_FILE_ATTRIBUTES;
        } else {
            ++saver.refused;
            saver.error = GetLastError();
            Sleep(0);
        }
    }
    return 0;
}

// While the merge runs, the saved file is held without delete sharing from its tail search until
// the temporary file is gone: every replacement of the saved name is refused (the host sees the
// error printed), the merge completes once, and the host's next try, after the call, lands.
void SavedAgainWhileMerged(MergeFunction merge, const std::string& folder) {
    const std::string saved = Program(900) + "M17\r\nM30\r\n";
    std::string temporary;
    while (temporary.size() < (24u << 20))
        temporary += Program(64 * 1024);
    temporary += "M17\r\nM30\r\n";
    const std::string resaved = "N10 G0 X0\r\nN20 SAVED AGAIN\r\nN30 M17\r\n";
    for (bool replaceFile : {false, true}) {
        std::string how =
            replaceFile ? "saved again by ReplaceFile: " : "saved again by MoveFileEx: ";
        RemoveFixture(folder);
        DeleteFileA((folder + "\\BACKUP.SPF").c_str());
        WriteAll(folder + "\\PART1.SPF", saved);
        WriteAll(folder + "\\TMP.SPF", temporary);
        Saver saver;
        saver.folder = folder;
        saver.replaceFile = replaceFile;
        HANDLE thread = CreateThread(nullptr, 0, SaveAgain, &saver, 0, nullptr);
        short result = merge((folder + "\\PART1.SPF").c_str());
        InterlockedExchange(&saver.mergeDone, 1);
        WaitForSingleObject(thread, 60000);
        CloseHandle(thread);

        Check(result == 1, how + "the merge returns 1");
        Check(saver.refused > 0, how + "refused while the merge ran, " +
                                     std::to_string(saver.refused) + " times, error " +
                                     std::to_string(saver.error));
        Check(saver.replaced && !saver.replacedWhileTemporaryThere,
              how + "the save lands once the merge is done");
        Check(ReadAll(folder + "\\PART1.SPF") == resaved, how + "the new program is kept");
        if (replaceFile) {
            Check(ReadAll(folder + "\\BACKUP.SPF") == Merged(saved, temporary),
                  how + "the replaced program was merged once");
        }
        Check(ReadAll(folder + "\\TMP.SPF") == "<missing>" &&
                  ReadAll(folder + "\\TMP~SPF") == "<missing>",
              how + "no temporary file, no journal left");
    }
    DeleteFileA((folder + "\\BACKUP.SPF").c_str());
    DeleteFileA((folder + "\\NEW.SPF").c_str());
    RemoveFixture(folder);
}

// Files of another user, as Wine shows them (the test's script gives them to another Unix user
// between the two steps): a journal that would be applied were it the caller's, and a temporary
// file. The control is the same journal left the caller's.
const char* const kOwnerFolders[] = {"\\control", "\\journal", "\\temporary"};

void PrepareOtherUsersFiles(const std::string& folder) {
    const std::string saved = Program(900) + "M17\r\nM30\r\n";
    const std::string temporary = "N1 X1\r\nM17\r\nM30 ; new\r\n";
    for (const char* name : kOwnerFolders) {
        std::string at = folder + name;
        CreateDirectoryA(at.c_str(), nullptr);
        RemoveFixture(at);
        WriteAll(at + "\\PART1.SPF", saved);
        WriteAll(at + "\\TMP.SPF", temporary);
        if (std::string(name) != "\\temporary")
            WriteAll(at + "\\TMP~SPF", merge_journal::Encode(RealJournal(at, saved, temporary)));
    }
}

// The owner in a file's security descriptor, as a string, and whether it is the caller's user.
std::string OwnerOf(const std::string& path, bool* callers) {
    *callers = false;
    HANDLE file = CreateFileA(path.c_str(), READ_CONTROL,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::string text = "(none)";
    if (file != INVALID_HANDLE_VALUE &&
        GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) == ERROR_SUCCESS) {
        char* sid = nullptr;
        if (ConvertSidToStringSidA(owner, &sid)) {
            text = sid;
            LocalFree(sid);
        }
        HANDLE token = nullptr;
        union {
            TOKEN_USER user;
            unsigned char room[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
        } answer;
        DWORD length = 0;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            *callers = GetTokenInformation(token, TokenUser, &answer, sizeof answer, &length) &&
                       EqualSid(answer.user.User.Sid, owner);
            CloseHandle(token);
        }
        LocalFree(descriptor);
    }
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return text;
}

// A journal of another user is never applied: moved aside untouched, and the merge runs; the
// caller's own is (the control). Another user's temporary file is not merged: 0, nothing touched.
void CheckOtherUsersFiles(MergeFunction merge, const std::string& folder) {
    const std::string saved = Program(900) + "M17\r\nM30\r\n";
    const std::string temporary = "N1 X1\r\nM17\r\nM30 ; new\r\n";
    for (const char* name : kOwnerFolders) {
        std::string at = folder + name;
        std::string what = std::string(name + 1) + ": ";
        bool control = std::string(name) == "\\control";
        std::string foreign = at + (std::string(name) == "\\temporary" ? "\\TMP.SPF" : "\\TMP~SPF");
        std::string journal = ReadAll(at + "\\TMP~SPF");
        bool callers = false;
        std::string owner = OwnerOf(foreign, &callers);
        Check(callers == control, what + "the owner Wine shows is " + owner +
                                      (callers ? ", the caller's" : ", not the caller's"));
        short result = merge((at + "\\PART1.SPF").c_str());
        if (std::string(name) == "\\temporary") {
            Check(result == 0, what + "another user's temporary file: 0");
            Check(ReadAll(at + "\\PART1.SPF") == saved, what + "the saved file untouched");
            Check(ReadAll(at + "\\TMP.SPF") == temporary, what + "the temporary file kept");
        } else {
            Check(result == 1, what + "the merge returns 1");
            Check(ReadAll(at + "\\PART1.SPF") == Merged(saved, temporary), what + "merged once");
            Check(ReadAll(at + "\\TMP~SPF~1") == (control ? "<missing>" : journal),
                  what + (control ? "the journal applied" : "the journal moved aside untouched"));
        }
        Check(ReadAll(at + "\\TMP~SPF") == "<missing>", what + "no journal left");
    }
}

// The library stays loaded, which keeps the returned pointer valid until the process ends. A
// library that does not load and a function that is not found both give nullptr.
MergeFunction LoadMerge(const char* dll) {
    HMODULE library = LoadLibraryA(dll);
    return library != nullptr ? reinterpret_cast<MergeFunction>(reinterpret_cast<void*>(
                                    GetProcAddress(library, "WpSavMergeFiles")))
                              : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--merge-once") {
        MergeFunction merge = LoadMerge(argv[2]);
        return merge != nullptr ? merge(argv[3]) : 2;
    }
    if (argc == 4 && std::string(argv[1]) == "--other-users-prepare") {
        PrepareOtherUsersFiles(WindowsFolder(argv[3]));
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--other-users-check") {
        MergeFunction merge = LoadMerge(argv[2]);
        if (merge == nullptr)
            return 2;
        CheckOtherUsersFiles(merge, WindowsFolder(argv[3]));
        printf("%d failed\n", gFailures);
        return gFailures == 0 ? 0 : 1;
    }
    if (argc != 3) {
        fprintf(stderr, "usage: merge_hold_test JOBLIST.DLL FOLDER\n");
        return 2;
    }
    MergeFunction merge = LoadMerge(argv[1]);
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
    CraftedJournalOutside(merge, folder);
    SavedAgainAfterAKill(merge, folder);
    HeldForWritingOrLocked(merge, folder);
    MergesInSeveralProcesses(argv[0], argv[1], folder);
    SavedAgainWhileMerged(merge, folder);
    printf("%d failed\n", gFailures);
    return gFailures == 0 ? 0 : 1;
}
