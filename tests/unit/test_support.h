// Small helpers for the unit tests: a temporary folder and whole-file reads and writes.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "../common/whole_file.h"

namespace testing_support {

class TemporaryFolder {
  public:
    TemporaryFolder() {
        // An array, not a pointer to the literal, because mkdtemp writes the unique name over the
        // X characters in place.
        char pattern[] = "/tmp/joblist-test-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TemporaryFolder() {
        std::string command = "rm -rf '" + path_ + "'";
        if (system(command.c_str()) != 0)
            perror("rm");
    }
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    // Binary mode keeps CR LF as given. A file that cannot be opened is passed over without a
    // message, so a test notices it by the content it reads later.
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

inline bool ReadFile(const std::string& path, std::string* bytes) {
    return whole_file::Read(path, bytes);
}

inline std::string FileContent(const std::string& path) {
    std::string bytes;
    // The marker keeps a failed read apart from an empty file.
    return ReadFile(path, &bytes) ? bytes : std::string("<missing>");
}

}  // namespace testing_support
