/* Public interface of the job-list interpreter library (joblist.dll on Win32, libjoblist.so
 * natively): the exports, their result codes and the two COM interfaces that the library calls.
 * Usable from C (C99 and later) and C++, with GNU and Microsoft compilers.
 *
 * Loading the library. When the host loads it (LoadLibrary, or at process start when linked
 * against an import library), the library reads its settings once, inside the loader's
 * notification and on the loading thread, and keeps them until it is unloaded:
 *   - "tav.ini" (found by bare name, so in the Windows directory): [Program]
 *     IgnoreMissingProgramAndChan (non-zero: programs the drive lacks and channels that are not
 *     assigned are left out silently; 0 or missing: no such tests), [GLOBAL] DornMachineName
 *     ("MachineSwitch": machine-switch mode, every command names its NC with " -NC="),
 *     [DIRECTORIES] TempDir (default "d:\tmp": the folder of the CommandFile and of the
 *     ListingFile "<TempDir>\job_tmp.in"; the library never creates it), [Language] Language
 *     (the language file chan_<Language>.txt, default chan_gr.txt);
 *   - "NetNames.ini": the panel's owner, the NCs connected to it and the channel sets;
 *   - the language file chan_<language>.txt: display texts of the channel sets;
 *   - the provider library "..\opdesk\kelp32.dll", relative to the process's current directory:
 *     when it exports ALGetPrivateProfileString and ALGetPrivateProfileInt, the three files are
 *     read through it, else each is read once and answered as the system's profile functions
 *     answer (a file mapped to the registry or in UTF-16 is read through them).
 * A faulty channel configuration is reported in one modal message box with the caption
 * "ChanMenu deactivated", shown while the loader runs: LoadLibrary (or the process start) returns
 * only once the user has closed it. The library then works without the channel table. Loading
 * never fails because of the settings.
 *
 * Threads and sessions. The library starts no thread and takes no lock of its own state (the
 * merge locks files, below). There is one session for
 * the whole process: one CommandFile, one job list, one line counter, shared by every caller. Call
 * the exports from one thread at a time, and do not call ScanJobForSelects while an
 * InterpretJob session is open (both use the same CommandFile). All calls should come from one
 * thread: the binding to the NC variable service, made on the first channel check, is kept
 * across calls and belongs to the apartment of the thread that made it. The file buffers of a
 * call live on the calling thread's stack: a step call needs about 20 KiB of it, WpSavMergeFiles
 * about 70 KiB, well within a thread's default stack of 1 MiB.
 *
 * COM. The library binds the NC variable service itself (CoGetObject with the moniker
 * "@RXVar.Var2", or "@RXVar.Var2:" + machine name for a named NC; the ProgID RXVar.Var2 must be
 * registered on the panel). So the calling thread must have initialised COM (CoInitialize, or
 * CoInitializeEx in either apartment model: the library calls the service only on that thread)
 * before its first step call (a scan calls no service), and keep it initialised until the library
 * is unloaded, since unloading releases that binding. Without a bound service every channel check
 * fails: with the tests on, no SELECT command is written and channels count as not assigned.
 *
 * Strings. Paths and names are ANSI text of the process's code page (char). The library passes
 * BSTRs to the services and frees them after each call, and clears the VARIANTs that the NC
 * variable service fills.
 *
 * Merge. WpSavMergeFiles is independent of the session (one thread at a time still applies). Merges
 * that use one temporary file (saved files of one folder and extension) exclude each other across
 * threads and processes: the merge's journal beside the saved file is held for the whole call, and
 * a second call waits for it (200 pauses of 10 ms, 2 to 3 seconds), then returns 0 with nothing
 * touched. */
#ifndef JOBLIST_H
#define JOBLIST_H

#include <stdint.h>

#ifdef _WIN32
#include <windows.h>
/* oleauto.h needs windows.h first. */
#include <oleauto.h>
#define JOBLIST_CALL __stdcall
#define JOBLIST_EXPORT /* exports are listed in joblist.def */
#else
#include "joblist_com.h"
#define JOBLIST_CALL
#endif

