// The command's SHA-256 (tools/joblist/sha256.h) against the standard's test vectors, across the
// padding's block boundaries, added in pieces, and over a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "support/sha256.h"

namespace {

using joblist_tool::FileSha256Hex;
using joblist_tool::Sha256;
using joblist_tool::Sha256Hex;

// The fixed digests here are what anchors the other two tests, which only compare results with
// Sha256Hex and would miss an error that both sides share.
TEST(Sha256, StandardVectors) {
    // Padding adds one byte for the one bit and eight for the length, so 55 bytes fill a 64-byte
    // block exactly (55 + 1 + 8) and 56 need a second one; 119 and 120 repeat this one block
    // later.
    const struct {
        const char* name;
        std::string message;
        const char* digest;
    } cases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"896 bits",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrl"
         "mnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"a million a", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // Where the length no longer fits the block after the one bit, and on either side.
        {"55 a", std::string(55, 'a'),
         "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {"56 a", std::string(56, 'a'),
         "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {"63 a", std::string(63, 'a'),
         "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {"64 a", std::string(64, 'a'),
         "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {"65 a", std::string(65, 'a'),
         "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {"119 a", std::string(119, 'a'),
         "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {"120 a", std::string(120, 'a'),
         "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sha256Hex(c.message), c.digest);
    }
}

TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
    std::string message;
    // The cast keeps the low eight bits: i = 36 gives 255 and i = 37 gives 262, stored as 6. As 7
    // is odd, 256 bytes in a row all differ, so a dropped or swapped piece changes the message.
    for (int i = 0; i < 1000; ++i)
        message += static_cast<char>(i * 7 + 3);
    // Pieces of 64 stay aligned with the hash's blocks, while 63 and 65 shift by one byte on each
    // call.
    for (size_t piece : {size_t(1), size_t(3), size_t(55), size_t(63), size_t(64), size_t(65)}) {
        SCOPED_TRACE(piece);
        Sha256 hash;
        // The last piece is usually short: with 64, fifteen whole pieces leave 40 bytes, which
        // std::min picks.
        for (size_t at = 0; at < message.size(); at += piece)
            hash.Add(message.data() + at, std::min(piece, message.size() - at));
        EXPECT_EQ(joblist_tool::DigestHex(hash.Finish()), Sha256Hex(message));
    }
}

TEST(Sha256, FileReadInBlocks) {
    std::string path = testing::TempDir() + "sha256-test.bin";
    // Longer than one read block, and not a multiple of it.
    std::string bytes(200000, '\0');
    // 251 is prime, so power-of-two read blocks start at different values and one read twice or
    // out of order would show.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 251);
    // Binary mode matters on Windows, where text mode would write each byte 10 as two.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    // Closing flushes what stdio still buffers, so the hash sees all 200000 bytes.
    std::fclose(file);
    std::string hex, error;
    ASSERT_TRUE(FileSha256Hex(path, hex, error)) << error;
    EXPECT_EQ(hex, Sha256Hex(bytes));
    // Besides cleaning up, this sets up the failure case: a missing file must give false and a
    // message.
    std::remove(path.c_str());
    EXPECT_FALSE(FileSha256Hex(path, hex, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
