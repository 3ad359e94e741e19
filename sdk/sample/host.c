/* A minimal host of joblist.dll: runs a job list through InterpretJob with a file service over a
 * folder that stands for the program drive, and prints the CommandFile.
 *
 *   host JOBLIST DRIVE [NAME [MODE]]
 *
 * JOBLIST  the job list to run
 * DRIVE    a folder standing for the program drive: DRIVE\HD-NC\... is the local drive
 *          (RX://domain/HD-NC/...), DRIVE\NET\<nc>\... the programs on NC <nc>
 *          (RX://domain/NET:<nc>/...)
 * NAME     the CommandFile name, "<TempDir>\NAME.in" (default "job")
 * MODE     2 (default): LOAD/COPY and SELECT commands; 3: UNLOAD commands; 0: LOAD/COPY only
 *
 * Build with mingw-w64, from this folder of the package:
 *   i686-w64-mingw32-gcc -std=c99 -Wall -Wextra -I../include host.c -L../lib -ljoblist
 *       -lole32 -o host.exe
 * Build with Microsoft's tools (x86 Native Tools Command Prompt):
 *   cl /W4 /I..\include host.c ..\lib\joblist.lib ole32.lib
 * Build with CMake, with either: see CMakeLists.txt beside this file.
 * Run with joblist.dll (from ..\bin) beside host.exe or on the PATH, and tav.ini, NetNames.ini
 * and the language file in the Windows directory. */

/* Microsoft's C library would warn about strcat and strncpy; every copy here is bounded. */
#define _CRT_SECURE_NO_WARNINGS
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "joblist.h"

/* ---- The host file service over a folder ---- */

#define PATH_CAPACITY 512
#define MAX_LISTED 1024

typedef struct DriveService {
    HostFileService iface; /* first: the library sees a HostFileService* */
    char root[PATH_CAPACITY];
} DriveService;

/* ANSI copy of a BSTR; empty on failure. */
static void ToAnsi(BSTR text, char* out, int capacity) {
    out[0] = '\0';
    if (text != NULL && WideCharToMultiByte(CP_ACP, 0, text, -1, out, capacity, NULL, NULL) == 0) {
        out[0] = '\0';
    }
}

