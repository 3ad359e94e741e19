// ReadVariables answers from the file: the value in an array of VARIANT (VT_I4) and quality 192
// for a variable the file gives, quality 0 ("bad") for one it does not.
#include "host/nc_variables.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "host/com_values.h"
#include "host/recording_services.h"
#include "host/service_words.h"
#include "platform/platform.h"
#include "profile/profile_reader.h"
#include "support/ascii.h"

namespace joblist_tool {
namespace {

// Lookup compares this prefix with regard to case, though the name after it is matched without:
// "/NCK/Configuration/MAXNUMCHANNELS" finds an entry written "maxnumChannels", while a path
// starting "/nck/" finds nothing.
constexpr const char* kVariablePrefix = "/NCK/Configuration/";

// The whole text has to be one decimal number: strtol leaves `end` at the first character it
// cannot use, so "12x" and "0x10" both stop at the 'x' and are refused, while "-3" passes. `value`
// may be written even when the result is false.
bool ParseLong(const std::string& text, long& value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0';
}

// The 8-bit form of a parsed name or value, as the profile functions give it.
std::string Narrow(const char16_t* text) {
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    // Two bytes for each UTF-16 unit and one for the terminator, so 5 units get 11 bytes.
    std::string narrow(2 * length + 1, '\0');
    if (platform::WideToAnsi(reinterpret_cast<const OLECHAR*>(text), length, &narrow[0],
                             narrow.size()) < 0)
        return "";
    // Going through c_str() cuts the string at its first NUL; otherwise the unused tail of the
    // buffer would become part of the name and break every later comparison.
    return narrow.c_str();
}

// Takes off one pair of equal quotes: '5' in quotes gives 5. A lone quote is shorter than two
// characters and stays, as do quotes that do not match.
std::string Unquoted(const std::string& text) {
    if (text.size() >= 2 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0])
        return text.substr(1, text.size() - 2);
    return text;
}

// Any other text counts as false, so "unreachable=on" leaves the NC reachable.
bool IsTrue(const std::string& text) {
    return EqualsIgnoreCase(text, "true") || EqualsIgnoreCase(text, "yes") || text == "1";
}

// Answers reads from its own copy of one NC's variables, so the loaded list may go away. The
// function table and the messages are only referenced, and have to outlive the last reference the
// library holds.
class NcVariableObject final : public Counted<NcVariableService> {
  public:
    NcVariableObject(NcVariables variables, const ComFunctions& com, const Messages& messages)
        : variables_(std::move(variables)), com_(com), messages_(messages) {}

    // One pointer serves all three interface ids, which works while the service interface derives
    // from IUnknown and IDispatch in a single line.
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
    // IDispatch is answered in name only: this and the next three methods refuse, so ReadVariables
    // is reached through the interface itself, not by late binding.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // Handles one item per call. A variable that is not found is no failure of the call: the
    // result is still S_OK, and the caller has to look at the quality.
    HRESULT STDMETHODCALLTYPE ReadVariables(VARIANT items, VARIANT*, LONG, VARIANT* values,
                                            VARIANT*, VARIANT* qualities) override {
        if (values == nullptr || qualities == nullptr)
            return E_POINTER;
        std::optional<std::string> path = FirstItem(com_, items);
        if (!path)
            return E_INVALIDARG;
        std::optional<long> value = Lookup(*path);
        if (messages_.Tracing())
            messages_.Trace(NcReadQuestion(Label(), *path) + ": " + NcReadAnswer(value));
        // A missing variable gets the value 0, so both arrays have one element either way; only
        // the quality tells it from a variable that really is 0.
        if (!PutVector(values, VT_VARIANT, value.value_or(0)) ||
            !PutVector(qualities, VT_I2, value ? kGoodQuality : kBadQuality)) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

  private:
    std::string Label() const { return NcLabel(variables_); }

    // The rest of the path is upper-cased as LoadNcVariables upper-cases its keys, and the two
    // have to stay alike: "/NCK/Configuration/chanAssignment[2]" is looked up as
    // "CHANASSIGNMENT[2]".
    std::optional<long> Lookup(const std::string& path) const {
        size_t prefixLength = std::strlen(kVariablePrefix);
        if (path.compare(0, prefixLength, kVariablePrefix) != 0)
            return std::nullopt;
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
        // The elements of a VT_VARIANT array are whole VARIANTs with a type of their own; any
        // other element type is written as a bare SHORT, so VT_I2 is the only other one to pass.
        if (elementType == VT_VARIANT) {
            VARIANT* element = static_cast<VARIANT*>(data);
            com_.variantInit(element);
            element->vt = VT_I4;
            element->lVal = static_cast<LONG>(value);
        } else {
            *static_cast<SHORT*>(data) = static_cast<SHORT>(value);
        }
        // The access locks the array, and a locked array cannot be destroyed by whoever receives
        // it.
        com_.safeArrayUnaccessData(array);
        // What `out` held before is overwritten, not cleared; the array now belongs to the caller.
        out->vt = static_cast<VARTYPE>(VT_ARRAY | elementType);
        out->parray = array;
        return true;
    }

    NcVariables variables_;
    const ComFunctions& com_;
    const Messages& messages_;
};

// Stands in for an NC that no service can be bound for: the bind asks it for the interface, and
// it refuses, as the binder refuses a name nobody registered.
class UnboundNc final : public Counted<IUnknown> {
  public:
    UnboundNc(std::string name, const Messages& messages)
        : name_(std::move(name)), messages_(messages) {}

