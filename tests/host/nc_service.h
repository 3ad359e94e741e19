// The scenario suite's NC variable service: the scripted service of the tests
// (tests/common/scripted_nc_service.h) per machine, answering from a data file and printing every
// bind and read, so cases can assert how often the library binds and reads. One source for the
// native host (registered with the library's binder) and the Win32 COM server.
//
// Data file, one line each ("-" is the machine without a name, reached by "@RXVar.Var2"):
//   machine NAME [unbindable]                       a machine; unbindable ones refuse every bind
//   read NAME PATH VALUE [shape=variant-i2|variant-i4|i2-array] [lbound=N] [quality=N] [hr=HEX]
// A machine named by no line cannot be bound and prints nothing, like an unknown moniker.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "../common/scripted_nc_service.h"
#include "joblist.h"

namespace nc_service {

using OleFunctions = scripted::OleFunctions;
using scripted::Narrow;
const IID kServiceIid = scripted::kNcVariableServiceIid;

inline bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
        char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

inline void Print(const std::string& line) {
    printf("  NcService %s\n", line.c_str());
    fflush(stdout);
}

// The scripted service of one machine, each of its events printed.
class Service final : public scripted::NcService, private scripted::NcObserver {
  public:
    Service(std::string name, bool bindable, const OleFunctions& ole)
        : scripted::NcService(std::move(name), bindable, ole) {
        Observe(this);
    }

  private:
    static std::string Label(const scripted::NcService& service) {
        return service.name().empty() ? "-" : service.name();
    }
    void Bound(const scripted::NcService& service) override {
        Print("bind " + service.DisplayName());
    }
    void Refused(const scripted::NcService& service) override {
        Print("refuse " + service.DisplayName());
    }
    void Read(const scripted::NcService& service, const std::string& path,
              const std::vector<std::string>& problems) override {
        std::string line = "read " + Label(service) + " " + path;
        for (const std::string& problem : problems)
            line += " (" + problem + ")";
        Print(line);
    }
    void Unexpected(const scripted::NcService&, const std::string& what) override {
        Print("unexpected call: " + what);
    }
};

class Machines {
  public:
    explicit Machines(const OleFunctions& ole) : ole_(ole) {}

    // False with a message printed when the file cannot be read or holds a bad line.
    bool Load(const char* path) {
        FILE* file = fopen(path, "rb");
        if (file == nullptr) {
            Print(std::string("cannot read ") + path);
            return false;
        }
        char buffer[1024];
        bool ok = true;
        while (ok && fgets(buffer, sizeof buffer, file) != nullptr)
            ok = ParseLine(buffer);
        fclose(file);
        return ok;
    }

    // The machine a display name binds to; null for a name the data does not know.
    Service* ForDisplayName(const std::string& displayName) {
        size_t colon = displayName.find(':');
        std::string machine = colon == std::string::npos ? "" : displayName.substr(colon + 1);
        return Find(machine);
    }

    std::vector<std::unique_ptr<Service>>& all() { return services_; }

  private:
    Service* Find(const std::string& name) {
        for (auto& service : services_) {
            if (EqualsIgnoreCase(service->name(), name))
                return service.get();
        }
        return nullptr;
    }

    Service* Machine(const std::string& name, bool bindable = true) {
        Service* found = Find(name);
        if (found != nullptr)
            return found;
        services_.push_back(std::make_unique<Service>(name, bindable, ole_));
        return services_.back().get();
    }

    static std::vector<std::string> Words(const char* line) {
        std::vector<std::string> words;
        std::string word;
        for (const char* c = line;; ++c) {
            if (*c == '\0' || *c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') {
                if (!word.empty())
                    words.push_back(word);
                word.clear();
                if (*c == '\0')
                    return words;
                continue;
            }
            word += *c;
        }
    }

    bool ParseLine(const char* line) {
        std::vector<std::string> words = Words(line);
        if (words.empty() || words[0][0] == '#')
            return true;
        std::string name = words.size() > 1 && words[1] != "-" ? words[1] : "";
        if (words[0] == "machine" && words.size() >= 2) {
            Machine(name, !(words.size() > 2 && words[2] == "unbindable"));
            return true;
        }
        if (words[0] == "read" && words.size() >= 4) {
            scripted::Answer answer;
            answer.value = static_cast<int32_t>(strtol(words[3].c_str(), nullptr, 0));
            for (size_t i = 4; i < words.size(); ++i) {
                if (!ParseOption(words[i], &answer))
                    return Bad(line);
            }
            Machine(name)->answers.emplace(words[2], answer);
            return true;
        }
        return Bad(line);
    }

    static bool ParseOption(const std::string& option, scripted::Answer* answer) {
        size_t equals = option.find('=');
        if (equals == std::string::npos)
            return false;
        std::string key = option.substr(0, equals);
        std::string value = option.substr(equals + 1);
        if (key == "shape") {
            if (value == "variant-i2") {
                answer->shape = scripted::Shape::VariantI2;
            } else if (value == "variant-i4") {
                answer->shape = scripted::Shape::VariantI4;
            } else if (value == "i2-array") {
                answer->shape = scripted::Shape::I2Array;
            } else {
                return false;
            }
        } else if (key == "lbound") {
            answer->lowerBound = static_cast<LONG>(strtol(value.c_str(), nullptr, 0));
        } else if (key == "quality") {
            answer->quality = static_cast<int32_t>(strtol(value.c_str(), nullptr, 0));
        } else if (key == "hr") {
            answer->result = static_cast<HRESULT>(strtoul(value.c_str(), nullptr, 16));
        } else {
            return false;
        }
        return true;
    }

    static bool Bad(const char* line) {
        Print(std::string("bad data line: ") + line);
        return false;
    }

    const OleFunctions& ole_;
    std::vector<std::unique_ptr<Service>> services_;
};

// Environment variable naming the data file of the run.
constexpr const char* kDataVariable = "JOBLIST_NC_SERVICE";

}  // namespace nc_service