#if defined(__GNUC__) || defined(__clang__)
#define JOBLIST_UNUSED __attribute__((unused))
#else
#define JOBLIST_UNUSED
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ResultCode: the signed 16-bit result of InterpretJob, ScanJobForSelects and every line handler.
 * After every negative result the job list and the CommandFile are closed (the session ends);
 * lineNumber then names the failing line for -4, -5, -6 and a -3 of a step call.
 * -3 also stands for a CommandFile that cannot be written completely (a write, flush or close
 * failed, e.g. on a full disk): what is on disk is then not the whole result; do not use it.
 * -1 is also the answer of a step call when no session is open. */
enum JobResultCode {
    JOB_DONE = 1,    /* done; the session stays open and more lines may follow */
    JOB_END = 0,     /* end of the job list; the CommandFile is not empty; files closed */
    JOB_CLOSED = -1, /* the session was closed on request */
    JOB_JOBLIST_UNOPENABLE = -2, /* the job list cannot be opened */
    JOB_COMMANDFILE_UNOPENABLE =
        -3,                 /* the CommandFile cannot be opened (or its path would not fit) */
    JOB_NOT_A_COMMAND = -4, /* the command word of a line is not LOAD, COPY or SELECT */
    JOB_BAD_ARGUMENT = -5,  /* a command word alone, or a program argument that is not valid */
    JOB_BAD_CHANNEL = -6,   /* the channel argument cannot be resolved */
    JOB_END_EMPTY = -7      /* end of the job list and the CommandFile is empty; files closed */
};

/* Call types of InterpretJob. */
enum JobCallType {
    JOB_CALL_OPEN_WRITE_MAX =
        4, /* up to 4 (negative included): new path, file created or emptied */
    JOB_CALL_APPEND_CURRENT = 5, /* current path, appended (created if missing) */
    JOB_CALL_APPEND_NEW = 6,     /* new path, appended */
    JOB_CALL_OPEN_MAX = 9,       /* 7, 8, 9: current path, appended */
    JOB_CALL_STEP = 10,          /* handle up to five lines */
    JOB_CALL_CLOSE_MIN = 11      /* 11 and above: close what is open */
};

/* Modes of a step call: what LOAD/COPY and SELECT lines produce. */
enum JobMode {
    JOB_MODE_SELECT = 2, /* LOAD/COPY commands and SELECT commands */
    JOB_MODE_UNLOAD = 3  /* UNLOAD commands for LOAD/COPY lines; SELECT lines write nothing */
    /* any other value: LOAD/COPY commands; SELECT lines write nothing */
};

/* Flags that the library passes to the host file service. */
#define JOB_LIST_FLAGS_LOAD 0x4201   /* LOAD/COPY wildcard listing */
#define JOB_LIST_FLAGS_UNLOAD 0x4101 /* UNLOAD wildcard listing */

