// A scripted NC variable service for one machine: answers ReadVariables from a table of paths,
// checks every argument the client passes, logs each bind and read, and fails the test on any
// call the client must not make.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "com_test_support.h"
#include "joblist.h"

namespace com_test {

const IID kNcVariableServiceIid = JOBLIST_IID_NcVariableService_INIT;

// How a value or a quality is delivered.
enum class Shape {
    VariantI2,   // VT_ARRAY|VT_VARIANT holding VT_I2 elements
    VariantI4,   // VT_ARRAY|VT_VARIANT holding VT_I4 elements
    I2Array,     // VT_ARRAY|VT_I2
    I4Array,     // VT_ARRAY|VT_I4: not accepted by the client
    EmptyArray,  // VT_ARRAY|VT_VARIANT without elements
    Scalar,      // a plain VT_I2, not an array
    Mislabelled  // VT_ARRAY|VT_VARIANT naming an array of VT_I2 elements
};

struct Answer {
    int32_t value = 0;
    Shape shape = Shape::VariantI2;
    LONG lowerBound = 0;
    HRESULT result = S_OK;
    int32_t quality = 192;
    Shape qualityShape = Shape::VariantI2;
};

constexpr const char* kMaxChannelsPath = "/NCK/Configuration/maxnumChannels";
inline std::string ChannelPath(int channel) {
    return "/NCK/Configuration/chanAssignment[" + std::to_string(channel) + "]";
}

// Builds a one-element value of the shape; a second element after it holds a decoy that a
// client reading the wrong element would take. E_OUTOFMEMORY when memory runs out.
inline HRESULT FillShape(Shape shape, int32_t value, LONG lowerBound, VARIANT* out) {
    VariantInit(out);
    if (shape == Shape::Scalar) {
        out->vt = VT_I2;
        out->iVal = static_cast<SHORT>(value);
        return S_OK;
    }
    VARTYPE element = VT_VARIANT;
    if (shape == Shape::I2Array || shape == Shape::Mislabelled)
        element = VT_I2;
    if (shape == Shape::I4Array)
        element = VT_I4;
    ULONG count = shape == Shape::EmptyArray ? 0 : 2;
    SAFEARRAY* array = SafeArrayCreateVector(element, lowerBound, count);
    if (array == nullptr)
        return E_OUTOFMEMORY;
    int32_t decoy = value == 0 ? 1 : 0;
    if (element == VT_VARIANT && count != 0) {
        VARIANT* items = static_cast<VARIANT*>(array->pvData);
        for (int i = 0; i < 2; ++i) {
            items[i].vt = shape == Shape::VariantI4 ? VT_I4 : VT_I2;
            items[i].lVal = 0;
            int32_t v = i == 0 ? value : decoy;
            if (shape == Shape::VariantI4) {
                items[i].lVal = v;
            } else {
                items[i].iVal = static_cast<SHORT>(v);
            }
        }
    } else if (element == VT_I2) {
        static_cast<SHORT*>(array->pvData)[0] = static_cast<SHORT>(value);
        static_cast<SHORT*>(array->pvData)[1] = static_cast<SHORT>(decoy);
    } else if (element == VT_I4) {
        static_cast<LONG*>(array->pvData)[0] = value;
    }
    out->vt = VT_ARRAY | (shape == Shape::I2Array   ? VT_I2
                          : shape == Shape::I4Array ? VT_I4
                                                    : VT_VARIANT);
    out->parray = array;
    return S_OK;
}

class FakeNcService : public NcVariableService {
  public:
    FakeNcService(std::string machine, std::vector<std::string>* log, bool bindable = true)
        : machine_(std::move(machine)), log_(log), bindable_(bindable) {}

    std::map<std::string, Answer> answers;  // by variable path
    ULONG references = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        if (memcmp(&iid, &kNcVariableServiceIid, sizeof iid) != 0) {
            ADD_FAILURE() << machine_ << ": asked for another interface";
            return E_NOINTERFACE;
        }
        if (!bindable_) {
            log_->push_back("refuse " + machine_);
            return E_FAIL;
        }
        log_->push_back("bind " + machine_);
        AddRef();
        *object = static_cast<NcVariableService*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override {
        if (references == 0) {
            ADD_FAILURE() << machine_ << ": released more often than referenced";
            return 0;
        }
        return --references;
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

    HRESULT STDMETHODCALLTYPE ReadVariables(VARIANT items, VARIANT* optional, LONG zero,
                                            VARIANT* values, VARIANT* further,
                                            VARIANT* qualities) override {
        std::string path = PathOf(items);
        log_->push_back("read " + machine_ + " " + path);
        CheckArguments(optional, zero, values, further, qualities);
        auto found = answers.find(path);
        if (found == answers.end()) {
            ADD_FAILURE() << machine_ << ": unexpected read of " << path;
            return E_FAIL;
        }
        const Answer& answer = found->second;
        if (FAILED(answer.result))
            return answer.result;
        further->vt = VT_BSTR;  // something the client must clear
        further->bstrVal = SysAllocStringLen(nullptr, 4);
        if (further->bstrVal == nullptr)
            return E_OUTOFMEMORY;
        HRESULT filled = FillShape(answer.shape, answer.value, answer.lowerBound, values);
        if (SUCCEEDED(filled))
            filled = FillShape(answer.qualityShape, answer.quality, 0, qualities);
        return FAILED(filled) ? filled : answer.result;
    }

  private:
    HRESULT Unexpected(const char* method) {
        ADD_FAILURE() << machine_ << ": unexpected call of " << method;
        return E_NOTIMPL;
    }

    std::string PathOf(const VARIANT& items) {
        SAFEARRAY* array = items.parray;
        if (items.vt != (VT_ARRAY | VT_BSTR) || array == nullptr || array->cDims != 1 ||
            array->rgsabound[0].lLbound != 0 || array->rgsabound[0].cElements != 1) {
            ADD_FAILURE() << machine_ << ": items are not a one-element BSTR vector from 0";
            return "?";
        }
        return Narrow(static_cast<BSTR*>(array->pvData)[0]);
    }

    void CheckArguments(VARIANT* optional, LONG zero, VARIANT* values, VARIANT* further,
                        VARIANT* qualities) {
        EXPECT_TRUE(optional != nullptr && optional->vt == VT_ERROR &&
                    optional->scode == DISP_E_PARAMNOTFOUND)
            << machine_ << ": the optional argument is not an omitted one";
        EXPECT_EQ(zero, 0);
        for (VARIANT* out : {values, further, qualities}) {
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(out->vt, VT_EMPTY) << machine_ << ": an out argument is not empty";
        }
    }

    std::string machine_;
    std::vector<std::string>* log_;
    bool bindable_;
};

}  // namespace com_test
