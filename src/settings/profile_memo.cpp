// The answers are kept in a small hash table of single allocations: each entry holds its encoded
// request and the bytes the answer left in the buffer.
#include "settings/profile_memo.h"

#include <cstring>
#include <new>

#include "common/hash.h"
#include "profile/profile_files.h"
#include "settings/settings.h"

namespace {

constexpr size_t kBucketCount = 1024;  // start-up of the largest panel makes about 900 requests

struct Entry {
    Entry* next;
    uint32_t hash;
    size_t requestLength;
    DWORD result;
    size_t answerLength;
    // followed by the request bytes, then the answer bytes
    char* Request() { return reinterpret_cast<char*>(this + 1); }
    char* Answer() { return Request() + requestLength; }
};

// Where the memo stands: in front of the bound functions (the provider library's), or, when the
// core's reader is bound, in front of the system's functions that it leaves some files to.
enum class MemoPlace { Binding, SystemReads };

struct MemoState {
    bool active = false;
    MemoPlace place = MemoPlace::Binding;
    ProfileBinding saved = {};
    Entry** buckets = nullptr;
    int32_t callsMade = 0;
};
MemoState gMemo;

// The request as one byte string: kind, size, then each text with a marker for null.
class Request {
  public:
    explicit Request(char kind) { Put(&kind, 1); }
    void PutText(const char* text) {
        char marker = text != nullptr ? 1 : 0;
        Put(&marker, 1);
        if (text != nullptr)
            Put(text, strlen(text) + 1);
    }
    void PutNumber(uint32_t number) { Put(&number, sizeof number); }
    bool Fits() const { return fits_; }
    const char* Bytes() const { return bytes_; }
    size_t Length() const { return length_; }
    uint32_t Hash() const {
        return text::HashUnits(reinterpret_cast<const uint8_t*>(bytes_), length_);
    }

  private:
    void Put(const void* data, size_t size) {
        if (!fits_ || size > sizeof bytes_ - length_) {
            fits_ = false;
            return;
        }
        memcpy(bytes_ + length_, data, size);
        length_ += size;
    }
    char bytes_[1024];
    size_t length_ = 0;
    bool fits_ = true;
};

Entry* Find(const Request& request, uint32_t hash) {
    for (Entry* e = gMemo.buckets[hash % kBucketCount]; e != nullptr; e = e->next) {
        if (e->hash == hash && e->requestLength == request.Length() &&
            memcmp(e->Request(), request.Bytes(), request.Length()) == 0) {
            return e;
        }
    }
    return nullptr;
}

void Remember(const Request& request, uint32_t hash, DWORD result, const char* answer,
              size_t answerLength) {
    void* memory = ::operator new(sizeof(Entry) + request.Length() + answerLength, std::nothrow);
    if (memory == nullptr)
        return;  // asked again next time
    Entry* entry = static_cast<Entry*>(memory);
    entry->hash = hash;
    entry->requestLength = request.Length();
    entry->result = result;
    entry->answerLength = answerLength;
    memcpy(entry->Request(), request.Bytes(), request.Length());
    if (answerLength > 0)
        memcpy(entry->Answer(), answer, answerLength);
    Entry*& bucket = gMemo.buckets[hash % kBucketCount];
    entry->next = bucket;
    bucket = entry;
}

// The bytes a string read wrote: the text and its terminator, and for a list (of sections or of
// keys) the second terminator after it; never more than the buffer.
size_t AnswerLength(bool list, DWORD result, DWORD size) {
    size_t written = static_cast<size_t>(result) + (list ? 2 : 1);
    return written < size ? written : size;
}

DWORD WINAPI RememberedString(const char* section, const char* key, const char* defaultValue,
                              char* buffer, DWORD size, const char* file) {
    Request request('s');
    request.PutNumber(size);
    request.PutText(section);
    request.PutText(key);
    request.PutText(defaultValue);
    request.PutText(file);
    uint32_t hash = request.Hash();
    if (request.Fits()) {
        if (Entry* known = Find(request, hash)) {
            if (known->answerLength > 0)
                memcpy(buffer, known->Answer(), known->answerLength);
            return known->result;
        }
    }
    ++gMemo.callsMade;
    DWORD result = gMemo.saved.ReadProfileString(section, key, defaultValue, buffer, size, file);
    if (request.Fits() && buffer != nullptr)
        Remember(request, hash, result, buffer,
                 AnswerLength(section == nullptr || key == nullptr, result, size));
    return result;
}

UINT WINAPI RememberedInt(const char* section, const char* key, INT defaultValue,
                          const char* file) {
    Request request('i');
    request.PutNumber(static_cast<uint32_t>(defaultValue));
    request.PutText(section);
    request.PutText(key);
    request.PutText(file);
    uint32_t hash = request.Hash();
    if (request.Fits()) {
        if (Entry* known = Find(request, hash))
            return known->result;
    }
    ++gMemo.callsMade;
    UINT result = gMemo.saved.ReadProfileInt(section, key, defaultValue, file);
    if (request.Fits())
        Remember(request, hash, result, nullptr, 0);
    return result;
}

}  // namespace

ProfileMemo::ProfileMemo() {
    if (gMemo.active)
        return;
    gMemo.callsMade = 0;
    bool coreReader = gProfileBinding.ReadProfileString == profile::ProfileString();
    profile::SystemReads system = profile::SystemFunctions();
    // The core's reader answers from the parsed files: a memo in front of it costs more than the
    // read. Only what it leaves to the system is worth remembering, and natively there is none.
    if (coreReader && system.readString == nullptr)
        return;
    gMemo.buckets = new (std::nothrow) Entry*[kBucketCount]();
    if (gMemo.buckets == nullptr)
        return;  // no memo: every call is made
    gMemo.active = true;
    owner_ = true;
    if (coreReader) {
        gMemo.place = MemoPlace::SystemReads;
        gMemo.saved.ReadProfileString = system.readString;
        gMemo.saved.ReadProfileInt = system.readInt;
        profile::SetSystemFunctions(profile::SystemReads{&RememberedString, &RememberedInt});
        return;
    }
    gMemo.place = MemoPlace::Binding;
    gMemo.saved = gProfileBinding;
    gProfileBinding.ReadProfileString = &RememberedString;
    gProfileBinding.ReadProfileInt = &RememberedInt;
}

ProfileMemo::~ProfileMemo() {
    if (!owner_)
        return;
    if (gMemo.place == MemoPlace::SystemReads) {
        profile::SetSystemFunctions(
            profile::SystemReads{gMemo.saved.ReadProfileString, gMemo.saved.ReadProfileInt});
    } else {
        gProfileBinding.ReadProfileString = gMemo.saved.ReadProfileString;
        gProfileBinding.ReadProfileInt = gMemo.saved.ReadProfileInt;
    }
    for (size_t i = 0; i < kBucketCount; ++i) {
        for (Entry* e = gMemo.buckets[i]; e != nullptr;) {
            Entry* next = e->next;
            ::operator delete(e);
            e = next;
        }
    }
    delete[] gMemo.buckets;
    gMemo.buckets = nullptr;
    gMemo.active = false;
}

int32_t ProfileMemo::CallsMade() {
    return gMemo.callsMade;
}
