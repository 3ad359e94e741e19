// The NC variable client: binds the NC variable service by moniker, keeps the binding from one
// check to the next and reads a channel's assignment through ReadVariables.
#include "ncvar/nc_variable_client.h"

#include <cstring>
#include <utility>

#include "common/text.h"
#include "platform/platform.h"

namespace {

const IID kNcVariableServiceIid = JOBLIST_IID_NcVariableService_INIT;

constexpr const char* kMonikerWithoutMachine = "@RXVar.Var2";
constexpr const char* kMonikerMachinePrefix = "@RXVar.Var2:";
constexpr const char* kMaxChannelCountPath = "/NCK/Configuration/maxnumChannels";
constexpr const char* kChannelAssignmentFormat = "/NCK/Configuration/chanAssignment[%hd]";
constexpr int16_t kDefaultMaxChannelCount = 20;
constexpr int16_t kGoodQuality = 192;
constexpr int32_t kNoService = -1;
constexpr int32_t kBadQuality = -2;
constexpr size_t kVariablePathCapacity = 64;
// Room for the ANSI form of a machine name; a double-byte code page needs two bytes a unit.
constexpr size_t kComparedNameCapacity = 256;

bool SameUnits(BSTR a, BSTR b) {
    UINT length = SysStringLen(a);
    return length == SysStringLen(b) &&
           (length == 0 || memcmp(a, b, length * sizeof(OLECHAR)) == 0);
}

// ASCII letters compared without case; a double-byte character is compared as it stands.
bool AnsiEqualsIgnoreCase(const char* a, const char* b) {
    while (*a != '\0' && *b != '\0') {
        if (platform::IsAnsiLeadByte(*a)) {
            if (a[0] != b[0] || a[1] != b[1])
                return false;
            if (a[1] == '\0')
                return true;
            a += 2;
            b += 2;
            continue;
        }
        if (text::ToUpperAscii(*a) != text::ToUpperAscii(*b))
            return false;
        ++a;
        ++b;
    }
    return *a == *b;
}

// One machine when the ANSI forms match without regard to case; a null name is an empty one.
// Names too long to convert are compared unit by unit, which never mistakes two machines.
bool SameMachine(BSTR a, BSTR b) {
    char ansiA[kComparedNameCapacity];
    char ansiB[kComparedNameCapacity];
    if (platform::WideToAnsi(a, SysStringLen(a), ansiA, sizeof ansiA) < 0 ||
        platform::WideToAnsi(b, SysStringLen(b), ansiB, sizeof ansiB) < 0) {
        return SameUnits(a, b);
    }
    return AnsiEqualsIgnoreCase(ansiA, ansiB);
}

platform::UniqueBstr BuildMoniker(BSTR machineName) {
    UINT nameLength = SysStringLen(machineName);
    if (nameLength == 0)
        return platform::BstrFromAnsi(kMonikerWithoutMachine);
    OLECHAR prefix[16];
    int prefixLength = platform::AnsiToWide(kMonikerMachinePrefix, prefix, 16);
    if (prefixLength < 0)
        return platform::UniqueBstr();
    platform::UniqueBstr moniker(SysAllocStringLen(nullptr, UINT(prefixLength) + nameLength));
    if (!moniker)
        return moniker;
    memcpy(moniker.get(), prefix, size_t(prefixLength) * sizeof(OLECHAR));
    memcpy(moniker.get() + prefixLength, machineName, nameLength * sizeof(OLECHAR));
    return moniker;
}

// The copy that FirstElementAsInt16 takes and clears. A copy that fails holds VT_ERROR with the
// failing code, which FirstElementAsInt16 rejects.
VARIANT CopyForInspection(VARIANT* source) {
    VARIANT copy;
    VariantInit(&copy);
    HRESULT result = VariantCopy(&copy, source);
    if (FAILED(result)) {
        VariantClear(&copy);
        copy.vt = VT_ERROR;
        copy.scode = result;
    }
    return copy;
}

// The items argument: a one-element vector of BSTR, lower bound 0, holding a copy of the path.
HRESULT BuildItems(BSTR path, VARIANT* items) {
    platform::UniqueSafeArray array(SafeArrayCreateVector(VT_BSTR, 0, 1));
    if (!array)
        return E_OUTOFMEMORY;
    LONG index = 0;
    HRESULT put = SafeArrayPutElement(array.get(), &index, path);
    if (FAILED(put))
        return put;
    items->vt = VT_ARRAY | VT_BSTR;
    items->parray = array.release();
    return S_OK;
}

size_t AcceptedElementSize(VARTYPE vt) {
    if (vt == (VT_ARRAY | VT_VARIANT))
        return sizeof(VARIANT);
    if (vt == (VT_ARRAY | VT_I2))
        return sizeof(SHORT);
    return 0;
}

int32_t TakeFirstElement(const VARIANT& variant, int16_t* out) {
    size_t elementSize = AcceptedElementSize(variant.vt);
    if (elementSize == 0)
        return 0;
    SAFEARRAY* array = variant.parray;
    LONG lower = 0;
    LONG upper = 0;
    if (FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
        FAILED(SafeArrayGetUBound(array, 1, &upper)) || upper < lower) {
        return 0;
    }
    // The access refuses elements of another size than the type announces.
    if (elementSize == sizeof(VARIANT)) {
        platform::SafeArrayDataAccess<VARIANT> access(array);
        if (!access)
            return 0;
        *out = access.data()->iVal;
    } else {
        platform::SafeArrayDataAccess<SHORT> access(array);
        if (!access)
            return 0;
        *out = *access.data();
    }
    return 1;
}

}  // namespace

