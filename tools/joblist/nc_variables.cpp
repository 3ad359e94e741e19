// ReadVariables answers from the file: the value in an array of VARIANT (VT_I4) and quality 192
// for a variable the file gives, quality 0 ("bad") for one it does not.
#include "nc_variables.h"

#include <cstdlib>
#include <cstring>

#include "com_text.h"
#include "ini_file.h"

namespace joblist_tool {
namespace {

constexpr const char* kMoniker = "@RXVar.Var2";
// Matched exactly, case included; only the variable name after it is compared without regard to
// case.
constexpr const char* kVariablePrefix = "/NCK/Configuration/";
constexpr SHORT kGoodQuality = 192;
constexpr SHORT kBadQuality = 0;

constexpr IID kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kIidDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kIidNcVariableService = JOBLIST_IID_NcVariableService_INIT;

// Comparing raw bytes works because an IID has no padding: 4, 2, 2 and 8 bytes make up its 16.
bool SameIid(const IID& a, const IID& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool ParseLong(const std::string& text, long& value) {
    // For empty text strtol would stop at once on the terminator, and the test below would take
    // that for a number.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be used up: "12" passes, while "12x" stops at the x and fails.
    return *end == '\0';
}

bool IsTrue(const std::string& text) {
    return EqualsIgnoreCase(text, "true") || EqualsIgnoreCase(text, "yes") || text == "1";
}

class NcVariableObject final : public NcVariableService {
  public:
    NcVariableObject(NcVariables variables, const ComFunctions& com, const Diagnostics& diagnostics)
        : variables_(std::move(variables)), com_(com), diagnostics_(diagnostics) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        bool known = SameIid(iid, kIidUnknown) || SameIid(iid, kIidDispatch) ||
                     SameIid(iid, kIidNcVariableService);
        *object = known ? this : nullptr;
        if (!known)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE ReadVariables(VARIANT items, VARIANT*, LONG, VARIANT* values,
                                            VARIANT*, VARIANT* qualities) override {
        if (values == nullptr || qualities == nullptr)
            return E_POINTER;
        std::optional<std::string> path = FirstItem(items);
        if (!path)
            return E_INVALIDARG;
        std::optional<long> value = Lookup(*path);
        diagnostics_.Trace(
            "ReadVariables " + Label() + " " + *path + ": " +
            (value ? std::to_string(*value) + ", quality 192" : "not given, quality 0"));
        if (!PutVector(values, VT_VARIANT, value.value_or(0)) ||
            !PutVector(qualities, VT_I2, value ? kGoodQuality : kBadQuality)) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

  private:
    std::string Label() const {
        return variables_.name.empty() ? kDefaultNcSection : variables_.name;
    }

    std::optional<std::string> FirstItem(const VARIANT& items) const {
        // The order of the tests matters: the type says that parray is the valid member, and only
        // a non-null array can be asked for its size. The size must be at least 1 because element
        // 0 is read below.
        if (items.vt != (VT_ARRAY | VT_BSTR) || items.parray == nullptr ||
            items.parray->rgsabound[0].cElements == 0) {
            return std::nullopt;
        }
        void* data = nullptr;
        if (FAILED(com_.safeArrayAccessData(items.parray, &data)))
            return std::nullopt;
        // Copied into a string while the array is still locked, as the data pointer must not be
        // used after the unaccess call.
        std::string path = FromWide(static_cast<BSTR*>(data)[0]);
        com_.safeArrayUnaccessData(items.parray);
        return path;
    }

    std::optional<long> Lookup(const std::string& path) const {
        size_t prefixLength = std::strlen(kVariablePrefix);
        if (path.compare(0, prefixLength, kVariablePrefix) != 0)
            return std::nullopt;
        // LoadNcVariables stores its keys in capitals, so the name is folded the same way:
        // "/NCK/Configuration/maxnumChannels" looks for "MAXNUMCHANNELS".
        auto found = variables_.values.find(ToUpperAscii(path.substr(prefixLength)));
        if (found == variables_.values.end())
            return std::nullopt;
        return found->second;
    }

    // A one-element vector with lower bound 0, made with the library's own allocator since the
    // library clears it.
    bool PutVector(VARIANT* out, VARTYPE elementType, long value) const {
        SAFEARRAY* array = com_.safeArrayCreateVector(elementType, 0, 1);
        if (array == nullptr)
            return false;
        void* data = nullptr;
        if (FAILED(com_.safeArrayAccessData(array, &data))) {
            // Nobody else knows the array yet, so it has to be freed here.
            com_.safeArrayDestroy(array);
            return false;
        }
        // The element type decides how the memory is written: a whole VARIANT for a value, a bare
        // 16-bit number for a quality.
        if (elementType == VT_VARIANT) {
            VARIANT* element = static_cast<VARIANT*>(data);
            com_.variantInit(element);
            element->vt = VT_I4;
            element->lVal = static_cast<LONG>(value);
        } else {
            *static_cast<SHORT*>(data) = static_cast<SHORT>(value);
        }
        // Unlocked before it is handed over, since a locked array cannot be destroyed by its new
        // owner.
        com_.safeArrayUnaccessData(array);
        // The type names both the array and its element, so the receiver knows how to read it.
        out->vt = static_cast<VARTYPE>(VT_ARRAY | elementType);
        out->parray = array;
        return true;
    }

    NcVariables variables_;
    const ComFunctions& com_;
    const Diagnostics& diagnostics_;
    // Starts at 1 for whoever created the object; NcVariableServices::Register gives that
    // reference up after the registration.
    ULONG references_ = 1;
};

}  // namespace

std::optional<std::vector<NcVariables>> LoadNcVariables(const std::string& path,
                                                        std::string& error) {
    std::optional<IniFile> file = IniFile::Load(path);
    if (!file) {
        error = "cannot read the NC variables file " + path;
        return std::nullopt;
    }
    std::vector<NcVariables> ncs;
    for (const std::string& section : file->Sections()) {
        NcVariables nc;
        nc.name = EqualsIgnoreCase(section, kDefaultNcSection) ? "" : section;
        for (const std::string& key : file->Keys(section)) {
            std::string value = file->Value(section, key, "");
            if (EqualsIgnoreCase(key, "unreachable")) {
                nc.reachable = !IsTrue(value);
                continue;
            }
            long number = 0;
            if (!ParseLong(value, number)) {
                error = path + ": [" + section + "] " + key + ": not a number: " + value;
                return std::nullopt;
            }
            nc.values.emplace(ToUpperAscii(key), number);
        }
        ncs.push_back(std::move(nc));
    }
    return ncs;
}

NcVariableServices::~NcVariableServices() {
    for (const std::u16string& name : registeredNames_)
        com_.registerObject(name.c_str(), nullptr);
}

bool NcVariableServices::Register(const std::vector<NcVariables>& ncs) {
    if (!com_.Complete())
        return false;
    for (const NcVariables& nc : ncs) {
        if (!nc.reachable)
            continue;
        auto* service = new NcVariableObject(nc, com_, diagnostics_);
        std::string moniker = nc.name.empty() ? kMoniker : std::string(kMoniker) + ":" + nc.name;
        // The binder finds display names without regard to case, as Windows finds ProgIDs.
        bool registered = RegisterName(moniker, service);
        service->Release();  // the registration holds it now
        if (!registered)
            return false;
    }
    return true;
}

bool NcVariableServices::RegisterName(const std::string& displayName, IUnknown* service) {
    std::u16string wide = ToWide(displayName);
    if (FAILED(com_.registerObject(wide.c_str(), service)))
        return false;
    registeredNames_.push_back(wide);
    diagnostics_.Trace("registered " + displayName);
    return true;
}

}  // namespace joblist_tool