/* The host's file service, implemented by the host and passed to every step call of
 * InterpretJob (NULL: every program counts as existing and wildcard lines write nothing).
 * Called with the COM convention (stdcall, the interface pointer first) on the thread that
 * called InterpretJob; every HRESULT is ignored. The library calls only FindPrograms and
 * FindProgramsSingleNc, never QueryInterface, AddRef or Release, and keeps no pointer beyond the
 * call; so it has no IID of its own. The strings are the library's: read them, do not free them.
 *   address     program address ("RX://domain/HD-NC/MPF.DIR" for the local drive,
 *               "RX://domain/NET:NC2/MPF.DIR" for the programs of NC2; a directory the job list
 *               gives with a drive or a double backslash arrives as "RX://domain/D:/DATA" or
 *               "RX://domain//SRV/...")
 *   listingPath the ListingFile path "<TempDir>\job_tmp.in", or an empty string for an existence
 *               query
 *   flags       0 (existence query), JOB_LIST_FLAGS_LOAD or JOB_LIST_FLAGS_UNLOAD
 *   name        a file name, or a pattern that contains "*"
 *   reserved    ignored by the library
 *   count       number of matching programs; the library sets it and reserved to 0 before the
 *               call; > 0 means "exists"
 * Which method: existence queries and, in machine-switch mode, listings call FindPrograms;
 * listings outside machine-switch mode call FindProgramsSingleNc. Both may answer alike.
 * A listing call replaces the ListingFile with the matching programs, one per line (CR LF or LF,
 * at most 498 characters before the line break), each line
 *     PROGRAMPATH[ - TAIL][#COMMENT]
 * PROGRAMPATH goes unchanged into the command (e.g. "\WKS.DIR\SHAFT.WPD\ROUGH.SPF", for a
 * NET: address the path below that NC's tree). For JOB_LIST_FLAGS_LOAD the library cuts each line
 * at its last "-" (and one blank before it), so a path holds no "-" and the tail (the panel's
 * service writes the size in bytes there, flag bit 0x0200) holds none either; paths containing
 * ".job" or ".JOB" are skipped. For JOB_LIST_FLAGS_UNLOAD everything before the first "#" is the
 * path. The comment is copied into the command outside machine-switch mode. No match: leave the
 * file empty (or delete it); the library reads it back after every listing call and never
 * deletes it. */
#if defined(__cplusplus) && !defined(CINTERFACE)
struct HostFileService : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE FindPrograms(BSTR address, BSTR listingPath, LONG flags,
                                                   BSTR name, LONG* reserved, LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindProgramsSingleNc(BSTR address, BSTR listingPath,
                                                           LONG flags, BSTR name, LONG* reserved,
                                                           LONG* count) = 0;
};
#else
typedef struct HostFileService HostFileService;
typedef struct HostFileServiceVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(HostFileService* self, REFIID iid, void** object);
    ULONG(STDMETHODCALLTYPE* AddRef)(HostFileService* self);
    ULONG(STDMETHODCALLTYPE* Release)(HostFileService* self);
    HRESULT(STDMETHODCALLTYPE* FindPrograms)
    (HostFileService* self, BSTR address, BSTR listingPath, LONG flags, BSTR name, LONG* reserved,
     LONG* count);
    HRESULT(STDMETHODCALLTYPE* FindProgramsSingleNc)
    (HostFileService* self, BSTR address, BSTR listingPath, LONG flags, BSTR name, LONG* reserved,
     LONG* count);
} HostFileServiceVtbl;
struct HostFileService {
    const HostFileServiceVtbl* lpVtbl;
};
#endif

/* {5D7A2C10-3B94-4E6F-8A21-6C0D9E47B3F5}: the NC variable service. The library binds it itself
 * with CoGetObject and the moniker "@RXVar.Var2" (the NC reached without a machine name) or
 * "@RXVar.Var2:" + machine name, asking for this IID; the panel registers the ProgID RXVar.Var2.
 * A host implements it only to stand in for the panel (a test bench). A dual interface;
 * ReadVariables is the eighth table entry, after IUnknown's three and IDispatch's four. The
 * library calls only ReadVariables and Release; it reads /NCK/Configuration/maxnumChannels
 * (a missing value counts as 20) and /NCK/Configuration/chanAssignment[n].
 *   items     VT_ARRAY|VT_BSTR, one-dimensional, lower bound 0, one element: the variable path
 *   optional  VT_ERROR with DISP_E_PARAMNOTFOUND (an omitted argument)
 *   zero      always 0
 *   values    out: the values, an array of VARIANT or of VT_I2
 *   further   out: not looked at by the library
 *   qualities out: one per item; 192 means good
 * The IID is given as an initialiser (JOBLIST_IID_NcVariableService_INIT) and as a constant of
 * internal linkage (JOBLIST_IID_NcVariableService), so any number of C or C++ files may include
 * this header without a definition to link and without DEFINE_GUID/INITGUID. */