NcVariableClient::~NcVariableClient() = default;

int32_t NcVariableClient::IsChannelAssigned(int16_t channel, BSTR machineName) {
    if (MaxChannelCount == 0 || !SameMachine(machineName, MachineName.get()))
        Connect(machineName);
    if (channel > MaxChannelCount)
        return 0;
    char path[kVariablePathCapacity];
    text::FormatBounded(path, sizeof path, kChannelAssignmentFormat, channel);
    platform::UniqueBstr widePath = platform::BstrFromAnsi(path);
    if (!widePath)
        return 0;
    platform::UniqueVariant values;
    int16_t assignment = 0;
    if (ReadVariable(widePath.get(), values.get(), machineName) != 0 ||
        FirstElementAsInt16(CopyForInspection(values.get()), &assignment) == 0) {
        return 0;
    }
    return assignment != 0 ? 1 : 0;
}

int32_t NcVariableClient::Connect(BSTR machineName) {
    if (Service && SameMachine(machineName, MachineName.get()))
        return 1;
    Service.reset();
    platform::UniqueBstr moniker = BuildMoniker(machineName);
    if (!moniker)
        return 0;
    if (FAILED(platform::BindObject(moniker.get(), kNcVariableServiceIid, Service.put_void())))
        return 0;
    // Copied before the old name goes: the caller may have passed MachineName itself.
    platform::UniqueBstr name(SysAllocStringLen(machineName, SysStringLen(machineName)));
    if (!name) {
        Service.reset();  // a binding under the earlier name would answer for the wrong machine
        return 0;
    }
    MachineName = std::move(name);
    ReadMaxChannelCount();
    return 1;
}

int32_t NcVariableClient::ReadVariable(BSTR path, VARIANT* values, BSTR machineName) {
    if (Connect(machineName) == 0)
        return kNoService;
    platform::UniqueVariant items;
    HRESULT built = BuildItems(path, items.get());
    if (FAILED(built))
        return built;  // no read without the items array
    platform::UniqueVariant omitted;
    omitted.get()->vt = VT_ERROR;
    omitted.get()->scode = DISP_E_PARAMNOTFOUND;
    platform::UniqueVariant further;
    platform::UniqueVariant qualities;
    HRESULT result = Service->ReadVariables(*items.get(), omitted.get(), 0, values, further.get(),
                                            qualities.get());
    if (FAILED(result))
        return result;
    int16_t quality = 0;
    if (FirstElementAsInt16(CopyForInspection(qualities.get()), &quality) == 0 ||
        quality != kGoodQuality) {
        return kBadQuality;
    }
    return result;
}

void NcVariableClient::ReadMaxChannelCount() {
    int16_t count = kDefaultMaxChannelCount;
    platform::UniqueBstr path = platform::BstrFromAnsi(kMaxChannelCountPath);
    platform::UniqueVariant values;
    int16_t read = 0;
    if (path && ReadVariable(path.get(), values.get(), MachineName.get()) == 0 &&
        FirstElementAsInt16(CopyForInspection(values.get()), &read) == 1) {
        count = read;
    }
    MaxChannelCount = count;
}

int32_t NcVariableClient::FirstElementAsInt16(VARIANT variant, int16_t* out) {
    int32_t taken = TakeFirstElement(variant, out);
    VariantClear(&variant);
    return taken;
}
