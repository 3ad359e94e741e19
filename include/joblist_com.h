/* COM and OLE Automation types for the native (non-Windows) build of the job-list library.
 * Same names, layouts and semantics as the Win32 ones, so one host or service source serves both.
 * Usable from C (C99 and later) and C++; joblist.h includes it on every system but Windows.
 */
#ifndef JOBLIST_COM_H
#define JOBLIST_COM_H

#ifdef _WIN32
#error "joblist_com.h is the native stand-in for <windows.h>; Win32 hosts include <windows.h>"
#endif

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define STDMETHODCALLTYPE
#define WINAPI
#define JOBLIST_EXPORT __attribute__((visibility("default")))

typedef int32_t HRESULT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef uint16_t USHORT;
typedef uint16_t WORD;
typedef int16_t SHORT;
typedef int32_t BOOL;
typedef uint16_t VARTYPE;
typedef int16_t VARIANT_BOOL;
/* 16-bit UTF-16 code units in both languages: char16_t in C++, its C equivalent (what C11's
 * u"" literals are made of) in C. */
#ifdef __cplusplus
typedef char16_t WCHAR;
#else
typedef uint16_t WCHAR;
#endif
typedef WCHAR OLECHAR;
typedef OLECHAR* BSTR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef uint32_t UINT;
typedef int32_t INT;
typedef LONG SCODE;
typedef uint32_t LCID;
typedef int32_t DISPID;

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_FAIL ((HRESULT)0x80004005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define DISP_E_BADVARTYPE ((HRESULT)0x80020008)
#define DISP_E_PARAMNOTFOUND ((HRESULT)0x80020004)
#define DISP_E_ARRAYISLOCKED ((HRESULT)0x8002000D)
#define DISP_E_BADINDEX ((HRESULT)0x8002000B)
#define MK_E_SYNTAX ((HRESULT)0x800401E4)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

typedef struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;
#ifdef __cplusplus
#define REFIID const IID&
#define REFGUID const GUID&
#else
#define REFIID const IID*
#define REFGUID const GUID*
#endif

/* VARIANT types, as far as the library uses them. */
enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_ERROR = 10,
    VT_VARIANT = 12,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000
};

typedef struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
} SAFEARRAYBOUND;

/* FADF_* feature flags of a SAFEARRAY. */
#define FADF_HAVEVARTYPE 0x0080
#define FADF_BSTR 0x0100
#define FADF_VARIANT 0x0800

typedef struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
} SAFEARRAY;

/* The unnamed union is C11 and C++; __extension__ lets gcc and clang take it in C99 too. */
#if !defined(__cplusplus) && (defined(__GNUC__) || defined(__clang__))
#define JOBLIST_NAMELESS __extension__
#else
#define JOBLIST_NAMELESS
#endif

/* A record VARIANT's two pointers; declared outside the union, where C++ allows a type. */
typedef struct JoblistVariantRecord {
    void* pvRecord;
    void* pRecInfo;
} JoblistVariantRecord;

typedef struct VARIANT VARIANT;
struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    JOBLIST_NAMELESS union {
        int64_t llVal;
        LONG lVal;
        SHORT iVal;
        SCODE scode;
        BSTR bstrVal;
        SAFEARRAY* parray;
        VARIANT* pvarVal;
        void* byref;
        JoblistVariantRecord record; /* gives the union its Win32 size of two pointers */
    };
};
typedef VARIANT VARIANTARG;

/* Functions of the native OLE Automation layer, exported by the library. */
JOBLIST_EXPORT BSTR SysAllocString(const OLECHAR* text);
JOBLIST_EXPORT BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
JOBLIST_EXPORT void SysFreeString(BSTR text);
JOBLIST_EXPORT UINT SysStringLen(BSTR text);
JOBLIST_EXPORT UINT SysStringByteLen(BSTR text);

JOBLIST_EXPORT void VariantInit(VARIANT* variant);
JOBLIST_EXPORT HRESULT VariantClear(VARIANT* variant);
JOBLIST_EXPORT HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);

JOBLIST_EXPORT SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds);
JOBLIST_EXPORT SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
JOBLIST_EXPORT HRESULT SafeArrayDestroy(SAFEARRAY* array);
JOBLIST_EXPORT HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound);
JOBLIST_EXPORT HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound);
JOBLIST_EXPORT HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
JOBLIST_EXPORT HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
JOBLIST_EXPORT HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value);
JOBLIST_EXPORT HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value);
JOBLIST_EXPORT HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy);
JOBLIST_EXPORT HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* IUnknown and IDispatch, with the vtable layout of COM: a table pointer first, the entries in
 * declaration order. C gets the tables as structs of function pointers (lpVtbl), as on Windows. */
typedef struct ITypeInfo ITypeInfo;
typedef struct DISPPARAMS DISPPARAMS;
typedef struct EXCEPINFO EXCEPINFO;
#if defined(__cplusplus) && !defined(CINTERFACE)
struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
};
struct IDispatch : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count,
                                                    LCID locale, DISPID* ids) = 0;
    virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID locale, WORD flags,
                                             DISPPARAMS* params, VARIANT* result,
                                             EXCEPINFO* exception, UINT* argumentError) = 0;
};
#else
typedef struct IUnknown IUnknown;
typedef struct IUnknownVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IUnknown* self, REFIID iid, void** object);
    ULONG(STDMETHODCALLTYPE* AddRef)(IUnknown* self);
    ULONG(STDMETHODCALLTYPE* Release)(IUnknown* self);
} IUnknownVtbl;
struct IUnknown {
    const IUnknownVtbl* lpVtbl;
};
typedef struct IDispatch IDispatch;
typedef struct IDispatchVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IDispatch* self, REFIID iid, void** object);
    ULONG(STDMETHODCALLTYPE* AddRef)(IDispatch* self);
    ULONG(STDMETHODCALLTYPE* Release)(IDispatch* self);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfoCount)(IDispatch* self, UINT* count);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfo)
    (IDispatch* self, UINT index, LCID locale, ITypeInfo** info);
    HRESULT(STDMETHODCALLTYPE* GetIDsOfNames)
    (IDispatch* self, REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids);
    HRESULT(STDMETHODCALLTYPE* Invoke)
    (IDispatch* self, DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
     VARIANT* result, EXCEPINFO* exception, UINT* argumentError);
} IDispatchVtbl;
struct IDispatch {
    const IDispatchVtbl* lpVtbl;
};
#endif

#ifdef __cplusplus
extern "C" {
#endif
/* The native stand-in for moniker binding: CoGetObject binds a display name that a host or test
 * registered beforehand; any other name fails with MK_E_SYNTAX, as an unknown ProgID does on
 * Windows. Registering takes a reference on the object; registering NULL removes the name. */
JOBLIST_EXPORT HRESULT CoGetObject(LPCOLESTR displayName, void* bindOptions, REFIID iid,
                                   void** object);
JOBLIST_EXPORT HRESULT JoblistRegisterObject(LPCOLESTR displayName, IUnknown* object);
#ifdef __cplusplus
}
#endif

#endif /* JOBLIST_COM_H */
