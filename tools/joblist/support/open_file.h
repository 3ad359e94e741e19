// Owns one file open for reading, and streams a part of it in chunks.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

namespace joblist_tool {

constexpr size_t kChunk = 64 * 1024;

// Owns one open file.
class File {
  public:
    explicit File(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() {
        if (file_ != nullptr)
            std::fclose(file_);
    }
    std::FILE* get() const { return file_; }

  private:
    std::FILE* file_;
};

// Feeds [from, to) of a file (to < 0: its end) to the sink's Add(bytes, length) in chunks.
template <typename Sink>
bool Stream(const std::string& path, long long from, long long to, Sink& sink) {
    File file(path);
    if (file.get() == nullptr || fseeko(file.get(), from, SEEK_SET) != 0)
        return false;
    char chunk[kChunk];
    long long left = to < 0 ? -1 : to - from;
    while (left != 0) {
        size_t wanted = left < 0 ? sizeof chunk : std::min<size_t>(sizeof chunk, size_t(left));
        size_t read = std::fread(chunk, 1, wanted, file.get());
        if (read == 0)
            break;
        sink.Add(chunk, read);
        if (left > 0)
            left -= static_cast<long long>(read);
    }
    return true;
}

}  // namespace joblist_tool