#define JOBLIST_IID_NcVariableService_INIT                 \
    {                                                      \
        0x5D7A2C10, 0x3B94, 0x4E6F, {                      \
            0x8A, 0x21, 0x6C, 0x0D, 0x9E, 0x47, 0xB3, 0xF5 \
        }                                                  \
    }
static const IID JOBLIST_IID_NcVariableService JOBLIST_UNUSED = JOBLIST_IID_NcVariableService_INIT;
#if defined(__cplusplus) && !defined(CINTERFACE)
struct NcVariableService : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE ReadVariables(VARIANT items, VARIANT* optional, LONG zero,
                                                    VARIANT* values, VARIANT* further,
                                                    VARIANT* qualities) = 0;
};
#else
typedef struct NcVariableService NcVariableService;
typedef struct NcVariableServiceVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(NcVariableService* self, REFIID iid, void** object);
    ULONG(STDMETHODCALLTYPE* AddRef)(NcVariableService* self);
    ULONG(STDMETHODCALLTYPE* Release)(NcVariableService* self);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfoCount)(NcVariableService* self, UINT* count);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfo)
    (NcVariableService* self, UINT index, LCID locale, ITypeInfo** info);
    HRESULT(STDMETHODCALLTYPE* GetIDsOfNames)
    (NcVariableService* self, REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids);
    HRESULT(STDMETHODCALLTYPE* Invoke)
    (NcVariableService* self, DISPID member, REFIID iid, LCID locale, WORD flags,
     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argumentError);
    HRESULT(STDMETHODCALLTYPE* ReadVariables)
    (NcVariableService* self, VARIANT items, VARIANT* optional, LONG zero, VARIANT* values,
     VARIANT* further, VARIANT* qualities);
} NcVariableServiceVtbl;
struct NcVariableService {
    const NcVariableServiceVtbl* lpVtbl;
};
#endif

/* InterpretJob: turns a job list into a CommandFile of "JOBLIST:" lines, in a session of calls:
 * one open call, step calls while they return JOB_DONE, and a close call to stop early. Every call
 * stores the line counter through lineNumber (which may be NULL).
 *   open, call type up to 9: reads callType, jobListPath and commandFileName (call types up to 4
 *     and 6; the CommandFile is "<TempDir>\<commandFileName>.in"); 5, 7, 8, 9 append to the
 *     CommandFile path of an earlier open call of this process (none yet: -3). Returns 1, -2 or
 *     -3; the line counter starts at 0. service, mode and defaultDirectory are not read.
 *   step, call type 10: reads service, mode and defaultDirectory; handles up to five lines.
 *     Returns 1 (more lines may follow), 0 or -7 at the end (files closed), -3 when the
 *     CommandFile could not be written completely, or -4, -5, -6 for the failing line.
 *     defaultDirectory (the directory of bare program names, at most 127 characters) is
 *     upper-cased in place when a bare program name is resolved.
 *   close, call type 11 and above: closes the job list and the CommandFile; returns -1. Reads no
 *     other argument.
 * Implementer's choices:
 *   - an open call while a session is open closes the old files first, then opens as usual;
 *   - a step call with no open session returns JOB_CLOSED (-1) and changes nothing;
 *   - a CommandFile path longer than 127 characters fails the open call with -3 (never cut);
 *   - a CommandFile that cannot be written completely (a failed write, flush or close) gives -3
 *     instead of 0;
 *   - a defaultDirectory longer than 127 characters makes a line with a bare program name -5;
 *   - a TempDir too long for "<TempDir>\job_tmp.in" (over 116 characters): wildcard lines are
 *     accepted and write nothing, and the service is not asked;
 *   - a string for a service call that cannot be allocated: the call is not made; an explicit
 *     program then counts as missing, a wildcard listing as empty (that NC's, for UNLOAD);
 *   - a listed line that leaves no program path (a blank line) writes no command. */
