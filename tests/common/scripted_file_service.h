// The one scripted host file service of the tests: which programs exist at which address, what a
// listing request writes into the ListingFile, and which requests fail and leave it alone; every
// call is told to an observer with the count it answered. The unit tests observe it with
// GoogleTest; the scenario host, natively and under Wine, by printing each call. Portable: the
// observer also says how a BSTR reads as ANSI text and where a Windows path lies on this system.
#pragma once

#include <stdio.h>

#include <map>
#include <string>
#include <utility>

#include "joblist.h"

namespace scripted {

struct FileServiceCall {
    std::string operation;  // "FindPrograms" or "FindProgramsSingleNc"
    std::string address;
    std::string listingPath;  // empty: an existence query
    long flags;
    std::string name;
};

class FileServiceObserver {
  public:
    virtual std::string AnsiOf(BSTR text) = 0;
    virtual std::string NativePath(const std::string& windowsPath) = 0;
    // outputsPreset: the library set both outputs to 0 before the call, as it must.
    virtual void Called(const FileServiceCall& call, bool outputsPreset, LONG count) = 0;
    virtual void Unexpected(const char* what) = 0;

  protected:
    ~FileServiceObserver() = default;
};

class FileService : public HostFileService {
  public:
    FileService() = default;
    FileService(const FileService&) = delete;
    FileService& operator=(const FileService&) = delete;
    void Observe(FileServiceObserver* observer) { observer_ = observer; }

    // An existence query for the name at the address answers `count` (any other: 0).
    void AddProgram(const std::string& address, const std::string& name, LONG count = 1) {
        programs_[{address, name}] = count;
    }
    LONG ProgramCount(const std::string& address, const std::string& name) const {
        auto found = programs_.find({address, name});
        return found != programs_.end() ? found->second : 0;
    }
    // A listing request for the address (and the pattern; empty: any pattern) replaces the
    // ListingFile with this text, every line feed as CR LF as a Windows service writes it, and
    // answers the number of lines. A request the script does not name empties the file.
    void SetListing(const std::string& address, const std::string& text,
                    const std::string& pattern = "") {
        listings_[{address, pattern}] = Listing{text, false};
    }
    // A listing request for the address (and pattern) fails and leaves the ListingFile as it is.
    void LeaveListingAlone(const std::string& address, const std::string& pattern = "") {
        listings_[{address, pattern}] = Listing{"", true};
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override {
        observer_->Unexpected("QueryInterface");
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        observer_->Unexpected("AddRef");
        return 1;
    }
    ULONG STDMETHODCALLTYPE Release() override {
        observer_->Unexpected("Release");
        return 1;
    }
    HRESULT STDMETHODCALLTYPE FindPrograms(BSTR address, BSTR listingPath, LONG flags, BSTR name,
                                           LONG* reserved, LONG* count) override {
        return Answer("FindPrograms", address, listingPath, flags, name, reserved, count);
    }
    HRESULT STDMETHODCALLTYPE FindProgramsSingleNc(BSTR address, BSTR listingPath, LONG flags,
                                                   BSTR name, LONG* reserved,
                                                   LONG* count) override {
        return Answer("FindProgramsSingleNc", address, listingPath, flags, name, reserved, count);
    }

  private:
    struct Listing {
        std::string text;
        bool leftAlone;
    };

    HRESULT Answer(const char* operation, BSTR address, BSTR listingPath, LONG flags, BSTR name,
                   LONG* reserved, LONG* count) {
        FileServiceCall call{operation, observer_->AnsiOf(address), observer_->AnsiOf(listingPath),
                             flags, observer_->AnsiOf(name)};
        bool preset = reserved != nullptr && count != nullptr && *reserved == 0 && *count == 0;
        LONG answered = 0;
        HRESULT result = S_OK;
        if (call.listingPath.empty())
            answered = ProgramCount(call.address, call.name);
        else
            result = WriteListing(call, &answered);
        observer_->Called(call, preset, answered);
        if (count != nullptr)
            *count = answered;
        if (reserved != nullptr)
            *reserved = 99;  // nothing the library may read
        return result;
    }

    const Listing* FindListing(const std::string& address, const std::string& pattern) const {
        auto found = listings_.find({address, pattern});
        if (found == listings_.end())
            found = listings_.find({address, ""});
        return found != listings_.end() ? &found->second : nullptr;
    }

    HRESULT WriteListing(const FileServiceCall& call, LONG* lines) const {
        const Listing* listing = FindListing(call.address, call.name);
        if (listing != nullptr && listing->leftAlone)
            return E_FAIL;
        FILE* file = fopen(observer_->NativePath(call.listingPath).c_str(), "wb");
        if (file == nullptr)
            return E_FAIL;
        bool written = true;
        if (listing != nullptr) {
            for (char c : listing->text) {
                if (c == '\n') {
                    ++*lines;
                    written = written && fputs("\r\n", file) >= 0;
                } else {
                    written = written && fputc(c, file) != EOF;
                }
            }
        }
        return fclose(file) == 0 && written ? S_OK : E_FAIL;
    }

    FileServiceObserver* observer_ = nullptr;
    std::map<std::pair<std::string, std::string>, LONG> programs_;
    std::map<std::pair<std::string, std::string>, Listing> listings_;
};

}  // namespace scripted
