// SHA-256 (FIPS 180-4), the command's own, so that a page can name the exact panel files it was
// made from on both builds without a library beyond the system's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace joblist_tool {

class Sha256 {
  public:
    Sha256();
    void Add(const void* data, size_t size);
    // The digest of everything added; the object is spent afterwards.
    std::array<uint8_t, 32> Finish();

  private:
    void Compress(const uint8_t* block);

    uint32_t state_[8];
    uint8_t block_[64];
    size_t used_ = 0;      // bytes waiting in block_
    uint64_t length_ = 0;  // bytes added, 64 bits on both builds
};

// The digest in lower-case hexadecimal, as sha256sum prints it.
std::string Sha256Hex(const std::string& bytes);
std::string DigestHex(const std::array<uint8_t, 32>& digest);

// The digest of a file's bytes, read in blocks; false with the reason when it cannot be read.
bool FileSha256Hex(const std::string& path, std::string& hex, std::string& error);

}  // namespace joblist_tool
