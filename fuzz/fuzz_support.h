// Shared pieces of the fuzz targets: a reader that takes fields from the fuzz input, the check
// that turns a broken promise into a crash libFuzzer reports, and a scratch folder per process.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "../tests/common/whole_file.h"

// A violated invariant is a finding just like a sanitizer report.
#define FUZZ_CHECK(condition)                                                             \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            abort();                                                                      \
        }                                                                                 \
    } while (0)

namespace fuzzing {

// Takes header bytes and newline-ended text fields from the front of the input, so seeds stay
// readable: "<bytes><field>\n<field>\n<the rest>".
class InputReader {
  public:
    InputReader(const uint8_t* data, size_t size)
        : data_(reinterpret_cast<const char*>(data)), size_(size) {}

    uint8_t TakeByte() {
        if (position_ == size_)
            return 0;
        return static_cast<uint8_t>(data_[position_++]);
    }

    // Text up to the next line feed (not included) or the end of the input.
    std::string TakeLine() {
        const char* start = data_ + position_;
        const void* lineFeed = memchr(start, '\n', size_ - position_);
        size_t length =
            lineFeed != nullptr ? static_cast<const char*>(lineFeed) - start : size_ - position_;
        position_ += length;
        if (position_ < size_)
            ++position_;
        return std::string(start, length);
    }

    // Text up to the separator (not included) or the end; the separator is consumed.
    std::string TakeUntil(const char* separator) {
        std::string rest(data_ + position_, size_ - position_);
        size_t found = rest.find(separator);
        if (found == std::string::npos) {
            position_ = size_;
            return rest;
        }
        position_ += found + strlen(separator);
        return rest.substr(0, found);
    }

    std::string TakeRest() {
        std::string rest(data_ + position_, size_ - position_);
        position_ = size_;
        return rest;
    }

  private:
    const char* data_;
    size_t size_;
    size_t position_ = 0;
};

// True when the field of `capacity` bytes holds a terminator.
inline bool IsTerminated(const char* field, size_t capacity) {
    return memchr(field, '\0', capacity) != nullptr;
}

// One scratch folder for the whole fuzzing process, removed when it exits.
class ScratchFolder {
  public:
    static const std::string& Path() {
        static ScratchFolder folder;
        return folder.path_;
    }

  private:
    ScratchFolder() {
        const char* base = getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/joblist-fuzz-XXXXXX";
        char* made = mkdtemp(&pattern[0]);
        FUZZ_CHECK(made != nullptr);
        path_ = made;
    }
    ~ScratchFolder() {
        std::string command = "rm -rf '" + path_ + "'";
        if (system(command.c_str()) != 0)
            perror("rm");
    }
    std::string path_;
};

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    FUZZ_CHECK(fclose(file) == 0);
}

inline std::string ReadWholeFile(const std::string& path) {
    return whole_file::ReadOrEmpty(path);
}

}  // namespace fuzzing
