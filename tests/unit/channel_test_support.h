// Test support for the channel configuration: in-memory profile files bound as the module's
// ProfileBinding, a capture of message boxes, and a text dump of the loaded configuration.
#pragma once

#include <string>
#include <vector>

#include "channels/channel_loader.h"
#include "settings/settings.h"

namespace channel_test {

// Profile files held in memory, answering with the contract of the platform's profile
// functions: the default for a missing key, values cut to size - 1, the key-name list for a null
// key. Sections and keys are matched without regard to case and kept in insertion order.
class ProfileFake {
  public:
    struct Read {
        std::string file;
        std::string section;
        std::string key;  // "<null>" for the key-name list
        unsigned size;    // 0 for integer reads
    };

    void Set(const std::string& file, const std::string& section, const std::string& key,
             const std::string& value);
    void Remove(const std::string& file, const std::string& section, const std::string& key);
    void Clear() {
        sections_.clear();
        reads_.clear();
    }
    // Adds the sections and keys of a profile text ("[section]", "key=value", ";" comments).
    void AddProfileText(const std::string& file, const std::string& profileText);
    // Same, from a file on disk; false when it cannot be read.
    bool AddProfileFile(const std::string& file, const std::string& path);

    const std::vector<Read>& reads() const { return reads_; }

    DWORD ReadString(const char* section, const char* key, const char* defaultValue, char* buffer,
                     DWORD size, const char* file);
    UINT ReadInt(const char* section, const char* key, INT defaultValue, const char* file);

  private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string file;
        std::string name;
        std::vector<Entry> entries;
    };
    Section* FindSection(const std::string& file, const std::string& section);
    const std::string* FindValue(const char* file, const char* section, const char* key);

    std::vector<Section> sections_;
    std::vector<Read> reads_;
};

// Binds gProfileBinding to a fake for the lifetime of the scope.
class ScopedProfileBinding {
  public:
    explicit ScopedProfileBinding(ProfileFake* fake);
    // Binds the platform's own reader instead.
    ScopedProfileBinding();
    ScopedProfileBinding(const ScopedProfileBinding&) = delete;
    ScopedProfileBinding& operator=(const ScopedProfileBinding&) = delete;
    ~ScopedProfileBinding();

  private:
    ProfileBinding saved_;
};

// Collects every message box shown while it lives.
class MessageCapture {
  public:
    struct Message {
        std::string caption;
        std::string text;
    };
    MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;
    ~MessageCapture();

    const std::vector<Message>& messages() const { return messages_; }
    void Clear() { messages_.clear(); }

  private:
    static void Collect(const char* caption, const char* text, void* context);
    std::vector<Message> messages_;
};

// Saves the module's settings and channel configuration and puts them back afterwards, so that
// tests can load or build their own.
class ScopedChannelState {
  public:
    ScopedChannelState();
    ScopedChannelState(const ScopedChannelState&) = delete;
    ScopedChannelState& operator=(const ScopedChannelState&) = delete;
    ~ScopedChannelState();

  private:
    ModuleSettings settings_;
    ChannelTable table_;
    ConnectionList connections_;
    ChannelLoaderState loaderState_;
};

// The loaded ChannelTable, ConnectionList and loader state as text, one item a line, so that
// two loads can be compared whole and a load can be held against a golden file.
std::string DumpChannelConfiguration();

}  // namespace channel_test
