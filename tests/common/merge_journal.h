// The merge as the tests see it: what one merge makes of a saved file, part-program text to merge,
// and merge journals made by hand in the layout the README gives ("The merge journal"), for the
// tests and the fuzz target that hand the merge journals it did not write. Portable: the Win32
// test programs use it too.
#pragma once

#include <cstdint>
#include <string>

namespace merge_journal {

// Part-program text without any "M17" or NUL, cut to the wanted length; lines end as given.
inline std::string Program(size_t length, char axis = 'X', const char* lineEnd = "\n") {
    std::string text;
    for (int line = 1; text.size() < length; ++line)
        text += "N" + std::to_string(line) + " G1 " + axis + std::to_string(line % 97) + lineEnd;
    text.resize(length);
    return text;
}

// What one merge of the temporary content makes of the saved content: from the first "M17" of the
// last 512 bytes (before any NUL among them) on, the temporary content; an empty one, or no "M17",
// leaves it as it is.
inline std::string Merged(const std::string& saved, const std::string& temporary) {
    size_t window = saved.size() < 512 ? saved.size() : 512;
    std::string tail = saved.substr(saved.size() - window);
    size_t found = tail.substr(0, tail.find('\0')).find("M17");
    if (found == std::string::npos || temporary.empty())
        return saved;
    return saved.substr(0, saved.size() - window + found) + temporary;
}

struct Identity {
    uint64_t volume = 0;
    uint64_t index = 0;
};

struct Fields {
    uint8_t version = 2;
    uint64_t oldLength = 0;
    uint64_t position = 0;
    Identity saved;
    Identity temporary;
    uint64_t temporarySize = 0;
    uint64_t temporaryModified = 0;
    uint32_t fingerprint = 0;
    uint16_t fingerprintLength = 0;
    std::string name;
    std::string oldTail;
    bool committed = false;
};

inline uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void Put(std::string* out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out->push_back(static_cast<char>(value >> (8 * i)));
}

// The record with its CRC, and the commit mark when committed.
inline std::string Encode(const Fields& fields) {
    std::string out = std::string("JLMERGE") + static_cast<char>(fields.version);
    Put(&out, fields.oldLength, 8);
    Put(&out, fields.position, 8);
    Put(&out, fields.saved.volume, 8);
    Put(&out, fields.saved.index, 8);
    Put(&out, fields.temporary.volume, 8);
    Put(&out, fields.temporary.index, 8);
    Put(&out, fields.temporarySize, 8);
    Put(&out, fields.temporaryModified, 8);
    Put(&out, fields.fingerprint, 4);
    Put(&out, fields.fingerprintLength, 2);
    Put(&out, fields.oldTail.size(), 2);
    Put(&out, fields.name.size(), 2);
    out += fields.name;
    out += fields.oldTail;
    uint32_t crc = Crc32(out);
    Put(&out, crc, 4);
    if (fields.committed) {
        out += "COMMITTD";
        Put(&out, crc, 4);
    }
    return out;
}

// The fields of the journal that a merge of `temporary` into `saved` at its first "M17" in the
// last 512 bytes writes (the identities and the time are the caller's); empty name when the
// saved content has no "M17" there.
inline Fields ForMerge(const std::string& name, const std::string& saved,
                       const std::string& temporary) {
    Fields fields;
    size_t window = saved.size() < 512 ? saved.size() : 512;
    std::string tail = saved.substr(saved.size() - window);
    size_t found = tail.substr(0, tail.find('\0')).find("M17");
    if (found == std::string::npos)
        return fields;
    fields.name = name;
    fields.oldLength = saved.size();
    fields.position = saved.size() - window + found;
    fields.oldTail = saved.substr(fields.position);
    size_t prefix = fields.position < 512 ? size_t(fields.position) : 512;
    fields.fingerprintLength = static_cast<uint16_t>(prefix);
    fields.fingerprint = Crc32(saved.substr(fields.position - prefix, prefix));
    fields.temporarySize = temporary.size();
    return fields;
}

}  // namespace merge_journal
