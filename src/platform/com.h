// COM types (BSTR, VARIANT, SAFEARRAY, interfaces) and the one RAII owner of each.
// On Win32 they are the system's; natively they come from joblist_com.h with the same layouts.
#pragma once

#include "joblist.h"

#include <cstddef>
#include <utility>

namespace platform {

// Owns one resource of a handle-like type and frees it with Free when it goes out of scope or is
// replaced; movable, not copyable. A null value owns nothing.
template <typename T, auto Free>
class UniqueResource {
  public:
    UniqueResource() = default;
    explicit UniqueResource(T value) : value_(value) {}
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~UniqueResource() { reset(); }

    T get() const { return value_; }
    explicit operator bool() const { return value_ != nullptr; }
    T release() { return std::exchange(value_, nullptr); }
    void reset(T value = nullptr) {
        if (value_ != nullptr)
            Free(value_);
        value_ = value;
    }

  private:
    T value_ = nullptr;
};

namespace com_free {
inline void Bstr(BSTR value) {
    SysFreeString(value);
}
inline void SafeArray(SAFEARRAY* value) {
    SafeArrayDestroy(value);
}
}  // namespace com_free

using UniqueBstr = UniqueResource<BSTR, com_free::Bstr>;
using UniqueSafeArray = UniqueResource<SAFEARRAY*, com_free::SafeArray>;

// A BSTR of the ANSI text in UTF-16; empty (null) when the allocation fails.
UniqueBstr BstrFromAnsi(const char* ansi);

// Binds a display name to an object as CoGetObject does (natively through the core's own binder).
// A program that links the core in may put a binder of its own in front of it, for that copy
// alone: the joblist command remembers within one run the names that could not be bound. The
// library never has one. Null takes it away.
using ObjectBinder = HRESULT (*)(LPCOLESTR displayName, REFIID iid, void** object);
void PutBinderInFront(ObjectBinder binder);
HRESULT BindObject(LPCOLESTR displayName, REFIID iid, void** object);

// A VARIANT that initialises itself and is cleared when it goes out of scope.
class UniqueVariant {
  public:
    UniqueVariant() { VariantInit(&value_); }
    UniqueVariant(const UniqueVariant&) = delete;
    UniqueVariant& operator=(const UniqueVariant&) = delete;
    ~UniqueVariant() { VariantClear(&value_); }

    VARIANT* get() { return &value_; }
    const VARIANT* get() const { return &value_; }
    // Clears the old value before handing out the address for an out parameter.
    VARIANT* put() {
        VariantClear(&value_);
        return &value_;
    }

  private:
    VARIANT value_;
};

// Access to a SAFEARRAY's elements of type Element for the lifetime of the object. Refused
// (data() null) when the array is null, cannot be locked, or its elements are not of
// Element's size: they would be read past their end.
template <typename Element>
class SafeArrayDataAccess {
  public:
    explicit SafeArrayDataAccess(SAFEARRAY* array) {
        void* data = nullptr;
        if (array == nullptr || array->cbElements != sizeof(Element) ||
            FAILED(SafeArrayAccessData(array, &data))) {
            return;
        }
        array_ = array;
        data_ = static_cast<Element*>(data);
    }
    SafeArrayDataAccess(const SafeArrayDataAccess&) = delete;
    SafeArrayDataAccess& operator=(const SafeArrayDataAccess&) = delete;
    ~SafeArrayDataAccess() {
        if (array_ != nullptr)
            SafeArrayUnaccessData(array_);
    }
    Element* data() const { return data_; }
    explicit operator bool() const { return data_ != nullptr; }

  private:
    SAFEARRAY* array_ = nullptr;
    Element* data_ = nullptr;
};

// Holds one reference to a COM interface.
template <typename Interface>
class ComPtr {
  public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() { reset(); }

    Interface* get() const { return value_; }
    Interface* operator->() const { return value_; }
    explicit operator bool() const { return value_ != nullptr; }
    void reset() {
        if (value_ != nullptr)
            std::exchange(value_, nullptr)->Release();
    }
    // Releases the old reference before handing out the address for an out parameter.
    void** put_void() {
        reset();
        return reinterpret_cast<void**>(&value_);
    }

  private:
    Interface* value_ = nullptr;
};

}  // namespace platform
