/*
 * Makes a uniquely named file in the process's folder, holds it open for writing, and closes then
 * unlinks it at destruction; an empty path marks one that could not be made.
 */
#include "host/temporary_file.h"

#include <stdlib.h>
#include <unistd.h>

#include "host/startup_folder.h"

namespace joblist_tool {

TemporaryFile::TemporaryFile(const char* stem) {
    std::string error;
    std::string folder = ProcessFolder(error);
    if (folder.empty())
        return;
    path_ = folder + "/" + stem + "-XXXXXX";
    // mkstemp writes the final name over the X's in path_, so the later unlink finds the right
    // file.
    int descriptor = mkstemp(path_.data());
    stream_ = descriptor >= 0 ? fdopen(descriptor, "wb") : nullptr;
    if (stream_ == nullptr) {
        if (descriptor >= 0) {
            close(descriptor);
            unlink(path_.c_str());
        }
        path_.clear();
    }
}

TemporaryFile::~TemporaryFile() {
    Close();
    if (!path_.empty())
        unlink(path_.c_str());
}

bool TemporaryFile::Close() {
    if (stream_ == nullptr)
        return true;
    bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    return closed;
}

}  // namespace joblist_tool
