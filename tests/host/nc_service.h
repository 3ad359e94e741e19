// The scenario suite's NC variable service: answers ReadVariables per machine from a data file and
// prints every bind and read, so cases can assert how often the library binds and reads. One
// source for the native host (registered with the library's binder) and the Win32 COM server.
//
// Data file, one line each ("-" is the machine without a name, reached by "@RXVar.Var2"):
//   machine NAME [unbindable]                       a machine; unbindable ones refuse every bind
//   read NAME PATH VALUE [shape=variant-i2|variant-i4|i2-array] [lbound=N] [quality=N] [hr=HEX]
// A machine named by no line cannot be bound and prints nothing, like an unknown moniker.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "joblist.h"

namespace nc_service {

// The OLE Automation functions the service needs; natively they come from the loaded library.
struct OleFunctions {
    decltype(&SysAllocStringLen) sysAllocStringLen = nullptr;
    decltype(&SysStringLen) sysStringLen = nullptr;
    decltype(&SafeArrayCreateVector) safeArrayCreateVector = nullptr;
};

const IID kServiceIid = JOBLIST_IID_NcVariableService_INIT;

inline bool SameIid(REFIID a, REFIID b) {
    return memcmp(&a, &b, sizeof(IID)) == 0;
}

inline std::string Narrow(const OLECHAR* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i)
        out += text[i] < 0x100 ? static_cast<char>(text[i]) : '?';
    return out;
}

inline bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
        char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

inline void Print(const std::string& line) {
    printf("  NcService %s\n", line.c_str());
    fflush(stdout);
}

enum class Shape { VariantI2, VariantI4, I2Array };

struct Reading {
    std::string path;
    long value = 0;
    Shape shape = Shape::VariantI2;
    LONG lowerBound = 0;
    long quality = 192;
    HRESULT result = S_OK;
};

class Service final : public NcVariableService {
  public:
    Service(std::string name, bool bindable, const OleFunctions& ole)
        : name_(std::move(name)), bindable_(bindable), ole_(ole) {}

    const std::string& name() const { return name_; }
    std::string DisplayName() const {
        return name_.empty() ? "@RXVar.Var2" : "@RXVar.Var2:" + name_;
    }
    bool bindable() const { return bindable_; }
    std::vector<Reading> readings;

