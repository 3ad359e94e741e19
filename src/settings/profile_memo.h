// Remembered profile answers for the duration of start-up.
#pragma once

#include <cstdint>

// While one lives, the profile functions that start-up's requests reach answer each distinct
// request once: a request repeated with the same file, section, key, default and size gets the
// remembered answer (the same result and the same bytes in the buffer) without a call. Start-up
// asks the same keys again for a channel listed in several sets, and each call of the provider
// library's or the system's functions costs a file look-up. The memo stands in front of the bound functions
// (gProfileBinding) unless they are the core's reader, which answers from its parsed files; then
// it stands in front of the system's functions that the reader leaves some files to
// (profile::SetSystemFunctions), and natively, where there are none, it does nothing. Restores
// what it replaced when it ends; a memo begun while another lives shares it. When the memory for
// an answer cannot be allocated the call is simply made.
class ProfileMemo {
  public:
    ProfileMemo();
    ~ProfileMemo();
    ProfileMemo(const ProfileMemo&) = delete;
    ProfileMemo& operator=(const ProfileMemo&) = delete;

    // Calls passed on since the outermost memo began.
    static int32_t CallsMade();

  private:
    bool owner_ = false;  // an inner memo leaves the outer one's table alone
};
