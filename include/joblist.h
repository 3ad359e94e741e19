/* Public interface of the job-list interpreter library (joblist.dll on Win32, libjoblist.so
 * natively): the exports, their result codes and the two COM interfaces that the library calls.
 * Usable from C and C++. */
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

#ifdef __cplusplus
extern "C" {
#endif

/* ResultCode: the signed 16-bit result of InterpretJob, ScanJobForSelects and every line handler.
 */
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

/* The host's file service. Called with the COM convention; every HRESULT is ignored.
 *   address     program address ("RX://domain/..."), see the README
 *   listingPath the ListingFile path, or an empty string for an existence query
 *   flags       0 (existence query), JOB_LIST_FLAGS_LOAD or JOB_LIST_FLAGS_UNLOAD
 *   name        a file name, or a pattern that contains "*"
 *   reserved    ignored by the library
 *   count       number of matching programs; > 0 means "exists"
 * A listing call replaces the ListingFile with one matching program per line. */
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

/* {5D7A2C10-3B94-4E6F-8A21-6C0D9E47B3F5}: the NC variable service, bound with the moniker
 * "@RXVar.Var2" or "@RXVar.Var2:" + machine name. A dual interface; ReadVariables is the eighth
 * table entry, after IUnknown's three and IDispatch's four.
 *   items     VT_ARRAY|VT_BSTR, one-dimensional, lower bound 0, one element: the variable path
 *   optional  VT_ERROR with DISP_E_PARAMNOTFOUND (an omitted argument)
 *   zero      always 0
 *   values    out: the values, an array of VARIANT or of VT_I2
 *   further   out: not looked at by the library
 *   qualities out: one per item; 192 means good */
#define JOBLIST_IID_NcVariableService_INIT                 \
    {                                                      \
        0x5D7A2C10, 0x3B94, 0x4E6F, {                      \
            0x8A, 0x21, 0x6C, 0x0D, 0x9E, 0x47, 0xB3, 0xF5 \
        }                                                  \
    }
#if defined(__cplusplus) && !defined(CINTERFACE)
struct NcVariableService : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE ReadVariables(VARIANT items, VARIANT* optional, LONG zero,
                                                    VARIANT* values, VARIANT* further,
                                                    VARIANT* qualities) = 0;
};
#endif

/* InterpretJob: call type up to 9 opens the job list and the CommandFile "<TempDir>\<name>.in",
 * call type 10 handles up to five lines, 11 and above closes. Every call stores the line counter
 * through lineNumber (which may be NULL). defaultDirectory (at most 127 characters) is upper-cased
 * in place when a bare program name is resolved.
 * Implementer's choices:
 *   - an open call while a session is open closes the old files first, then opens as usual;
 *   - a step call with no open session returns JOB_CLOSED (-1) and changes nothing;
 *   - a CommandFile path longer than 127 characters fails the open call with -3 (never cut);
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
 * Implementer's choices: a CommandFile path longer than 127 characters gives -3; a
 * workpieceDirectory longer than 127 characters gives -5 at the first SELECT line. */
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
 * saved file after a crash is expected and is dealt with by the next call. A temporary file that
 * cannot be deleted (another program holds it open) gives 0 with the saved file put back; call
 * again once it is released. Paths or temporary paths over 127 characters, extensions over 11, a
 * saved file that is the temporary file under any name (same volume and file index), and a
 * temporary file that is a folder or device give 0 and touch nothing. */
JOBLIST_EXPORT int16_t JOBLIST_CALL WpSavMergeFiles(const char* path);

/* DO_INT3: a breakpoint for debugging. On Win32 it is exported as "?DO_INT3@@YGXXZ" (ordinal 1). */
JOBLIST_EXPORT void JOBLIST_CALL DO_INT3(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* JOBLIST_H */