static int EqualsIgnoreCase(const char* a, const char* b, size_t length) {
    size_t i;
    for (i = 0; i < length; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = (char)(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = (char)(y - 'a' + 'A');
        if (x != y)
            return 0;
        if (x == '\0')
            return 1;
    }
    return 1;
}

/* "RX://domain/HD-NC/WKS.DIR/SHAFT.WPD" -> folder "DRIVE\HD-NC\WKS.DIR\SHAFT.WPD" and program
 * directory "\WKS.DIR\SHAFT.WPD"; "RX://domain/NET:NC2/MPF.DIR" -> "DRIVE\NET\NC2\MPF.DIR" and
 * "\MPF.DIR". Any other address (a drive letter, a server) is not on this drive: 0. So is one
 * with a "." or ".." component, which could reach outside the folder. */
static int Locate(const DriveService* drive, const char* address, char* folder, char* directory) {
    static const char prefix[] = "RX://domain/";
    const char* rest;
    const char* tree_end;
    char component[PATH_CAPACITY];
    size_t length;

    if (!EqualsIgnoreCase(address, prefix, sizeof prefix - 1))
        return 0;
    rest = address + sizeof prefix - 1;
    tree_end = strchr(rest, '/');
    length = tree_end != NULL ? (size_t)(tree_end - rest) : strlen(rest);
    if (length == 0 || length >= sizeof component)
        return 0;
    memcpy(component, rest, length);
    component[length] = '\0';
    if (EqualsIgnoreCase(component, "HD-NC", 6)) {
        snprintf(folder, PATH_CAPACITY, "%s\\HD-NC", drive->root);
    } else if (length > 4 && EqualsIgnoreCase(component, "NET:", 4)) {
        snprintf(folder, PATH_CAPACITY, "%s\\NET\\%s", drive->root, component + 4);
    } else {
        return 0;
    }
    directory[0] = '\0';
    for (rest += length; *rest == '/';) {
        const char* end;
        ++rest;
        end = strchr(rest, '/');
        length = end != NULL ? (size_t)(end - rest) : strlen(rest);
        if (length == 0)
            continue;
        if (length >= sizeof component)
            return 0;
        memcpy(component, rest, length);
        component[length] = '\0';
        if (strcmp(component, ".") == 0 || strcmp(component, "..") == 0 ||
            strchr(component, ':') != NULL) {
            return 0;
        }
        if (strlen(folder) + length + 2 > PATH_CAPACITY ||
            strlen(directory) + length + 2 > PATH_CAPACITY) {
            return 0;
        }
        strcat(folder, "\\");
        strcat(folder, component);
        strcat(directory, "\\");
        strcat(directory, component);
        rest += length;
    }
    return 1;
}

typedef struct Program {
    char name[MAX_PATH];
    unsigned long long size;
} Program;

/* Names in the panel's order: ASCII letters without regard to case. */
static int CompareNames(const void* left, const void* right) {
    const unsigned char* a = (const unsigned char*)((const Program*)left)->name;
    const unsigned char* b = (const unsigned char*)((const Program*)right)->name;
    for (;; ++a, ++b) {
        int x = (*a >= 'a' && *a <= 'z') ? *a - 'a' + 'A' : *a;
        int y = (*b >= 'a' && *b <= 'z') ? *b - 'a' + 'A' : *b;
        if (x != y || x == 0)
            return x - y;
    }
}

/* The regular files of folder matching pattern ("*" matches any run), sorted; their number. */
static int FindMatching(const char* folder, const char* pattern, Program* programs, int capacity) {
    char search[PATH_CAPACITY];
    WIN32_FIND_DATAA found;
    HANDLE handle;
    int count = 0;

    if (strchr(pattern, '\\') != NULL || strchr(pattern, '/') != NULL)
        return 0;
    if (snprintf(search, sizeof search, "%s\\%s", folder, pattern) >= (int)sizeof search)
        return 0;
    handle = FindFirstFileA(search, &found);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
            count == capacity) {
            continue;
        }
        strncpy(programs[count].name, found.cFileName, MAX_PATH - 1);
        programs[count].name[MAX_PATH - 1] = '\0';
        programs[count].size = ((unsigned long long)found.nFileSizeHigh << 32) | found.nFileSizeLow;
        ++count;
    } while (FindNextFileA(handle, &found));
    FindClose(handle);
    qsort(programs, (size_t)count, sizeof programs[0], CompareNames);
    return count;
}

static HRESULT STDMETHODCALLTYPE Drive_QueryInterface(HostFileService* self, REFIID iid,
                                                      void** object) {
    /* The library never asks; a host that hands the service to other code answers IUnknown. */
    static const IID unknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    if (object == NULL)
        return E_POINTER;
    if (memcmp(iid, &unknown, sizeof unknown) == 0) {
        *object = self;
        return S_OK;
    }
    *object = NULL;
    return E_NOINTERFACE;
}

/* The service lives as long as the host: no reference counting needed. */
static ULONG STDMETHODCALLTYPE Drive_AddRef(HostFileService* self) {
    (void)self;
    return 1;
}

static ULONG STDMETHODCALLTYPE Drive_Release(HostFileService* self) {
    (void)self;
    return 1;
}

static HRESULT STDMETHODCALLTYPE Drive_FindPrograms(HostFileService* self, BSTR address,
                                                    BSTR listingPath, LONG flags, BSTR name,
                                                    LONG* reserved, LONG* count) {
    DriveService* drive = (DriveService*)self;
    static Program programs[MAX_LISTED];
    char addressText[PATH_CAPACITY], listing[PATH_CAPACITY], pattern[PATH_CAPACITY];
    char folder[PATH_CAPACITY], directory[PATH_CAPACITY];
    int matches = 0, i;
    FILE* out;

    (void)reserved;
    ToAnsi(address, addressText, sizeof addressText);
    ToAnsi(listingPath, listing, sizeof listing);
    ToAnsi(name, pattern, sizeof pattern);
    if (Locate(drive, addressText, folder, directory))
        matches = FindMatching(folder, pattern, programs, MAX_LISTED);
    if (count != NULL)
        *count = matches;
    if (listing[0] == '\0')
        return S_OK; /* an existence query: the count is the answer */

    /* A listing request: the file holds exactly this request's matches, one per line. */
    out = fopen(listing, "wb");
    if (out == NULL)
        return E_FAIL;
    for (i = 0; i < matches; ++i) {
        if (flags & 0x0200)
            fprintf(out, "%s\\%s - %llu\r\n", directory, programs[i].name, programs[i].size);
        else
            fprintf(out, "%s\\%s\r\n", directory, programs[i].name);
    }
    return fclose(out) == 0 ? S_OK : E_FAIL;
}