    // Natively the binder asks the registered object itself for the interface: that is the bind.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        if (!SameIid(iid, kServiceIid)) {
            Print("unexpected call: QueryInterface for another interface");
            return E_NOINTERFACE;
        }
        return Bind(object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        if (references_ == 0) {
            Print("unexpected call: Release without a reference");
            return 0;
        }
        return --references_;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override {
        return Unexpected("GetTypeInfoCount");
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override {
        return Unexpected("GetTypeInfo");
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return Unexpected("GetIDsOfNames");
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return Unexpected("Invoke");
    }

    HRESULT Bind(void** object) {
        if (!bindable_) {
            Print("refuse " + DisplayName());
            return E_FAIL;
        }
        Print("bind " + DisplayName());
        AddRef();
        *object = static_cast<NcVariableService*>(this);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE ReadVariables(VARIANT items, VARIANT* optional, LONG zero,
                                            VARIANT* values, VARIANT* further,
                                            VARIANT* qualities) override {
        std::string path = PathOf(items);
        const Reading* reading = Find(path);
        std::string line = "read " + Label() + " " + path;
        if (optional == nullptr || optional->vt != VT_ERROR ||
            optional->scode != DISP_E_PARAMNOTFOUND || zero != 0) {
            line += " (optional arguments not as agreed)";
        }
        if (values == nullptr || further == nullptr || qualities == nullptr ||
            values->vt != VT_EMPTY || further->vt != VT_EMPTY || qualities->vt != VT_EMPTY) {
            Print(line + " (out arguments missing or not empty)");
            return E_INVALIDARG;
        }
        if (reading == nullptr) {
            Print(line + " (not scripted)");
            return E_FAIL;
        }
        Print(line);
        if (FAILED(reading->result))
            return reading->result;
        if (!Fill(reading->shape, reading->value, reading->lowerBound, values) ||
            !Fill(Shape::VariantI2, reading->quality, 0, qualities)) {
            return E_OUTOFMEMORY;
        }
        return reading->result;
    }

  private:
    std::string Label() const { return name_.empty() ? "-" : name_; }

    HRESULT Unexpected(const char* method) {
        Print(std::string("unexpected call: ") + method);
        return E_NOTIMPL;
    }

    std::string PathOf(const VARIANT& items) const {
        SAFEARRAY* array = items.parray;
        if (items.vt != (VT_ARRAY | VT_BSTR) || array == nullptr || array->cDims != 1 ||
            array->rgsabound[0].lLbound != 0 || array->rgsabound[0].cElements != 1) {
            return "(items not a one-element BSTR vector from 0)";
        }
        BSTR path = static_cast<BSTR*>(array->pvData)[0];
        return path == nullptr ? "(null path)" : Narrow(path, ole_.sysStringLen(path));
    }

    const Reading* Find(const std::string& path) const {
        for (const Reading& reading : readings) {
            if (reading.path == path)
                return &reading;
        }
        return nullptr;
    }

    // The value first, a decoy after it that only a client reading the wrong element would take.
    bool Fill(Shape shape, long value, LONG lowerBound, VARIANT* out) const {
        bool shorts = shape == Shape::I2Array;
        SAFEARRAY* array = ole_.safeArrayCreateVector(shorts ? VT_I2 : VT_VARIANT, lowerBound, 2);
        if (array == nullptr)
            return false;
        long decoy = value == 0 ? 1 : 0;
        if (shorts) {
            static_cast<SHORT*>(array->pvData)[0] = static_cast<SHORT>(value);
            static_cast<SHORT*>(array->pvData)[1] = static_cast<SHORT>(decoy);
        } else {
            VARIANT* elements = static_cast<VARIANT*>(array->pvData);
            for (int i = 0; i < 2; ++i) {
                long v = i == 0 ? value : decoy;
                elements[i].vt = shape == Shape::VariantI4 ? VT_I4 : VT_I2;
                elements[i].lVal = 0;
                if (shape == Shape::VariantI4) {
                    elements[i].lVal = static_cast<LONG>(v);
                } else {
                    elements[i].iVal = static_cast<SHORT>(v);
                }
            }
        }
        out->vt = static_cast<VARTYPE>(VT_ARRAY | (shorts ? VT_I2 : VT_VARIANT));
        out->parray = array;
        return true;
    }

    std::string name_;
    bool bindable_;
    const OleFunctions& ole_;
    ULONG references_ = 0;
};

class Machines {
  public:
    explicit Machines(const OleFunctions& ole) : ole_(ole) {}

    // False with a message printed when the file cannot be read or holds a bad line.
    bool Load(const char* path) {
        FILE* file = fopen(path, "rb");
        if (file == nullptr) {
            Print(std::string("cannot read ") + path);
            return false;
        }
        char buffer[1024];
        bool ok = true;
        while (ok && fgets(buffer, sizeof buffer, file) != nullptr)
            ok = ParseLine(buffer);
        fclose(file);
        return ok;
    }

    // The machine a display name binds to; null for a name the data does not know.
    Service* ForDisplayName(const std::string& displayName) {
        size_t colon = displayName.find(':');
        std::string machine = colon == std::string::npos ? "" : displayName.substr(colon + 1);
        return Find(machine);
    }

    std::vector<std::unique_ptr<Service>>& all() { return services_; }

  private:
    Service* Find(const std::string& name) {
        for (auto& service : services_) {
            if (EqualsIgnoreCase(service->name(), name))
                return service.get();
        }
        return nullptr;
    }

    Service* Machine(const std::string& name, bool bindable = true) {
        Service* found = Find(name);
        if (found != nullptr)
            return found;
        services_.push_back(std::make_unique<Service>(name, bindable, ole_));
        return services_.back().get();
    }

    static std::vector<std::string> Words(const char* line) {
        std::vector<std::string> words;
        std::string word;
        for (const char* c = line;; ++c) {
            if (*c == '\0' || *c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') {
                if (!word.empty())
                    words.push_back(word);
                word.clear();
                if (*c == '\0')
                    return words;
                continue;
            }
            word += *c;
        }
    }

    bool ParseLine(const char* line) {
        std::vector<std::string> words = Words(line);
        if (words.empty() || words[0][0] == '#')
            return true;
        std::string name = words.size() > 1 && words[1] != "-" ? words[1] : "";
        if (words[0] == "machine" && words.size() >= 2) {
            Machine(name, !(words.size() > 2 && words[2] == "unbindable"));
            return true;
        }
        if (words[0] == "read" && words.size() >= 4) {
            Reading reading;
            reading.path = words[2];
            reading.value = strtol(words[3].c_str(), nullptr, 0);
            for (size_t i = 4; i < words.size(); ++i) {
                if (!ParseOption(words[i], &reading))
                    return Bad(line);
            }
            Machine(name)->readings.push_back(reading);
            return true;
        }
        return Bad(line);
    }

    static bool ParseOption(const std::string& option, Reading* reading) {
        size_t equals = option.find('=');
        if (equals == std::string::npos)
            return false;
        std::string key = option.substr(0, equals);
        std::string value = option.substr(equals + 1);
        if (key == "shape") {
            if (value == "variant-i2") {
                reading->shape = Shape::VariantI2;
            } else if (value == "variant-i4") {
                reading->shape = Shape::VariantI4;
            } else if (value == "i2-array") {
                reading->shape = Shape::I2Array;
            } else {
                return false;
            }
        } else if (key == "lbound") {
            reading->lowerBound = static_cast<LONG>(strtol(value.c_str(), nullptr, 0));
        } else if (key == "quality") {
            reading->quality = strtol(value.c_str(), nullptr, 0);
        } else if (key == "hr") {
            reading->result = static_cast<HRESULT>(strtoul(value.c_str(), nullptr, 16));
        } else {
            return false;
        }
        return true;
    }

    static bool Bad(const char* line) {
        Print(std::string("bad data line: ") + line);
        return false;
    }

    const OleFunctions& ole_;
    std::vector<std::unique_ptr<Service>> services_;
};

// Environment variable naming the data file of the run.
constexpr const char* kDataVariable = "JOBLIST_NC_SERVICE";

}  // namespace nc_service