JOBLIST_EXPORT int16_t JOBLIST_CALL InterpretJob(HostFileService* service, int16_t callType,
                                                 int16_t mode, const char* jobListPath,
                                                 char* defaultDirectory,
                                                 const char* commandFileName, int16_t* lineNumber);

/* ScanJobForSelects: writes "<TempDir>\<name>.in" anew with the SELECT commands of the job list
 * whose program lies in workpieceDirectory (compared without regard to case). Returns 0, -7, -2,
 * -3 or the first failing line's result; never 1. The scan line counter goes to lineNumber.
 * One call does the whole job list; it asks neither the file service nor the NC variable service,
 * whatever the tests: each line is split, its channel argument resolved against the channel table
 * and its program's directory compared. Not while an InterpretJob session is open: it replaces
 * that session's CommandFile.
 * Implementer's choices: a CommandFile path longer than 127 characters, or a CommandFile that
 * cannot be written completely, gives -3; a workpieceDirectory longer than 127 characters gives
 * -5 at the first SELECT line. */
JOBLIST_EXPORT int16_t JOBLIST_CALL ScanJobForSelects(const char* jobListPath,
                                                      char* workpieceDirectory,
                                                      const char* commandFileName,
                                                      int16_t* lineNumber);

/* WpSavMergeFiles: merges "TMP.<ext>" of the saved file's directory into the saved file from the
 * first "M17" of its last 512 bytes on, then deletes the temporary file. After a merge the saved
 * file ends where the copied bytes end; an empty temporary file leaves it unchanged. 1: merged, or
 * no "M17" in the tail; 0: failure, the temporary file is kept and the saved file is as before.
 * Crash-safe: while a merge runs, a rollback journal "TMP~<ext>" lies beside the saved file (made
 * durable before the saved file is touched; the new content is made durable before the temporary
 * file is deleted). After a crash or power loss the same call finishes or undoes the interrupted
 * merge first and then merges, so the program is merged exactly once; a journal seen beside the
 * saved file after a crash is expected and is dealt with by the next call for that saved file. A
 * journal is acted on only when it names this saved file (same name and file) and the file still
 * shows the state that merge can have left (the bytes before the merge point, its length, the
 * bytes after it against the recorded temporary file); any other is renamed "TMP~<ext>~1" (up to
 * ~9, then dropped), the saved file untouched, and the merge runs as usual. The journal doubles as
 * the lock of the merges sharing the temporary file (see Merge above). A temporary file that
 * cannot be deleted (another program holds it open) gives 0 with the saved file put back; call
 * again once it is released. Paths or temporary paths over 127 characters, extensions over 11, a
 * saved file that is the temporary file under any name (same volume and file index), a temporary
 * file or journal name that is a folder, device or link (reparse point), and a temporary file
 * another program has open for writing give 0 and touch nothing. The temporary file is opened
 * without write sharing, so nobody changes it while it is copied. The saved file is held without
 * delete sharing from the search of its tail until the temporary file is deleted: a save that
 * replaces it meanwhile (MoveFileEx, ReplaceFile) fails; should the saved name name another file
 * before the commit or after it all the same, that merge is undone, the temporary file kept and
 * 0 returned. Only what the calling user made is trusted: a journal whose owner is another user
 * is never applied (renamed aside, or, where the caller may not rename it, 0 with nothing
 * touched), and a temporary file of another user gives 0 and touches nothing. */
JOBLIST_EXPORT int16_t JOBLIST_CALL WpSavMergeFiles(const char* path);

/* DO_INT3: a breakpoint for debugging (an int3 instruction): with a debugger attached it stops
 * there; without one the process gets a breakpoint exception. On Win32 it is exported as
 * "?DO_INT3@@YGXXZ" (ordinal 1); the import libraries map the C name to it. */
JOBLIST_EXPORT void JOBLIST_CALL DO_INT3(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* JOBLIST_H */
