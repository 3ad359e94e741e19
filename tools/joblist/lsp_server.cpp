// joblist lsp: a language server over stdio. One thread reads the messages, answers requests in
// order, and checks a changed job list only when no message is waiting: a burst of changes is
// checked once, in its newest version, and a check whose text changed meanwhile is not sent.
// The library is loaded for one panel at a time; a job list of another panel sets that one up.
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

#include "analysis.h"
#include "commands.h"
#include "file_kind.h"
#include "host.h"
#include "job_check.h"
#include "json.h"
#include "library.h"
#include "lsp_channel.h"
#include "lsp_features.h"
#include "lsp_server.h"
#include "lsp_text.h"
#include "project_file.h"
#include "result_codes.h"

namespace joblist_tool {
namespace {

// JSON-RPC and LSP error codes.
constexpr int kParseError = -32700;
// Answers a message without a method, an id that is neither an integer nor a string, and a request
// that comes after shutdown.
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestCancelled = -32800;

// The numbers are those LSP gives DiagnosticSeverity, where a smaller number is more severe.
constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
constexpr int kSeverityInformation = 3;

// The switch has no default: a severity without a case of its own leaves the switch, as kNote
// does, and is shown as information.
int SeverityOf(Severity severity) {
    switch (severity) {
        case Severity::kError:
            return kSeverityError;
        case Severity::kWarning:
            return kSeverityWarning;
        case Severity::kNote:
            break;
    }
    return kSeverityInformation;
}

// One message read: its JSON, or why it is none.
struct Incoming {
    // Stays null when fault is set. ProcessQueue can still look for a method in it, because Member
    // and StringMember accept a value that is no object.
    Json message;
    std::string fault;  // a message that cannot be parsed: answered -32700
};

// The manual that diagnostics link to: the address the build was given, else the manual installed
// beside the command, else (a command of the build tree) the manual's source; none when neither
// is there, rather than a link that leads nowhere.
const std::string& ManualUri() {
    static const std::string uri = [] {
        if (*JOBLIST_DOCS_URL != '\0')
            return std::string(JOBLIST_DOCS_URL);
        for (const char* relative : {JOBLIST_INSTALL_MANUAL, JOBLIST_BUILD_MANUAL}) {
            std::string path = AbsolutePath(CommandDirectory() + "/" + relative);
            if (!path.empty() && KindOf(path) == EntryKind::kFile)
                return UriOfPath(path);
        }
        return std::string();
    }();
    return uri;
}

// JSON nested deeper than this is refused before it is parsed: the JSON library copies and
// compares values recursively, so a message nested 100,000 deep would end the server, and no
// message of the protocol nests more than a few levels.
constexpr size_t kMaxNesting = 64;

// Whether the arrays and objects of a JSON text nest no deeper than `limit`. Strings are passed
// over by the rules of JSON, so the count is exact for a text the parser takes, and the parser
// stops no deeper than counted in one it refuses.
bool NestsWithin(const std::string& text, size_t limit) {
    size_t depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool IsTokenCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

// The Content-Length of a header of "Name: value" lines (without the blank line that ends it);
// nothing when a line is not a field, or the length is missing, not a number, too large, or
// given twice otherwise.
std::optional<size_t> ContentLength(const std::string& header, size_t maximum) {
    std::optional<size_t> length;
    for (size_t at = 0;;) {
        size_t end = header.find("\r\n", at);
        std::string field = header.substr(at, end == std::string::npos ? end : end - at);
        size_t colon = field.find(':');
        if (colon == 0 || colon == std::string::npos)
            return std::nullopt;
        std::string name = field.substr(0, colon);
        for (char& c : name) {
            if (!IsTokenCharacter(c))
                return std::nullopt;
            c = LowerAscii(c);
        }
        if (name == "content-length") {
            std::string text = field.substr(colon + 1);
            size_t first = text.find_first_not_of(" \t");
            size_t last = text.find_last_not_of(" \t");
            if (first == std::string::npos || last - first >= 12)
                return std::nullopt;
            size_t value = 0;
            for (char c : text.substr(first, last - first + 1)) {
                if (c < '0' || c > '9')
                    return std::nullopt;
                value = value * 10 + size_t(c - '0');
            }
            if (value > maximum || (length && *length != value))
                return std::nullopt;
            length = value;
        }
        if (end == std::string::npos)
            return length;
        at = end + 2;
    }
}

// Content-Length framing over the stream. After a frame that cannot be read (a header without a
// valid Content-Length, or bytes that are no header, such as stray bytes after a body) the
// reader skips to the next "Content-Length:", which no JSON string can hold before a raw line
// end, and answers the whole skip once.
class MessageReader {
  public:
    explicit MessageReader(LspStream& stream) : stream_(stream) {}

    // Whether a message (or the end) can be read without waiting.
    bool Waiting() {
        return ended_ || buffer_.find("\r\n\r\n", start_) != std::string::npos ||
               stream_.InputWaiting();
    }

    // The next message, waiting for it; nothing at the end of the input.
    std::optional<Incoming> Next() {
        for (;;) {
            // Line ends between messages are passed over, as clients send them.
            while (start_ < buffer_.size() && (buffer_[start_] == '\r' || buffer_[start_] == '\n'))
                ++start_;
            size_t headerEnd = buffer_.find("\r\n\r\n", start_);
            if (headerEnd == std::string::npos) {
                if (buffer_.size() - start_ > kMaxHeader) {
                    // No header ends here: skip to where one may start.
                    size_t next = HeaderStart(start_ + 1, buffer_.size());
                    Skip(next != std::string::npos ? next : buffer_.size() - kNameLength);
                    if (std::optional<Incoming> fault = Fault(kStrayFault))
                        return fault;
                    continue;
                }
                if (!Fill())
                    return std::nullopt;
                continue;
            }
            std::optional<size_t> length =
                ContentLength(buffer_.substr(start_, headerEnd - start_), kMaxMessage);
            if (!length) {
                // Stray bytes in front of a header, or a bad header and its body, which follows.
                size_t next = HeaderStart(start_ + 1, headerEnd);
                Skip(next != std::string::npos ? next : headerEnd + 4);
                if (std::optional<Incoming> fault =
                        Fault(next != std::string::npos ? kStrayFault : kHeaderFault))
                    return fault;
                continue;
            }
            Skip(headerEnd + 4);
            while (buffer_.size() - start_ < *length) {
                if (!Fill())
                    return std::nullopt;
            }
            std::string body = buffer_.substr(start_, *length);
            Skip(start_ + *length);
            resynchronising_ = false;
            if (!NestsWithin(body, kMaxNesting))
                return Incoming{Json(), "the message nests deeper than " +
                                            std::to_string(kMaxNesting) + " levels"};
            Json message = Json::parse(body, nullptr, false);
            if (message.is_discarded())
                return Incoming{Json(), "the message is not JSON"};
            return Incoming{std::move(message), ""};
        }
    }

  private:
    static constexpr size_t kMaxMessage = size_t(1) << 30;
    static constexpr size_t kMaxHeader = 65536;
    static constexpr size_t kNameLength = 15;  // "content-length:"
    static constexpr const char* kHeaderFault = "a message without a valid Content-Length header";
    static constexpr const char* kStrayFault =
        "bytes that are no message, skipped to the next header";

    // Where "content-length:" starts in [from, to), without regard to case.
    size_t HeaderStart(size_t from, size_t to) const {
        static const char kName[] = "content-length:";
        for (size_t at = from; at + kNameLength <= to; ++at) {
            size_t i = 0;
            while (i < kNameLength && LowerAscii(buffer_[at + i]) == kName[i])
                ++i;
            if (i == kNameLength)
                return at;
        }
        return std::string::npos;
    }

    // The first fault of a skip is answered; the rest of it is passed over.
    std::optional<Incoming> Fault(const char* text) {
        if (resynchronising_)
            return std::nullopt;
        resynchronising_ = true;
        return Incoming{Json(), text};
    }

    // Drops the bytes before `to`; the buffer is compacted once most of it is dropped.
    void Skip(size_t to) {
        start_ = std::max(start_, std::min(to, buffer_.size()));
        if (start_ > kMaxHeader && start_ * 2 > buffer_.size()) {
            buffer_.erase(0, start_);
            start_ = 0;
        }
    }

    bool Fill() {
        if (ended_)
            return false;
        char block[65536];
        size_t got = stream_.Read(block, sizeof block);
        if (got == 0) {
            ended_ = true;
            return false;
        }
        buffer_.append(block, got);
        return true;
    }

    LspStream& stream_;
    std::string buffer_;
    size_t start_ = 0;  // the first byte not yet read
    bool ended_ = false;
    bool resynchronising_ = false;
};

// The member of an object, when it is one of that type.
const Json* Member(const Json& object, const char* key) {
    // A message may be an array or a bare number, and the lookup by key is meant for objects. The
    // result points into `object`, so it is good only while that value lives unchanged. A member
    // whose value is JSON null is found too, and its type is left to the caller.
    if (!object.is_object())
        return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// A missing member and one of another type both give the empty text, so a setting such as
// {"drive": 5} counts as not set.
std::string StringMember(const Json& object, const char* key) {
    const Json* value = Member(object, key);
    return value != nullptr && value->is_string() ? value->get<std::string>() : "";
}

// A member the request cannot be answered with, for its -32602.
struct InvalidParams : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A line or character of a position: a number from 0 on, as LSP has it. A fraction or a
// number out of range would be converted past what the type holds.
size_t PositionNumber(const Json& value) {
    if (!value.is_number_unsigned())
        throw InvalidParams("a line or character is a whole number from 0 on, not " + value.dump());
    return value.get<size_t>();
}

// The version of a document item: a whole number, 0 when it has none.
long long VersionOf(const Json& item) {
    const Json* version = Member(item, "version");
    if (version == nullptr)
        return 0;
    if (!version->is_number_integer())
        throw InvalidParams("a version is a whole number, not " + version->dump());
    return version->get<long long>();
}

// Where the panel is, as the editor's settings say, and what is wrong in the project file that
// named it.
struct PanelPlace {
    std::string panel, drive, ncVariables;
    std::string projectError;
    bool operator==(const PanelPlace& other) const {
        return panel == other.panel && drive == other.drive && ncVariables == other.ncVariables &&
               projectError == other.projectError;
    }
};

// The editor's settings: {"panel": ..., "drive": ..., "ncVariables": ...}, also under "joblist".
PanelPlace EditorSettings(const Json& settings) {
    const Json* own = Member(settings, "joblist");
    const Json& values = own != nullptr && own->is_object() ? *own : settings;
    return PanelPlace{StringMember(values, "panel"), StringMember(values, "drive"),
                      StringMember(values, "ncVariables"), ""};
}

// The panel the library is loaded for. Options first: the host keeps a reference to them.
struct LoadedPanel {
    PanelPlace place;
    // Members are destroyed in reverse order, so the host goes before the options it refers to.
    // The struct is held by a unique_ptr and not moved, which keeps the address of the options the
    // same.
    Options options;
    // Null when the setup failed. Check it before use: Diagnose and Hover do, while completion and
    // definition work from the tables alone.
    std::unique_ptr<Host> host;
    std::string setupError;  // why the host could not be set up; empty when it is
    PanelTables tables;
};

struct Document {
    std::string path;
    std::string text;  // UTF-8, as the editor holds it
    long long version = 0;
    // Cleared by a change of the text and by ReloadPanel, set by CheckOneDocument. While one
    // document has it false, Run does not block on the input.
    bool checked = false;  // its diagnostics are those of this text
};

// A text of the editor (UTF-8) in the panel's code page, written to the file; false (and no
// file) when it cannot be written.
bool WriteJobList(const std::string& file, const std::string& utf8Text) {
    // Windows-1252 has one byte per character, so a position in the converted text is a count of
    // characters, the unit that PlaceLineTokens works in.
    std::string text = Windows1252FromUtf8(utf8Text);
    // Binary mode keeps the line ends as the editor sent them; text mode would change them on
    // Windows.
    std::FILE* stream = std::fopen(file.c_str(), "wb");
    bool written =
        stream != nullptr && std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // The data may still be in the stream's buffer after fwrite, so a full disk can show only when
    // the file is closed.
    if (stream != nullptr && std::fclose(stream) != 0)
        written = false;
    if (!written)
        std::remove(file.c_str());
    return written;
}

// The file of the private TempDir that a document's text is checked in.
std::string DocumentFile(const Host& host) {
    // One name serves all documents. That works because one thread writes the file, uses it and
    // removes it before the next use. The host has to be set up, as the name comes from its
    // private temporary directory.
    return host.privateTemp->TempDirectory() + "/lsp-document.job";
}

class Server {
  public:
    Server(const Options& options, LspStream& channel)
        : base_(options), channel_(channel), reader_(channel) {}

    int Run() {
        for (;;) {
            // Blocks for a message only when nothing is left to do. With an unchecked document the
            // input is read only if something is there, otherwise the check below gets its turn.
            if (queue_.empty() && (!AnyUnchecked() || reader_.Waiting())) {
                if (!ReadOne())
                    return Ended();
            }
            // Takes all that has arrived before anything is run. ProcessQueue can then see a
            // cancellation that stands behind its request, and several changes of one text lead to
            // one check.
            while (reader_.Waiting() && ReadOne()) {
            }
            // The queue comes before the end of the input: messages that arrived ahead of the end
            // are still answered.
            if (!queue_.empty()) {
                ProcessQueue();
                // LSP asks for exit code 0 when "exit" follows "shutdown" and for 1 when it does
                // not. Ended uses the same rule for an input that just stops.
                if (exited_)
                    return shutdown_ ? kExitSuccess : kExitFault;
            } else if (ended_) {
                return Ended();
            } else {
                // One document per pass, so that messages are read again before the next one is
                // checked.
                CheckOneDocument();
            }
        }
    }

  private:
    // JobListDiagnostics uses the private RangeOf and DiagnosticJson. The name has to be
    // qualified: without it the friend would be a new function in this unnamed namespace, and the
    // one in joblist_tool would have no access.
    friend Json joblist_tool::JobListDiagnostics(Host& host, const std::string& uri,
                                                 const std::string& name, const std::string& text,
                                                 const std::string& file);

    int Ended() const { return shutdown_ ? kExitSuccess : kExitFault; }

    // Reads one message into the queue; false at the end of the input. A message that cannot
    // be parsed is answered in its turn.
    bool ReadOne() {
        std::optional<Incoming> incoming = reader_.Next();
        if (!incoming) {
            ended_ = true;
            return false;
        }
        const Json& message = incoming->message;
        std::string uri;
        if (IsWholeTextChange(message, uri)) {
            // Only the newest text of the document counts: it takes the place of a change that
            // still waits, so a burst of changes keeps one in memory, not each.
            auto waiting = waitingChanges_.find(uri);
            if (waiting != waitingChanges_.end()) {
                queue_[waiting->second] = std::move(*incoming);
                return true;
            }
            waitingChanges_[uri] = queue_.size();
        } else {
            // What else names the document, or ends the session, comes between the changes.
            std::string method = StringMember(message, "method");
            const Json* params = Member(message, "params");
            if (method == "initialize" || method == "shutdown" || method == "exit")
                waitingChanges_.clear();
            else if (params != nullptr)
                waitingChanges_.erase(DocumentUri(*params));
        }
        queue_.push_back(std::move(*incoming));
        return true;
    }

    // A didChange notification that Notification takes whole and that leaves nothing but its
    // newest text and version: every change is a whole text or a range (which it passes over),
    // at least one a whole text, and the version a number or missing.
    static bool IsWholeTextChange(const Json& message, std::string& uri) {
        if (StringMember(message, "method") != "textDocument/didChange" || Member(message, "id"))
            return false;
        const Json* params = Member(message, "params");
        const Json* item = params != nullptr ? Member(*params, "textDocument") : nullptr;
        const Json* changes = params != nullptr ? Member(*params, "contentChanges") : nullptr;
        const Json* version = item != nullptr ? Member(*item, "version") : nullptr;
        const Json* named = item != nullptr ? Member(*item, "uri") : nullptr;
        if (named == nullptr || !named->is_string() || changes == nullptr || !changes->is_array() ||
            (version != nullptr && !version->is_number_integer()))
            return false;
        bool whole = false;
        for (const Json& change : *changes) {
            if (!change.is_object())
                return false;
            if (Member(change, "range") != nullptr)
                continue;
            const Json* text = Member(change, "text");
            if (text == nullptr || !text->is_string())
                return false;
            whole = true;
        }
        uri = named->get<std::string>();
        return whole;
    }

    void Send(const Json& message) {
        // Content-Length counts bytes, so the text is made first and its size taken, which differs
        // from the number of characters once there are umlauts.
        std::string body = JsonText(message);
        std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        // A failed write is handled like the end of the input: Run ends once the queue is empty.
        if (!channel_.Write(framed))
            ended_ = true;
    }

    void SendResult(const Json& id, const Json& result) {
        Send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
    }

    void SendError(const Json& id, int code, const std::string& message) {
        Send(Json{
            {"jsonrpc", "2.0"}, {"id", id}, {"error", Json{{"code", code}, {"message", message}}}});
    }

    void SendNotification(const std::string& method, const Json& params) {
        Send(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }

    // Every message waiting, in order; requests cancelled by a later message of the queue are
    // answered as cancelled without being run.
    void ProcessQueue() {
        waitingChanges_.clear();  // every message of the queue is taken now
        std::set<std::string> cancelled;
        for (const Incoming& incoming : queue_) {
            const Json& message = incoming.message;
            if (StringMember(message, "method") == "$/cancelRequest") {
                const Json* params = Member(message, "params");
                const Json* id = params != nullptr ? Member(*params, "id") : nullptr;
                if (id != nullptr)
                    cancelled.insert(id->dump());
            }
        }
        while (!queue_.empty() && !exited_) {
            Incoming incoming = std::move(queue_.front());
            queue_.pop_front();
            if (!incoming.fault.empty()) {
                SendError(Json(), kParseError, incoming.fault);
                continue;
            }
            const Json& message = incoming.message;
            const Json* id = Member(message, "id");
            if (id != nullptr && cancelled.count(id->dump()) != 0 && Member(message, "method")) {
                SendError(*id, kRequestCancelled, "the request was cancelled");
                continue;
            }
            Dispatch(message);
        }
    }

    void Dispatch(const Json& message) {
        const Json* method = Member(message, "method");
        const Json* id = Member(message, "id");
        bool validId = id != nullptr && (id->is_number_integer() || id->is_string());
        if (method == nullptr || !method->is_string()) {
            // A response to a request of ours (registerCapability) needs no answer.
            if (id != nullptr && (Member(message, "result") || Member(message, "error")))
                return;
            SendError(validId ? *id : Json(), kInvalidRequest, "a message without a method");
            return;
        }
        if (id != nullptr && !validId) {
            SendError(Json(), kInvalidRequest, "the id of a request is a number or a string");
            return;
        }
        const Json* found = Member(message, "params");
        Json params = found != nullptr ? *found : Json::object();
        std::string name = method->get<std::string>();
        try {
            if (id != nullptr)
                Request(*id, name, params);
            else
                Notification(name, params);
        } catch (const nlohmann::json::exception& fault) {
            // A member of the wrong type: the message is refused, the server goes on.
            if (id != nullptr)
                SendError(*id, kInvalidParams, std::string("invalid params: ") + fault.what());
        } catch (const InvalidParams& fault) {
            if (id != nullptr)
                SendError(*id, kInvalidParams, std::string("invalid params: ") + fault.what());
        }
    }

    void Request(const Json& id, const std::string& method, const Json& params) {
        // Stands before the test of initialized_, since this is the request that sets it. The
        // tests that follow depend on their order: not initialized, then shut down, then the
        // method.
        if (method == "initialize") {
            initialized_ = true;
            if (const Json* options = Member(params, "initializationOptions"))
                editor_ = EditorSettings(*options);
            const Json* capabilities = Member(params, "capabilities");
            const Json* workspace =
                capabilities != nullptr ? Member(*capabilities, "workspace") : nullptr;
            const Json* watched =
                workspace != nullptr ? Member(*workspace, "didChangeWatchedFiles") : nullptr;
            const Json* dynamic =
                watched != nullptr ? Member(*watched, "dynamicRegistration") : nullptr;
            // File watching can be asked for only by registration. An editor that does not state
            // dynamicRegistration as true gets no such request.
            registerWatchers_ = dynamic != nullptr && dynamic->is_boolean() && dynamic->get<bool>();
            SendResult(id, InitializeResult());
            return;
        }
        if (!initialized_) {
            SendError(id, kServerNotInitialized, "the server is not initialized");
            return;
        }
        if (shutdown_) {
            SendError(id, kInvalidRequest, "the server is shut down");
            return;
        }
        if (method == "shutdown") {
            shutdown_ = true;
            // LSP wants a null result here. The process goes on until "exit" or the end of the
            // input.
            SendResult(id, nullptr);
            return;
        }
        using Handler = Json (Server::*)(const Document&, const Json&);
        // These requests concern one open document and share the lookup below. A new one needs a
        // row here and its capability in InitializeResult, or the editor will not send it.
        static const std::map<std::string, Handler> handlers = {
            {"textDocument/completion", &Server::Completion},
            {"textDocument/definition", &Server::Definition},
            {"textDocument/codeAction", &Server::CodeActions},
            {"textDocument/semanticTokens/full", &Server::SemanticTokensOf},
            {"textDocument/hover", &Server::Hover},
        };
        auto handler = handlers.find(method);
        if (handler == handlers.end()) {
            SendError(id, kMethodNotFound, "unknown method " + method);
            return;
        }
        std::string uri = DocumentUri(params);
        auto document = documents_.find(uri);
        if (document == documents_.end()) {
            SendError(id, kInvalidParams,
                      "the document " + uri + " is not open: send textDocument/didOpen first");
            return;
        }
        // The handler finishes before SendResult starts. If it throws, Dispatch sends the error
        // and no result has gone out, so the request has one answer.
        SendResult(id, (this->*handler->second)(document->second, params));
    }

    void Notification(const std::string& method, const Json& params) {
        if (method == "exit") {
            exited_ = true;
            return;
        }
        if (!initialized_ || shutdown_)
            return;
        if (method == "initialized") {
            if (registerWatchers_)
                RegisterWatchers();
        } else if (method == "textDocument/didOpen") {
            // Read whole before it is kept: a member of the wrong type leaves nothing behind.
            const Json& item = params.at("textDocument");
            std::string uri = item.at("uri").get<std::string>();
            Document opened;
            opened.path = PathOfUri(uri);
            opened.text = item.at("text").get<std::string>();
            opened.version = VersionOf(item);
            documents_[uri] = std::move(opened);
        } else if (method == "textDocument/didChange") {
            auto document = documents_.find(DocumentUri(params));
            if (document == documents_.end())
                return;
            // Whole texts only (the sync kind the server asked for): the last one counts. Read
            // whole before it is kept, as for didOpen.
            long long version = VersionOf(params.at("textDocument"));
            std::optional<std::string> text;
            for (const Json& change : params.at("contentChanges")) {
                if (Member(change, "range") == nullptr)
                    text = change.at("text").get<std::string>();
            }
            if (text)
                document->second.text = std::move(*text);
            document->second.version = version;
            document->second.checked = false;
        } else if (method == "textDocument/didClose") {
            std::string uri = DocumentUri(params);
            if (documents_.erase(uri) != 0)
                Publish(uri, std::nullopt, Json::array());
        } else if (method == "workspace/didChangeConfiguration") {
            editor_ = EditorSettings(params.value("settings", Json::object()));
            ReloadPanel();
        } else if (method == "workspace/didChangeWatchedFiles") {
            ReloadPanel();
        }
        // Any other notification ($/setTrace, $/cancelRequest, ...) asks nothing of the server.
    }

    static std::string DocumentUri(const Json& params) {
        const Json* item = Member(params, "textDocument");
        return item != nullptr ? StringMember(*item, "uri") : "";
    }

    static Json InitializeResult() {
        // A semantic token names its type by an index into this list, so the list and
        // SemanticTokens have to agree on the order.
        Json legend{{"tokenTypes", SemanticTokenTypes()}, {"tokenModifiers", Json::array()}};
        Json capabilities{
            {"positionEncoding", "utf-16"},
            {"textDocumentSync", Json{{"openClose", true}, {"change", 1}}},
            {"completionProvider", Json{{"triggerCharacters", {"=", "/", " "}}}},
            {"definitionProvider", true},
            {"hoverProvider", true},
            {"codeActionProvider", Json{{"codeActionKinds", {"quickfix"}}}},
            {"semanticTokensProvider", Json{{"legend", legend}, {"full", true}}},
        };
        return Json{{"capabilities", capabilities},
                    {"serverInfo", Json{{"name", "joblist"}, {"version", JOBLIST_VERSION}}}};
    }

    // The panel's files and the project files: a change of one reloads the panel.
    void RegisterWatchers() {
        Json watchers = Json::array();
        for (const char* pattern : {"**/NetNames.ini", "**/tav.ini", "**/joblist.ini"})
            watchers.push_back(Json{{"globPattern", pattern}});
        Json registration{{"id", "joblist-panel-files"},
                          {"method", "workspace/didChangeWatchedFiles"},
                          {"registerOptions", Json{{"watchers", watchers}}}};
        // Sent after "initialized", since LSP does not let a server register before that. The
        // editor's answer has an id and no method, and Dispatch drops it.
        Send(Json{{"jsonrpc", "2.0"},
                  {"id", "register-watchers"},
                  {"method", "client/registerCapability"},
                  {"params", Json{{"registrations", {registration}}}}});
    }

    void ReloadPanel() {
        panel_.reset();
        ForgetPanelReads();
        for (auto& entry : documents_)
            entry.second.checked = false;
    }

    bool AnyUnchecked() const {
        for (const auto& entry : documents_) {
            if (!entry.second.checked)
                return true;
        }
        return false;
    }

    // Where the panel of a job list is: the editor's settings, else the command line, else the
    // project file above it, else the default.
    PanelPlace PlaceOf(const Document& document) const {
        PanelPlace place{base_.panelNamed ? base_.panel : "", base_.drive, base_.ncVariables, ""};
        if (!editor_.panel.empty())
            place.panel = editor_.panel;
        if (!editor_.drive.empty())
            place.drive = editor_.drive;
        if (!editor_.ncVariables.empty())
            place.ncVariables = editor_.ncVariables;
        bool complete = !place.panel.empty() && !place.drive.empty() && !place.ncVariables.empty();
        if (!complete && !document.path.empty()) {
            if (std::optional<ProjectFile> project = FindProjectFile(FolderOf(document.path))) {
                if (place.panel.empty())
                    place.panel = project->panel;
                if (place.drive.empty())
                    place.drive = project->drive;
                if (place.ncVariables.empty())
                    place.ncVariables = project->ncVariables;
                place.projectError = project->error;
            }
        }
        if (place.panel.empty())
            place.panel = DefaultPanelDirectory();
        return place;
    }

    // The loaded panel of the job list, set up when it is another than the one loaded.
    LoadedPanel& PanelOf(const Document& document) {
        PanelPlace place = PlaceOf(document);
        if (panel_ && panel_->place == place)
            return *panel_;
        panel_.reset();  // one library at a time: it is unloaded before the next loads
        auto panel = std::make_unique<LoadedPanel>();
        panel->place = place;
        panel->options = base_;
        panel->options.command = "check";
        panel->options.arguments.clear();
        panel->options.panel = place.panel;
        panel->options.drive = place.drive;
        panel->options.ncVariables = place.ncVariables;
        panel->options.projectError = place.projectError;
        panel->host = std::make_unique<Host>(panel->options);
        if (SetUpHost(*panel->host) != kExitSuccess) {
            panel->setupError = panel->host->diagnostics.LastError();
            if (panel->setupError.empty())
                panel->setupError = "the panel " + place.panel + " cannot be set up";
            panel->host.reset();
        }
        panel->tables.panelDirectory = place.panel;
        panel->tables.drive = place.drive;
        std::string languageFile = panel->host ? panel->host->settings.languageFileName : "";
        panel->tables.network = ReadNetworkNames(place.panel, languageFile);
        panel_ = std::move(panel);
        return *panel_;
    }

    // Whether a message waiting changes or closes that document.
    bool ChangeWaitingFor(const std::string& uri) const {
        // Looks only at messages that are read but not yet run, so the caller has to fill the
        // queue first.
        for (const Incoming& incoming : queue_) {
            const Json& message = incoming.message;
            std::string method = StringMember(message, "method");
            const Json* params = Member(message, "params");
            if ((method == "textDocument/didChange" || method == "textDocument/didClose" ||
                 method == "textDocument/didOpen") &&
                params != nullptr && DocumentUri(*params) == uri)
                return true;
            // New settings or changed panel files make all documents unchecked once they are run,
            // so the result at hand would soon be replaced.
            if (method == "workspace/didChangeConfiguration" ||
                method == "workspace/didChangeWatchedFiles" || method == "exit")
                return true;
        }
        return false;
    }

    void CheckOneDocument() {
        for (auto& [uri, document] : documents_) {
            if (document.checked)
                continue;
            // Set before the check. The messages read below are only queued, so a change among
            // them is run later and sets it back to false, which brings the document round again.
            document.checked = true;
            std::string checkedUri = uri;
            // The version goes out with the diagnostics, so the editor can tell which text they
            // belong to.
            long long version = document.version;
            Json diagnostics = Diagnose(checkedUri, document);
            // Messages that came during the check are read first: a change makes it stale.
            while (reader_.Waiting() && ReadOne()) {
            }
            // A result held back here is not lost: the waiting message makes the document
            // unchecked again, removes it, or ends the server.
            if (!ChangeWaitingFor(checkedUri))
                Publish(checkedUri, version, diagnostics);
            return;
        }
    }

    void Publish(const std::string& uri, std::optional<long long> version,
                 const Json& diagnostics) {
        Json params{{"uri", uri}};
        // Left out when a document is closed, since the cleared list belongs to no version.
        if (version)
            params["version"] = *version;
        params["diagnostics"] = diagnostics;
        SendNotification("textDocument/publishDiagnostics", params);
    }

    // The diagnostics of `check` on the document's text, written to a file of the private TempDir.
    Json Diagnose(const std::string& uri, const Document& document) {
        LoadedPanel& panel = PanelOf(document);
        Json diagnostics = Json::array();
        if (!panel.host) {
            // With no panel there is nothing to check against, so the reason is shown as one error
            // at the start of the document.
            diagnostics.push_back(Json{{"range", RangeOf(0, 0, 0)},
                                       {"severity", kSeverityError},
                                       {"source", "joblist"},
                                       {"message", Utf8FromWindows1252(panel.setupError)}});
            return diagnostics;
        }
        // The text being checked may not be saved yet, so it is read from the temporary file,
        // while the document's own path is handed on as the name. An unsaved document without a
        // path uses the temporary file for both.
        std::string name = document.path.empty() ? DocumentFile(*panel.host) : document.path;
        return JobListDiagnostics(*panel.host, uri, name, document.text, DocumentFile(*panel.host));
    }

    // Line and characters count from 0, the characters in UTF-16 units. The caller converts them
    // first.
    static Json RangeOf(size_t line, size_t start, size_t end) {
        return Json{{"start", Json{{"line", line}, {"character", start}}},
                    {"end", Json{{"line", line}, {"character", end}}}};
    }

    // The editor's range of a diagnostic: the token that starts at its column.
    static Json DiagnosticRange(const JobDiagnostic& found, const std::vector<std::string>& lines,
                                const std::vector<std::string>& utf8Lines) {
        // Lines and columns of a diagnostic count from 1, and 0 is taken as the first. A line past
        // the end of the text gets an empty range, as it has no text to measure. `utf8Lines` has
        // to hold as many lines as `lines`, because the same index is used for both.
        size_t line = found.line == 0 ? 0 : found.line - 1;
        if (line >= lines.size())
            return RangeOf(line, 0, 0);
        size_t column = found.column == 0 ? 0 : found.column - 1;
        size_t end = column;
        // Column 5 becomes 4; if a token covers the characters 4 to 9, the range is 4 to 9. A
        // column on a blank or in a comment keeps end equal to column, which gives an empty range.
        for (const PlacedToken& token : PlaceLineTokens(lines[line])) {
            if (token.start <= column && column < token.end &&
                token.kind != LineTokenKind::kComment)
                end = token.end;
        }
        const std::string& utf8 = utf8Lines[line];
        return RangeOf(line, Utf16Offset(utf8, column), Utf16Offset(utf8, end));
    }

    static Json DiagnosticJson(const JobDiagnostic& found, const std::vector<std::string>& lines,
                               const std::vector<std::string>& utf8Lines, const std::string& uri) {
        Json range = DiagnosticRange(found, lines, utf8Lines);
        Json diagnostic{
            {"range", range},      {"severity", SeverityOf(found.severity)},
            {"code", found.code},  {"codeDescription", Json{{"href", CodeExplanation(found.code)}}},
            {"source", "joblist"}, {"message", Utf8FromWindows1252(found.message)},
        };
        if (ManualUri().empty())
            diagnostic.erase("codeDescription");
        if (!found.notes.empty()) {
            Json related = Json::array();
            for (const std::string& note : found.notes) {
                related.push_back(Json{{"location", Json{{"uri", uri}, {"range", range}}},
                                       {"message", Utf8FromWindows1252(note)}});
            }
            diagnostic["relatedInformation"] = related;
        }
        return diagnostic;
    }

    // The section of the command's manual that explains a code: its heading is the code.
    static std::string CodeExplanation(const std::string& code) {
        std::string anchor;
        for (char c : code)
            anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return ManualUri() + "#" + anchor;
    }

    // The line of a request's position, in both forms, and the character it stands at.
    struct LineAt {
        // A line past the end of the text leaves both texts empty, so the handlers see an empty
        // line and need no test of their own.
        std::string line, utf8;
        size_t line_number = 0, character = 0;
    };
    static LineAt PositionIn(const Document& document, const Json& params) {
        const Json& position = params.at("position");
        LineAt at;
        at.line_number = PositionNumber(position.at("line"));
        std::vector<std::string> lines = TextLines(document.text);
        if (at.line_number < lines.size())
            at.utf8 = lines[at.line_number];
        at.line = Windows1252FromUtf8(at.utf8);
        at.character = CharacterCount(at.utf8, PositionNumber(position.at("character")));
        return at;
    }

    Json Completion(const Document& document, const Json& params) {
        LineAt at = PositionIn(document, params);
        const LoadedPanel& panel = PanelOf(document);
        Json items = CompletionItems(panel.tables, at.line, at.character);
        // The ranges of the items' edits are characters; the editor counts UTF-16 units.
        for (Json& item : items) {
            if (Json* edit = item.contains("textEdit") ? &item["textEdit"] : nullptr) {
                for (const char* side : {"start", "end"}) {
                    Json& position = (*edit)["range"][side];
                    position["line"] = at.line_number;
                    position["character"] =
                        Utf16Offset(at.utf8, position["character"].get<size_t>());
                }
            }
        }
        return Json{{"isIncomplete", false}, {"items", items}};
    }

    Json Definition(const Document& document, const Json& params) {
        LineAt at = PositionIn(document, params);
        const LoadedPanel& panel = PanelOf(document);
        Json locations = Json::array();
        // A definition is given as a line, so the range is the empty one at its start. If nothing
        // is found, the answer is an empty list.
        for (const DefinitionPlace& place :
             Definitions(panel.tables, at.line, at.character, panel.options.defaultDirectory)) {
            locations.push_back(
                Json{{"uri", UriOfPath(place.file)}, {"range", RangeOf(place.line, 0, 0)}});
        }
        return locations;
    }

    // A quick fix for each name that a "did you mean" note of a diagnostic offers.
    Json CodeActions(const Document& document, const Json& params) {
        Json actions = Json::array();
        const Json* context = Member(params, "context");
        const Json* diagnostics = context != nullptr ? Member(*context, "diagnostics") : nullptr;
        if (diagnostics == nullptr || !diagnostics->is_array())
            return actions;
        std::vector<std::string> lines = TextLines(document.text);
        std::string uri = DocumentUri(params);
        for (const Json& diagnostic : *diagnostics) {
            const Json* related = Member(diagnostic, "relatedInformation");
            if (related == nullptr || !related->is_array())
                continue;
            size_t line = PositionNumber(diagnostic.at("range").at("start").at("line"));
            if (line >= lines.size())
                continue;
            const std::string& utf8 = lines[line];
            size_t character = CharacterCount(
                utf8, PositionNumber(diagnostic.at("range").at("start").at("character")));
            PlacedToken part = ReplacedPart(Windows1252FromUtf8(utf8), character);
            for (const Json& information : *related) {
                for (const std::string& name :
                     SuggestedNames(StringMember(information, "message"))) {
                    Json edit{{"range", RangeOf(line, Utf16Offset(utf8, part.start),
                                                Utf16Offset(utf8, part.end))},
                              {"newText", Utf8FromWindows1252(name)}};
                    Json change{{"changes", Json{{uri, {edit}}}}};
                    actions.push_back(
                        Json{{"title", "Change to '" + Utf8FromWindows1252(name) + "'"},
                             {"kind", "quickfix"},
                             {"diagnostics", {diagnostic}},
                             {"edit", change}});
                }
            }
        }
        return actions;
    }

    // Keeps the records of one line of the file.
    class LineOfFile : public LineSink {
      public:
        // The number counts from 1, as piece.fileLine does, so Hover passes the editor's line plus
        // 1.
        explicit LineOfFile(size_t fileLine) : fileLine_(fileLine) {}
        void Line(const LineRecord& record) override {
            if (record.piece.fileLine == fileLine_)
                records.push_back(record);
        }
        // A list, since the run may report more than one record for a line of the file.
        // LineAnalysis is applied to each in the order they came.
        std::vector<LineRecord> records;

      private:
        size_t fileLine_;
    };

    // The analysis of the line under the cursor, from the core's own run over the document:
    // after a faulty line before it, the run goes on from the next line, as check does.
    Json Hover(const Document& document, const Json& params) {
        LineAt at = PositionIn(document, params);
        LoadedPanel& panel = PanelOf(document);
        if (!panel.host)
            return Json();
        std::string file = DocumentFile(*panel.host);
        // A null result tells the editor that there is nothing to show. Hover gives it also when
        // the panel is not set up or the line has no record.
        if (!WriteJobList(file, document.text))
            return Json();
        LineOfFile sink(at.line_number + 1);
        CoreOutcome outcome;
        std::string error;
        long long blanked = 0;
        LinePlace next;  // where the line after the blanked ones stands
        // Each run covers the file up to the next faulty line, and the search ends when the wanted
        // line has a record. At most 100 runs are made, so a file full of faults cannot hold up
        // the server for long.
        for (int runs = 0; runs < 100 && sink.records.empty(); ++runs) {
            std::string path = file;
            std::string rest = file + ".rest";
            // From the second run on, the library gets a copy that starts behind the lines already
            // done, and the request says how many those are and where the next one stands.
            if (blanked > 0) {
                std::FILE* stream = std::fopen(rest.c_str(), "wb");
                bool written = stream != nullptr && WriteContentAfter(file, blanked, stream);
                if (stream != nullptr && std::fclose(stream) != 0)
                    written = false;
                if (!written)
                    break;
                path = rest;
            }
            CoreRunRequest request;
            request.jobListPath = path;
            request.blankedLines = blanked;
            request.first = next;
            request.name = "lsp-hover";
            request.mode = panel.options.mode;
            request.directory = panel.options.defaultDirectory;
            bool ran = RunRecordedCore(*panel.host, request, sink, outcome, error);
            // The first run has no such file, and removing it then just fails without effect.
            std::remove(rest.c_str());
            bool faultBefore = outcome.result == JOB_NOT_A_COMMAND ||
                               outcome.result == JOB_BAD_ARGUMENT ||
                               outcome.result == JOB_BAD_CHANNEL;
            // Only the three faults of a single line allow another run. The count also has to
            // grow: after a stop with lines at 3, blanked is 3, and a second stop at 3 ends the
            // loop, as it would otherwise repeat the same run.
            if (!ran || !faultBefore || outcome.lines <= blanked)
                break;
            blanked = outcome.lines;
            next = outcome.next;
        }
        std::remove(file.c_str());
        // The error comes before the records, so a failed run is reported even if it had reached
        // the line. It is sent as plain text, so characters in it are not read as markdown.
        if (!error.empty())
            return Json{
                {"contents", Json{{"kind", "plaintext"}, {"value", Utf8FromWindows1252(error)}}}};
        if (sink.records.empty())
            return Json();
        std::string text;
        for (const LineRecord& record : sink.records)
            text += LineAnalysis(record);
        return Json{{"contents", Json{{"kind", "markdown"}, {"value", Utf8FromWindows1252(text)}}}};
    }

    // A line's record in words: what it writes and to where, or why nothing.
    static std::string LineAnalysis(const LineRecord& record) {
        std::string text = "**line " + std::to_string(record.piece.fileLine);
        if (record.line != static_cast<long long>(record.piece.fileLine))
            text += "** (the library's line " + std::to_string(record.line) + ")";
        else
            text += "**";
        text += ": " + std::string(ResultName(record.result)) + "\n\n";
        if (record.result != JOB_DONE)
            text += std::string(ResultMeaning(record.result)) + "\n\n";
        if (record.resolved) {
            std::string targets;
            // A negative channel stands for no channel: name A with channel 2 gives "channel 2 of
            // NC A", with -1 just "NC A". The comma is put before each target but the first, which
            // finds the list still empty.
            for (const LineTarget& target : record.targets) {
                std::string nc = target.nc.empty() ? "the NC without a name" : "NC " + target.nc;
                targets +=
                    (targets.empty() ? "" : ", ") +
                    (target.channel >= 0 ? "channel " + std::to_string(target.channel) + " of " + nc
                                         : nc);
            }
            text += "targets: " + (targets.empty() ? std::string("none") : targets) + "\n\n";
        }
        if (!record.path.empty())
            text += "program: `" + record.path + "`\n\n";
        if (!record.commands.empty()) {
            text += "writes:\n\n```\n";
            for (const std::string& command : record.commands)
                text += command + "\n";
            // Closes the block of commands; text added after a missing fence would be shown as
            // part of it.
            text += "```\n";
        } else if (record.result == JOB_DONE) {
            // With two notes the line reads "writes nothing: first; second", as the notes are the
            // reason. The loop below adds notes only to a line that has commands, so they do not
            // appear twice.
            text += "writes nothing";
            std::string why;
            for (LineNote note : record.notes)
                why += (why.empty() ? ": " : "; ") + std::string(LineNoteText(note));
            text += why + "\n";
        }
        for (LineNote note : record.notes) {
            if (!record.commands.empty())
                text += std::string("\nnote: ") + LineNoteText(note) + "\n";
        }
        return text;
    }

    Json SemanticTokensOf(const Document& document, const Json&) {
        std::vector<std::string> utf8Lines = TextLines(document.text);
        std::vector<std::string> lines;
        // Converted line by line, so both lists have the same length and an index means the same
        // line in each. No panel is used, so the colours do not depend on the setup.
        for (const std::string& line : utf8Lines)
            lines.push_back(Windows1252FromUtf8(line));
        return Json{{"data", SemanticTokens(lines, utf8Lines)}};
    }

    const Options& base_;
    LspStream& channel_;
    MessageReader reader_;
    std::deque<Incoming> queue_;
    // The place in the queue of the change of each document that waits and may be replaced.
    std::map<std::string, size_t> waitingChanges_;
    std::map<std::string, Document> documents_;
    // Null until a request or a check needs a panel, and again after ReloadPanel.
    std::unique_ptr<LoadedPanel> panel_;
    PanelPlace editor_;
    bool initialized_ = false;
    bool registerWatchers_ = false;
    bool shutdown_ = false;
    bool exited_ = false;
    bool ended_ = false;
};

}  // namespace

Json JobListDiagnostics(Host& host, const std::string& uri, const std::string& name,
                        const std::string& text, const std::string& file) {
    Json diagnostics = Json::array();
    if (!WriteJobList(file, text)) {
        diagnostics.push_back(Json{{"range", Server::RangeOf(0, 0, 0)},
                                   {"severity", kSeverityError},
                                   {"source", "joblist"},
                                   {"message", "cannot write the job list to " + file}});
        return diagnostics;
    }
    // Each version is checked against the drive as it is now; unchanged folders keep their lists.
    if (host.drive)
        host.drive->NewRound();
    CheckedFile checked = CheckJobList(host, name, file);
    std::remove(file.c_str());
    std::vector<std::string> lines = TextLines(Windows1252FromUtf8(text));
    std::vector<std::string> utf8Lines = TextLines(text);
    for (const JobDiagnostic& found : checked.diagnostics)
        diagnostics.push_back(Server::DiagnosticJson(found, lines, utf8Lines, uri));
    return diagnostics;
}

int ServeLanguageClient(const Options& options, LspStream& stream) {
    Server server(options, stream);
    return server.Run();
}

int LspCommand(Host& host) {
    LspChannel channel;
    if (!channel.Open()) {
        host.diagnostics.Error("the language server cannot take stdout for its messages");
        return kExitSetup;
    }
    return ServeLanguageClient(host.options, channel);
}

}  // namespace joblist_tool
