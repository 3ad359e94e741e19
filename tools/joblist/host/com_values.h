// What the command's services exchange with the library over COM: texts between the tool's 8-bit
// strings and the library's BSTRs, the items of a ReadVariables call, and interface ids.
#pragma once

#include <cstring>
#include <optional>
#include <string>

#include "host/library.h"
#include "joblist.h"

namespace joblist_tool {

// Code units up to 0xFF become the byte of that value, others '?': the drive's names and the NC
// variable paths are plain ASCII.
std::string FromWide(const OLECHAR* text);
void AppendNarrow(std::string& out, const OLECHAR* text);
std::u16string ToWide(const std::string& text);

// The first item of a ReadVariables call, a variable's path; nothing when the items are no
// array of BSTR.
std::optional<std::string> FirstItem(const ComFunctions& com, const VARIANT& items);

constexpr IID kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kIidDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kIidNcVariableService = JOBLIST_IID_NcVariableService_INIT;

inline bool SameIid(const IID& a, const IID& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The reference count of a COM object the command hands out: it lives until the last Release.
template <typename Interface>
class Counted : public Interface {
  public:
    virtual ~Counted() = default;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

  private:
    ULONG references_ = 1;
};

}  // namespace joblist_tool
