// The byte stream of the language server: messages come on stdin and go out on the stdout the
// process was started with. Everything else that would write to stdout (the library, a service)
// is sent to stderr instead, so that no stray byte breaks a message (lsp_channel_posix.cpp,
// lsp_channel_win32.cpp).
#pragma once

#include <cstddef>
#include <string>

namespace joblist_tool {

// What the server reads its messages from and writes its answers to.
class LspStream {
  public:
    virtual ~LspStream() = default;
    // Up to `capacity` bytes of input, waiting for some; 0 at the end of the input.
    virtual size_t Read(char* buffer, size_t capacity) = 0;
    // Whether input is waiting that Read would return without blocking.
    virtual bool InputWaiting() const = 0;
    // Writes all of it; false when the client went away.
    virtual bool Write(const std::string& bytes) = 0;
};

class LspChannel : public LspStream {
  public:
    // Takes stdout for the messages and points descriptor 1 at stderr. False when it cannot.
    bool Open();
    size_t Read(char* buffer, size_t capacity) override;
    bool InputWaiting() const override;
    bool Write(const std::string& bytes) override;

  private:
    int output_ = -1;
};

}  // namespace joblist_tool
