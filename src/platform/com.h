// COM types (BSTR, VARIANT, SAFEARRAY, interfaces) and the one RAII owner of each.
// On Win32 they are the system's; natively they come from joblist_com.h with the same layouts.
#pragma once

#include "joblist.h"

#include <cstddef>
#include <utility>

namespace platform {

// Owns one BSTR; frees it with SysFreeString.
class UniqueBstr {
  public:
    UniqueBstr() = default;
    explicit UniqueBstr(BSTR value) : value_(value) {}
    UniqueBstr(const UniqueBstr&) = delete;
    UniqueBstr& operator=(const UniqueBstr&) = delete;
    UniqueBstr(UniqueBstr&& other) noexcept : value_(other.release()) {}
    UniqueBstr& operator=(UniqueBstr&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~UniqueBstr() { reset(); }

    BSTR get() const { return value_; }
    explicit operator bool() const { return value_ != nullptr; }
    BSTR release() { return std::exchange(value_, nullptr); }
    void reset(BSTR value = nullptr) {
        if (value_ != nullptr)
            SysFreeString(value_);
        value_ = value;
    }

    // A BSTR of the ANSI text in UTF-16; empty (null) when the allocation fails.
    static UniqueBstr FromAnsi(const char* ansi);

  private:
    BSTR value_ = nullptr;
};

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
    // Gives the value away (the caller clears it); this one is left empty.
    VARIANT release() {
        VARIANT out = value_;
        VariantInit(&value_);
        return out;
    }

  private:
    VARIANT value_;
};

// Owns one SAFEARRAY; destroys it with SafeArrayDestroy.
class UniqueSafeArray {
  public:
    UniqueSafeArray() = default;
    explicit UniqueSafeArray(SAFEARRAY* value) : value_(value) {}
    UniqueSafeArray(const UniqueSafeArray&) = delete;
    UniqueSafeArray& operator=(const UniqueSafeArray&) = delete;
    ~UniqueSafeArray() { reset(); }

    SAFEARRAY* get() const { return value_; }
    explicit operator bool() const { return value_ != nullptr; }
    SAFEARRAY* release() { return std::exchange(value_, nullptr); }
    void reset(SAFEARRAY* value = nullptr) {
        if (value_ != nullptr)
            SafeArrayDestroy(value_);
        value_ = value;
    }

  private:
    SAFEARRAY* value_ = nullptr;
};

// Access to a SAFEARRAY's data for the lifetime of the object.
class SafeArrayDataAccess {
  public:
    explicit SafeArrayDataAccess(SAFEARRAY* array) : array_(array) {
        if (array_ == nullptr || FAILED(SafeArrayAccessData(array_, &data_))) {
            array_ = nullptr;
            data_ = nullptr;
        }
    }
    SafeArrayDataAccess(const SafeArrayDataAccess&) = delete;
    SafeArrayDataAccess& operator=(const SafeArrayDataAccess&) = delete;
    ~SafeArrayDataAccess() {
        if (array_ != nullptr)
            SafeArrayUnaccessData(array_);
    }
    void* data() const { return data_; }
    explicit operator bool() const { return data_ != nullptr; }

  private:
    SAFEARRAY* array_ = nullptr;
    void* data_ = nullptr;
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
