// A file in the process's private folder (startup_folder.h), removed when it goes out of scope, and
// with the folder when a signal ends the run.
#pragma once

#include <cstdio>
#include <string>

namespace joblist_tool {

class TemporaryFile {
  public:
    // "<folder>/<stem>-XXXXXX", made so that no other process can have made it first, open for
    // writing; Path() is empty when it cannot be made.
    explicit TemporaryFile(const char* stem);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    std::FILE* Stream() { return stream_; }
    // Closes the stream; false when a write did not reach the file.
    bool Close();
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    std::FILE* stream_ = nullptr;
};

}  // namespace joblist_tool