static const HostFileServiceVtbl kDriveVtbl = {
    Drive_QueryInterface, Drive_AddRef,       Drive_Release,
    Drive_FindPrograms,   Drive_FindPrograms, /* one answer for both: the drive has no NC view */
};

/* ---- The session ---- */

static const char* Meaning(int16_t result) {
    switch (result) {
        case JOB_DONE:
            return "done, more lines may follow";
        case JOB_END:
            return "end of the job list; the CommandFile is not empty";
        case JOB_CLOSED:
            return "the session was closed";
        case JOB_JOBLIST_UNOPENABLE:
            return "the job list cannot be opened";
        case JOB_COMMANDFILE_UNOPENABLE:
            return "the CommandFile cannot be opened or written completely";
        case JOB_NOT_A_COMMAND:
            return "the command word of a line is not LOAD, COPY or SELECT";
        case JOB_BAD_ARGUMENT:
            return "a command word alone, or a program argument that is not valid";
        case JOB_BAD_CHANNEL:
            return "the channel argument cannot be resolved";
        case JOB_END_EMPTY:
            return "end of the job list; the CommandFile is empty";
        default:
            return "unknown result";
    }
}

int main(int argc, char** argv) {
    DriveService drive;
    char defaultDirectory[128] = "\\MPF.DIR"; /* upper-cased in place by the library */
    char tempDir[128], commandFile[PATH_CAPACITY], line[1024];
    const char* name = argc > 3 ? argv[3] : "job";
    int16_t mode = (int16_t)(argc > 4 ? atoi(argv[4]) : JOB_MODE_SELECT);
    int16_t result, lineNumber = 0;
    FILE* in;

    if (argc < 3) {
        fprintf(stderr, "usage: host JOBLIST DRIVE [NAME [MODE]]\n");
        return 2;
    }
    drive.iface.lpVtbl = &kDriveVtbl;
    snprintf(drive.root, sizeof drive.root, "%s", argv[2]);

    /* The library binds the NC variable service on this thread: COM first. */
    if (FAILED(CoInitialize(NULL))) {
        fprintf(stderr, "host: COM cannot be initialised\n");
        return 3;
    }

    /* Open (call type 0: a new CommandFile), step while lines remain. */
    result = InterpretJob(NULL, 0, mode, argv[1], defaultDirectory, name, &lineNumber);
    while (result == JOB_DONE)
        result = InterpretJob(&drive.iface, JOB_CALL_STEP, mode, NULL, defaultDirectory, NULL,
                              &lineNumber);
    fprintf(stderr, "%s: %s (%d), line %d\n", argv[1], Meaning(result), result, lineNumber);

    /* The CommandFile lies in the TempDir of tav.ini, which the library read at load. */
    GetPrivateProfileStringA("DIRECTORIES", "TempDir", "d:\\tmp", tempDir, sizeof tempDir,
                             "tav.ini");
    snprintf(commandFile, sizeof commandFile, "%s\\%s.in", tempDir, name);
    fprintf(stderr, "CommandFile: %s\n", commandFile);
    if ((result == JOB_END) && (in = fopen(commandFile, "r")) != NULL) {
        while (fgets(line, sizeof line, in) != NULL)
            fputs(line, stdout);
        fclose(in);
    }

    /* COM stays initialised until the process ends: the library releases its binding to the NC
     * variable service when it is unloaded, after main returns. */
    return result == JOB_END || result == JOB_END_EMPTY ? 0 : 1;
}