    // Refuses even IUnknown, and traces the refusal at the moment of the bind.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        if (object != nullptr)
            *object = nullptr;
        messages_.Trace(NcBindQuestion(name_) + " " + kNcBindRefused);
        return E_NOINTERFACE;
    }

  private:
    std::string name_;
    const Messages& messages_;
};

}  // namespace

std::string NcLabel(const NcVariables& nc) {
    return nc.name.empty() ? kDefaultNcSection : nc.name;
}

// One bad value gives up the whole file, even in a repeated section that would have been skipped,
// because entries are checked before the section's name is.
std::optional<std::vector<NcVariables>> LoadNcVariables(const std::string& path,
                                                        std::string& error) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    profile::ParsedProfile file;
    std::string bytes = content.str();
    if (!stream || !file.Parse(bytes.data(), bytes.size())) {
        error = "cannot read the NC variables file " + path;
        return std::nullopt;
    }
    std::vector<NcVariables> ncs;
    std::set<std::string> seen;
    for (uint32_t s = 0; s < file.SectionCount(); ++s) {
        const profile::ParsedProfile::Section& section = file.SectionAt(s);
        std::string sectionName = Narrow(section.name);
        NcVariables nc;
        // The default NC is kept under an empty name from here on, and NcLabel turns it back for
        // display.
        nc.name = EqualsIgnoreCase(sectionName, kDefaultNcSection) ? "" : sectionName;
        // A first section without entries is dropped before its name goes into `seen`, so it
        // cannot hide a later [default].
        bool hasEntries = false;
        for (uint32_t k = 0; k < section.keyCount; ++k) {
            const profile::ParsedProfile::Key& entry = file.KeyAt(section.firstKey + k);
            std::string key = Narrow(entry.name);
            if (entry.value == nullptr || key.empty() || key[0] == ';')
                continue;  // a comment, or a line without '='
            hasEntries = true;
            std::string value = Unquoted(Narrow(entry.value));
            // Tested before the number is parsed, since "yes" is no number; the flag is not stored
            // as a variable.
            if (EqualsIgnoreCase(key, "unreachable")) {
                nc.reachable = !IsTrue(value);
                continue;
            }
            long number = 0;
            if (!ParseLong(value, number)) {
                error = path + ":" + std::to_string(entry.line) + ": [" + sectionName + "] " + key +
                        ": not a number: " + value;
                return std::nullopt;
            }
            // emplace keeps the first of two equal keys: "A=1" followed by "a=2" leaves 1.
            nc.values.emplace(ToUpperAscii(key), number);
        }
        // Keys before the first header, if any; and only the first section of a name counts,
        // as for every profile read.
        if ((s == 0 && !hasEntries) || !seen.insert(ToUpperAscii(nc.name)).second)
            continue;
        ncs.push_back(std::move(nc));
    }
    return ncs;
}

NcVariableServices::~NcVariableServices() {
    for (const std::u16string& name : registeredNames_)
        com_.registerObject(reinterpret_cast<LPCOLESTR>(name.c_str()), nullptr);
}

bool NcVariableServices::Register(const std::vector<NcVariables>& ncs,
                                  const std::vector<std::string>& otherNcs) {
    if (!com_.Complete())
        return false;
    std::set<std::string> known;
    for (const NcVariables& nc : ncs) {
        known.insert(ToUpperAscii(nc.name));
        // The two classes share no pointer type the conditional could choose, hence the cast.
        IUnknown* service = nc.reachable
                                ? static_cast<IUnknown*>(new NcVariableObject(nc, com_, messages_))
                                : new UnboundNc(nc.name, messages_);
        IUnknown* recorded = nc.reachable
                                 ? RecordingNcService(service, NcLabel(nc), com_, recorder_)
                                 : RecordingRefusal(service, nc.name, recorder_);
        // The binder finds display names without regard to case, as Windows finds ProgIDs.
        bool registered = RegisterName(NcMoniker(nc.name), recorded, nc.reachable);
        recorded->Release();  // the registration holds it now
        if (!registered)
            return false;
    }
    // Only to report the refusal: an NC the file does not know cannot be bound either way, so a
    // full binder table loses nothing but the report.
    for (const std::string& name : otherNcs) {
        if (!known.insert(ToUpperAscii(name)).second)
            continue;
        IUnknown* standIn = RecordingRefusal(new UnboundNc(name, messages_), name, recorder_);
        RegisterName(NcMoniker(name), standIn, false);
        standIn->Release();
    }
    return true;
}

bool NcVariableServices::RegisterName(const std::string& displayName, IUnknown* service,
                                      bool traced) {
    std::u16string wide = ToWide(displayName);
    if (FAILED(com_.registerObject(reinterpret_cast<LPCOLESTR>(wide.c_str()), service)))
        return false;
    // Recorded only after success, so the destructor withdraws just the names that were registered
    // here.
    registeredNames_.push_back(wide);
    if (traced)
        messages_.Trace("registered " + displayName);
    return true;
}

}  // namespace joblist_tool
