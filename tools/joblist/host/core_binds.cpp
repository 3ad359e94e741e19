/*
 * Puts a function in front of the platform's binder that answers repeated binds of a failed name
 * from a list. A RememberingBindFailures object made with true installs it and, on destruction,
 * removes it and empties the list. That list is shared by the whole process, so such objects must
 * not overlap.
 */
#include "host/core_binds.h"

#include <string>
#include <vector>

#include "platform/com.h"

namespace joblist_tool {
namespace {

struct BindFailure {
    std::basic_string<OLECHAR> displayName;
    HRESULT result;
};
std::vector<BindFailure> gBindFailures;

HRESULT BindRememberingFailures(LPCOLESTR displayName, REFIID iid, void** object) {
    if (displayName == nullptr || object == nullptr)
        return CoGetObject(displayName, nullptr, iid, object);
    for (const BindFailure& failure : gBindFailures) {
        if (failure.displayName == displayName) {
            *object = nullptr;
            return failure.result;
        }
    }
    HRESULT result = CoGetObject(displayName, nullptr, iid, object);
    // Successes are not stored, so each later bind of such a name asks the system again.
    if (FAILED(result))
        gBindFailures.push_back(BindFailure{displayName, result});
    return result;
}

}  // namespace

RememberingBindFailures::RememberingBindFailures(bool remember) : remember_(remember) {
    if (remember_)
        platform::PutBinderInFront(&BindRememberingFailures);
}

RememberingBindFailures::~RememberingBindFailures() {
    if (!remember_)
        return;
    platform::PutBinderInFront(nullptr);
    gBindFailures.clear();
}

}  // namespace joblist_tool
