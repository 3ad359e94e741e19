/* The public header from C: a host file service and an NC variable service implemented through
 * the C vtables, the IID constant, the layouts the library relies on. Built with a second file
 * (header_c_second.c) that includes the header too, so the IID constant must not clash. */
#include <stddef.h>
#include <string.h>

#include "joblist.h"

/* Compile-time checks that work in C99: a negative array size fails the build. */
#define CHECK(name, condition) typedef char check_##name[(condition) ? 1 : -1]
/* Pins down at build time the sizes, table offsets and result codes that callers of the header
   rely on, then exercises the C side at run time. main builds two service objects by hand, each
   just a pointer to a function table, and calls through those tables. The stub functions report
   back through output arguments and gLastFlags. The exit code tells which group of checks failed:
   1 for the calls, 2 for the IID, 3 for the exported functions. */
CHECK(olechar_is_16_bit, sizeof(OLECHAR) == 2);
/* Offsets count from zero: QueryInterface, AddRef and Release fill entries 0 to 2, so the fourth
   entry starts three pointers in. */
CHECK(find_programs_is_fourth, offsetof(HostFileServiceVtbl, FindPrograms) == 3 * sizeof(void*));
CHECK(single_nc_is_fifth, offsetof(HostFileServiceVtbl, FindProgramsSingleNc) == 4 * sizeof(void*));
CHECK(read_variables_is_eighth,
      offsetof(NcVariableServiceVtbl, ReadVariables) == 7 * sizeof(void*));
/* An 8-byte head plus two pointers: 16 bytes with 4-byte pointers, 24 with 8-byte ones. */
CHECK(variant_size, sizeof(VARIANT) == 8 + 2 * sizeof(void*));
CHECK(result_codes, JOB_COMMANDFILE_UNOPENABLE == -3 && JOB_END_EMPTY == -7 && JOB_DONE == 1);

/* Carries the flags from FindPrograms back to main, as the service object has room for nothing but
   its table pointer. */
static LONG gLastFlags = -1;

static HRESULT STDMETHODCALLTYPE QueryInterface(HostFileService* self, REFIID iid, void** object) {
    (void)self;
    (void)iid;
    *object = NULL;
    return E_NOINTERFACE;
}
static ULONG STDMETHODCALLTYPE AddRef(HostFileService* self) {
    (void)self;
    return 1;
}
static ULONG STDMETHODCALLTYPE Release(HostFileService* self) {
    (void)self;
    return 1;
}
static HRESULT STDMETHODCALLTYPE FindPrograms(HostFileService* self, BSTR address, BSTR listingPath,
                                              LONG flags, BSTR name, LONG* reserved, LONG* count) {
    (void)self;
    (void)address;
    (void)listingPath;
    (void)name;
    (void)reserved;
    gLastFlags = flags;
    *count = 1;
    return S_OK;
}
/* The initializer is positional, so its order must follow the table's. One function can fill both
   find entries because their signatures match. */
static const HostFileServiceVtbl kVtbl = {QueryInterface, AddRef, Release, FindPrograms,
                                          FindPrograms};

static HRESULT STDMETHODCALLTYPE ReadVariables(NcVariableService* self, VARIANT items,
                                               VARIANT* optional, LONG zero, VARIANT* values,
                                               VARIANT* further, VARIANT* qualities) {
    (void)self;
    (void)items;
    (void)optional;
    (void)further;
    (void)qualities;
    /* The tag names the union member in use, so it is set along with iVal. Adding 2 makes the
       result depend on the LONG that follows the by-value VARIANT: main passes 0 and expects 2. */
    values->vt = VT_I2;
    values->iVal = (SHORT)(zero + 2);
    return S_OK;
}

int SecondFileSeesSameIid(const IID* iid);

int main(void) {
    HostFileService service = {&kVtbl};
    NcVariableServiceVtbl ncVtbl;
    NcVariableService nc;
    VARIANT items, values;
    LONG count = 0;
    /* These pointers are never called. Spelling out their types makes the compiler compare them
       with the header's declarations, and taking the addresses makes the linker resolve the four
       names. */
    int16_t(JOBLIST_CALL * interpret)(HostFileService*, int16_t, int16_t, const char*, char*,
                                      const char*, int16_t*) = InterpretJob;
    int16_t(JOBLIST_CALL * merge)(const char*) = WpSavMergeFiles;
    int16_t(JOBLIST_CALL * scan)(const char*, char*, const char*, int16_t*) = ScanJobForSelects;
    void(JOBLIST_CALL * breakpoint)(void) = DO_INT3;

    /* Only ReadVariables gets an entry; the others stay zero and must not be called. */
    memset(&ncVtbl, 0, sizeof ncVtbl);
    ncVtbl.ReadVariables = ReadVariables;
    nc.lpVtbl = &ncVtbl;
    memset(&items, 0, sizeof items);
    memset(&values, 0, sizeof values);
    service.lpVtbl->FindPrograms(&service, NULL, NULL, JOB_LIST_FLAGS_LOAD, NULL, NULL, &count);
    nc.lpVtbl->ReadVariables(&nc, items, NULL, 0, &values, NULL, NULL);
    if (count != 1 || gLastFlags != JOB_LIST_FLAGS_LOAD || values.iVal != 2)
        return 1;
    if (JOBLIST_IID_NcVariableService.Data1 != 0x5D7A2C10 ||
        !SecondFileSeesSameIid(&JOBLIST_IID_NcVariableService))
        return 2;
    return interpret != NULL && merge != NULL && scan != NULL && breakpoint != NULL ? 0 : 3;
}
