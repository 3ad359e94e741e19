// In-memory profile files, message capture and configuration dump for the channel tests.
#include "channel_test_support.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "common/text.h"
#include "platform/posix/posix_seams.h"
#include "profile/profile_files.h"

namespace channel_test {
namespace {

// Replaces what the channel code reaches outside itself, and makes its global state comparable.
// The bound profile functions have no context parameter, so they find their ProfileFake through
// this pointer, which a ScopedProfileBinding sets and clears. Each read is recorded and then
// answered from sections kept in memory. The scoped classes change globals in their constructors
// and set them back or clear them in their destructors, so their lifetimes must enclose the calls
// under test. The dump turns the loaded globals into text for comparison.
ProfileFake* gActiveFake = nullptr;

// Uses the active fake without a check, so it may be called only while a ScopedProfileBinding made
// with a fake is alive.
DWORD WINAPI FakeReadString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, DWORD size, const char* file) {
    return gActiveFake->ReadString(section, key, defaultValue, buffer, size, file);
}

UINT WINAPI FakeReadInt(const char* section, const char* key, INT defaultValue, const char* file) {
    return gActiveFake->ReadInt(section, key, defaultValue, file);
}

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks has no first character to start from and becomes empty. Blanks
    // inside the text are kept.
    if (first == std::string::npos)
        return "";
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

// A section is identified by file and name together, so equal names in two files stay apart. The
// pointer leads into sections_ and is no longer valid once Set appends another section.
ProfileFake::Section* ProfileFake::FindSection(const std::string& file,
                                               const std::string& section) {
    for (Section& s : sections_) {
        if (text::EqualsIgnoreCase(s.file.c_str(), file.c_str()) &&
            text::EqualsIgnoreCase(s.name.c_str(), section.c_str()))
            return &s;
    }
    return nullptr;
}

// Null means that the key is missing, which differs from a pointer to an empty value: ReadString
// answers the first with the default and the second with an empty string.
const std::string* ProfileFake::FindValue(const char* file, const char* section, const char* key) {
    Section* s = FindSection(file, section);
    if (s == nullptr)
        return nullptr;
    for (const Entry& e : s->entries) {
        if (text::EqualsIgnoreCase(e.key.c_str(), key))
            return &e.value;
    }
    return nullptr;
}

void ProfileFake::Set(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& value) {
    Section* s = FindSection(file, section);
    if (s == nullptr) {
        sections_.push_back(Section{file, section, {}});
        // Taken only after push_back, which may move the whole vector.
        s = &sections_.back();
    }
    for (Entry& e : s->entries) {
        if (text::EqualsIgnoreCase(e.key.c_str(), key.c_str())) {
            // The entry keeps its place and the spelling of its key, so the list of key names does
            // not change when a value is replaced.
            e.value = value;
            return;
        }
    }
    s->entries.push_back(Entry{key, value});
}

void ProfileFake::Remove(const std::string& file, const std::string& section,
                         const std::string& key) {
    // Does nothing when the section or key is missing. A section that loses its last key stays,
    // with an empty list of key names.
    Section* s = FindSection(file, section);
    if (s == nullptr)
        return;
    for (size_t i = 0; i < s->entries.size(); ++i) {
        if (text::EqualsIgnoreCase(s->entries[i].key.c_str(), key.c_str())) {
            s->entries.erase(s->entries.begin() + static_cast<long>(i));
            return;
        }
    }
}

void ProfileFake::AddProfileText(const std::string& file, const std::string& profileText) {
    std::istringstream lines(profileText);
    std::string line;
    std::string section;
    while (std::getline(lines, line)) {
        // Trimming comes first, because getline leaves the carriage return of a CRLF line in place
        // and comments or headers may be indented.
        line = Trim(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // For [own] the bracket is found at 4, so 3 characters are taken from position 1.
            // Without a closing bracket the rest of the line becomes the name.
            section = Trim(line.substr(1, line.find(']') - 1));
            continue;
        }
        // Splits at the first equals sign, so A=B=C gives key A with value B=C. A key that occurs
        // twice in a section ends up with the later value, through Set.
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        Set(file, section, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }
}

// The first parameter is the name under which the code under test will ask for the file, the
// second is where it lies on disk.
bool ProfileFake::AddProfileFile(const std::string& file, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    AddProfileText(file, content.str());
    return true;
}

DWORD ProfileFake::ReadString(const char* section, const char* key, const char* defaultValue,
                              char* buffer, DWORD size, const char* file) {
    // Recorded before anything else, so reads with size 0 appear in the list too.
    reads_.push_back(Read{file, section, key != nullptr ? key : "<null>", size});
    if (size == 0)
        return 0;
    if (key != nullptr) {
        const std::string* value = FindValue(file, section, key);
        text::CopyBounded(buffer, size, value != nullptr ? value->c_str() : defaultValue);
        // Returns the length after cutting, not that of the stored value.
        return static_cast<DWORD>(strlen(buffer));
    }
    // Key names, each terminated, and one more terminator; a list too long for the buffer is cut
    // and still ends in two terminators, as the platform does it.
    std::string list;
    // Keys A and BC give A, 0, BC, 0, which is 5 bytes. An unknown section leaves the list empty,
    // and the answer is then a lone terminator and 0.
    if (Section* s = FindSection(file, section)) {
        for (const Entry& e : s->entries)
            list.append(e.key).push_back('\0');
    }
    // The 5 bytes of that example need a size of 6 for the extra terminator, and 5 is returned.
    // With size 5, the code below copies 3 bytes, sets the last two to 0 and returns 3.
    if (list.size() + 1 <= size) {
        memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return static_cast<DWORD>(list.size());
    }
    // Only size 1 gets here; size - 2 would wrap around in the unsigned type.
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

UINT ProfileFake::ReadInt(const char* section, const char* key, INT defaultValue,
                          const char* file) {
    reads_.push_back(Read{file, section, key, 0});
    const std::string* value = FindValue(file, section, key);
    // An empty value counts as missing here, unlike in ReadString.
    if (value == nullptr || value->empty())
        return static_cast<UINT>(defaultValue);
    return static_cast<UINT>(text::ParseLeadingDecimal(value->c_str()));
}

// The binding is saved in the initializer, before the body overwrites it. Only the pointer to the
// fake is kept, so the fake must outlive this object.
ScopedProfileBinding::ScopedProfileBinding(ProfileFake* fake) : saved_(gProfileBinding) {
    gActiveFake = fake;
    gProfileBinding.ReadProfileString = &FakeReadString;
    gProfileBinding.ReadProfileInt = &FakeReadInt;
}

ScopedProfileBinding::ScopedProfileBinding() : saved_(gProfileBinding) {
    gProfileBinding.ReadProfileString = profile::ProfileString();
    gProfileBinding.ReadProfileInt = profile::ProfileInt();
}

ScopedProfileBinding::~ScopedProfileBinding() {
    // The old functions go back first, so the fake ones are unbound before their pointer is
    // cleared.
    gProfileBinding = saved_;
    gActiveFake = nullptr;
}

MessageCapture::MessageCapture() {
    // The sink gets this object's address as context, so the object must stay where it is until
    // the destructor removes the sink.
    platform::SetMessageSink(&Collect, this);
}

MessageCapture::~MessageCapture() {
    platform::SetMessageSink(nullptr, nullptr);
}

void MessageCapture::Collect(const char* caption, const char* text, void* context) {
    // Caption and text are copied into strings, so they do not depend on the caller's buffers
    // after the call.
    static_cast<MessageCapture*>(context)->messages_.push_back(Message{caption, text});
}

ScopedChannelState::ScopedChannelState()
    : settings_(gModuleSettings),
      table_(gChannelTable),
      connections_(gConnectionList),
      loaderState_(gChannelLoaderState) {}

ScopedChannelState::~ScopedChannelState() {
    gModuleSettings = settings_;
    // Contents are copied back into the same global object, so a ChannelTablePointer restored with
    // the settings still points to the table it belongs to.
    gChannelTable = table_;
    gConnectionList = connections_;
    gChannelLoaderState = loaderState_;
}

std::string DumpChannelConfiguration() {
    std::ostringstream out;
    const ChannelTable& table = gChannelTable;
    out << "menuActive " << table.menuActive << "\n";
    // The conversion to int makes a byte-sized number print as digits instead of a character.
    out << "setCount " << int(table.setCount) << "\n";
    // Only entries below the counts are written, so leftovers in unused slots cannot make two
    // equal configurations differ.
    for (int s = 0; s < table.setCount; ++s) {
        const ChannelSet& set = table.sets[s];
        out << "set " << s << " name=" << set.name << " text=" << set.text
            << " channelCount=" << int(set.channelCount) << "\n";
        for (int c = 0; c < set.channelCount; ++c) {
            const ChannelEntry& ch = set.channels[c];
            out << "  channel " << c << " name=" << ch.name << " text=" << ch.text
                << " ncName=" << ch.ncName << " ncText=" << ch.ncText
                << " chanNum=" << int(ch.chanNum) << " isAGap=" << int(ch.isAGap) << "\n";
        }
    }
    out << "connections " << gConnectionList.count << "\n";
    for (int i = 0; i < gConnectionList.count; ++i)
        out << "  connection " << i << " " << gConnectionList.names[i] << "\n";
    const ChannelLoaderState& state = gChannelLoaderState;
    out << "defaultSetIndex " << state.defaultSetIndex << "\n";
    out << "defaultChannelIndex " << state.defaultChannelIndex << "\n";
    out << "usableChannelCount " << state.usableChannelCount << "\n";
    out << "lastError " << int(state.lastError) << "\n";
    return out.str();
}

}  // namespace channel_test
