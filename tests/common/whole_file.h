// The one read of a whole file for the tests, the fuzz targets and the benchmarks.
#pragma once

#include <cstdio>
#include <string>

namespace whole_file {

// The file's bytes; false (bytes emptied) when it cannot be opened.
inline bool Read(const std::string& path, std::string* bytes) {
    bytes->clear();
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char buffer[65536];
    size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes->append(buffer, read);
    fclose(file);
    return true;
}

// The file's bytes, or an empty text when it cannot be opened.
inline std::string ReadOrEmpty(const std::string& path) {
    std::string bytes;
    Read(path, &bytes);
    return bytes;
}

}  // namespace whole_file
