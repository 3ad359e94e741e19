// A file rewritten in place at once, as an editor saves it: the new bytes go to a temporary file
// beside it, which, on the disk, then takes the file's name and permissions. A reader sees the
// old file or the new one, never a part of either, and a failure at any step leaves the file as
// it was.
#pragma once

#include <string>

#include "support/file_kind.h"

namespace joblist_tool {

class FileRewrite {
  public:
    // Refuses a symbolic link (what it points to is the user's to name), anything but a regular
    // file, and a file that is read-only or that the user may not write: Ready() is then false
    // and Reason() says why.
    explicit FileRewrite(const std::string& path);
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;
    // Removes the temporary file unless Commit() put it in the file's place.
    ~FileRewrite();

    bool Ready() const { return temporary_ >= 0 || handle_ != nullptr; }
    const std::string& Reason() const { return reason_; }
    // Writes the next bytes of the new file; false (Reason()) when they could not be written.
    bool Write(const char* bytes, size_t length);
    // Puts the new file in the old one's place: flushed to the disk, given the old one's
    // permissions, renamed over it. Refused when the file changed since it was opened.
    bool Commit();

  private:
    void Discard();

    std::string path_;
    std::string temporaryPath_;
    std::string reason_;
    int temporary_ = -1;      // natively the descriptor of the temporary file
    void* handle_ = nullptr;  // on Windows its handle
    ChangeMark before_;       // the file as it was opened
    unsigned long mode_ = 0;  // natively its permissions, on Windows its attributes
};

}  // namespace joblist_tool
