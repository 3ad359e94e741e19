// joblist lsp: a language server over stdio. One thread reads the messages, answers requests in
// order, and checks a changed job list only when no message is waiting: a burst of changes is
// checked once, in its newest version, and a check whose text changes meanwhile ends early, at a
// line's end, so that the newest text is checked at once.
// The library is loaded for one panel at a time; a job list of another panel sets that one up.
#include "lsp/server.h"

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <set>

#include "lsp/diagnostics.h"
#include "lsp/documents.h"
#include "lsp/features.h"
#include "lsp/formatting.h"
#include "lsp/framing.h"
#include "lsp/hover.h"
#include "lsp/inlay_hints.h"
#include "lsp/json_rpc.h"
#include "lsp/message_queue.h"
#include "lsp/outline.h"
#include "lsp/requests.h"
#include "support/uri.h"

namespace joblist_tool {
namespace {

// How often a check looks whether a newer text waits: a change is seen within this much of its
// arrival.
constexpr std::chrono::milliseconds kLookInterval{2};

class Server {
  public:
    Server(const Options& options, LspStream& channel)
        : channel_(channel), queue_(channel), panels_(options) {}

    int Run() {
        for (;;) {
            if (queue_.Empty() && (!AnyUnchecked() || queue_.Waiting())) {
                if (!queue_.ReadOne())
                    return Ended();
            }
            queue_.ReadWaiting();
            if (!queue_.Empty()) {
                ProcessQueue();
                if (exited_)
                    return shutdown_ ? kExitSuccess : kExitFault;
            } else if (queue_.Ended() || unreachable_) {
                return Ended();
            } else {
                CheckOneDocument();
            }
        }
    }

  private:
    int Ended() const { return shutdown_ ? kExitSuccess : kExitFault; }

    void Send(const Json& message) { SendText(JsonText(message)); }

    void SendText(const std::string& body) {
        if (!channel_.Write(Framed(body)))
            unreachable_ = true;
    }

    void SendResult(const Json& id, const Json& result) {
        Send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
    }

    void SendError(const Json& id, int code, const std::string& message) {
        Send(Json{
            {"jsonrpc", "2.0"}, {"id", id}, {"error", Json{{"code", code}, {"message", message}}}});
    }

    // Every message waiting, in order; requests cancelled by a later message of the queue are
    // answered as cancelled without being run.
    void ProcessQueue() {
        std::set<std::string> cancelled;
        std::deque<Incoming> taken = queue_.TakeAll(cancelled);
        while (!taken.empty() && !exited_) {
            Incoming incoming = std::move(taken.front());
            taken.pop_front();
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
        // Not copied: a document's text is megabytes.
        static const Json kNoParams = Json::object();
        const Json* found = Member(message, "params");
        const Json& params = found != nullptr ? *found : kNoParams;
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
        if (method == "initialize") {
            initialized_ = true;
            if (const Json* options = Member(params, "initializationOptions"))
                panels_.SetEditorSettings(EditorSettings(*options));
            const Json* capabilities = Member(params, "capabilities");
            const Json* workspace =
                capabilities != nullptr ? Member(*capabilities, "workspace") : nullptr;
            const Json* watched =
                workspace != nullptr ? Member(*workspace, "didChangeWatchedFiles") : nullptr;
            const Json* dynamic =
                watched != nullptr ? Member(*watched, "dynamicRegistration") : nullptr;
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
            SendResult(id, nullptr);
            return;
        }
        using Handler = Json (Server::*)(Document&, const Json&);
        static const std::map<std::string, Handler> handlers = {
            {"textDocument/completion", &Server::AnswerCompletion},
            {"textDocument/definition", &Server::AnswerDefinition},
            {"textDocument/codeAction", &Server::AnswerCodeActions},
            {"textDocument/semanticTokens/full", &Server::AnswerSemanticTokens},
            {"textDocument/hover", &Server::AnswerHover},
            {"textDocument/documentSymbol", &Server::AnswerDocumentSymbols},
            {"textDocument/foldingRange", &Server::AnswerFoldingRanges},
            {"textDocument/inlayHint", &Server::AnswerInlayHints},
            {"textDocument/formatting", &Server::AnswerFormatting},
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
            opened.SetText(item.at("text").get<std::string>());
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
            // A new version is analysed anew, against the drive as it is then.
            document->second.SetText(text ? std::move(*text) : document->second.text);
            document->second.version = version;
        } else if (method == "textDocument/didClose") {
            std::string uri = DocumentUri(params);
            if (documents_.erase(uri) != 0)
                SendText(PublishDiagnostics(uri, std::nullopt, "[]"));
        } else if (method == "workspace/didChangeConfiguration") {
            panels_.SetEditorSettings(EditorSettings(params.value("settings", Json::object())));
            ReloadPanel();
        } else if (method == "workspace/didChangeWatchedFiles") {
            ReloadPanel();
        }
        // Any other notification ($/setTrace, $/cancelRequest, ...) asks nothing of the server.
    }

    static Json InitializeResult() {
        Json legend{{"tokenTypes", SemanticTokenTypes()}, {"tokenModifiers", Json::array()}};
        Json capabilities{
            {"positionEncoding", "utf-16"},
            {"textDocumentSync", Json{{"openClose", true}, {"change", 1}}},
            {"completionProvider", Json{{"triggerCharacters", {"=", "/", " "}}}},
            {"definitionProvider", true},
            {"hoverProvider", true},
            {"codeActionProvider", Json{{"codeActionKinds", {"quickfix"}}}},
            {"semanticTokensProvider", Json{{"legend", legend}, {"full", true}}},
            {"documentSymbolProvider", true},
            {"foldingRangeProvider", true},
            {"inlayHintProvider", true},
            {"documentFormattingProvider", true},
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
        Send(Json{{"jsonrpc", "2.0"},
                  {"id", "register-watchers"},
                  {"method", "client/registerCapability"},
                  {"params", Json{{"registrations", {registration}}}}});
    }

    void ReloadPanel() {
        panels_.Reload();
        for (auto& entry : documents_) {
            entry.second.checked = false;
            entry.second.analysis.reset();
        }
    }

    bool AnyUnchecked() const {
        for (const auto& entry : documents_) {
            if (!entry.second.checked)
                return true;
        }
        return false;
    }

    void CheckOneDocument() {
        for (auto& [uri, document] : documents_) {
            if (document.checked)
                continue;
            document.checked = true;
            std::string checkedUri = uri;
            long long version = document.version;
            long long readLines = 0;
            std::optional<std::string> published = Diagnose(
                checkedUri, document, panels_.Of(document), NewerTextWaits(checkedUri), &readLines);
            if (!published) {
                // The messages that ended it wait in the queue; they give the newest text.
                document.checked = false;
                Log("the check of " + checkedUri + " version " + std::to_string(version) +
                    " ended after " + std::to_string(readLines) + " lines: a newer text waits");
                return;
            }
            // Messages that came during the check are read first: a change makes it stale.
            queue_.ReadWaiting();
            if (!queue_.ChangeWaitingFor(checkedUri))
                SendText(*published);
            return;
        }
    }

    // Asked between the steps of a check: now and then (a look at the channel is a system call, a
    // line takes microseconds) the messages that wait are read, and a change of the document, its
    // close, a reload or the exit among them ends the check. On both builds this is the server's
    // one thread, which holds the library and its COM services: natively poll looks whether input
    // waits, on Windows the buffer that the channel's reader thread fills (channel_*.cpp).
    Abandoned NewerTextWaits(const std::string& uri) {
        auto next = std::chrono::steady_clock::now() + kLookInterval;
        return [this, uri, next]() mutable {
            auto now = std::chrono::steady_clock::now();
            if (now < next)
                return false;
            next = now + kLookInterval;
            queue_.ReadWaiting();
            return queue_.ChangeWaitingFor(uri);
        };
    }

    // A line of the editor's log of the server (window/logMessage, type Log).
    void Log(const std::string& message) {
        JsonWriter out;
        out.Object().Key("jsonrpc").String("2.0").Key("method").String("window/logMessage");
        out.Key("params").Object().Key("type").Number(4).Key("message").String(message);
        SendText(out.End().End().Text());
    }

    Json AnswerCompletion(Document& document, const Json& params) {
        return Completion(document, panels_.Of(document), params);
    }
    Json AnswerDefinition(Document& document, const Json& params) {
        return Definition(document, panels_.Of(document), params);
    }
    Json AnswerCodeActions(Document& document, const Json& params) {
        return CodeActions(document, params);
    }
    Json AnswerSemanticTokens(Document& document, const Json&) {
        return SemanticTokensOf(document);
    }
    Json AnswerHover(Document& document, const Json& params) {
        return Hover(document, panels_.Of(document), params);
    }
    Json AnswerDocumentSymbols(Document& document, const Json&) {
        return DocumentSymbols(document, AnalysisOf(document, panels_.Of(document)));
    }
    Json AnswerFoldingRanges(Document& document, const Json&) { return FoldingRanges(document); }
    Json AnswerInlayHints(Document& document, const Json& params) {
        return InlayHints(document, AnalysisOf(document, panels_.Of(document)), params);
    }
    Json AnswerFormatting(Document& document, const Json&) {
        return Formatting(document, panels_.Of(document));
    }

    LspStream& channel_;
    MessageQueue queue_;
    std::map<std::string, Document> documents_;
    Panels panels_;
    bool initialized_ = false;
    bool registerWatchers_ = false;
    bool shutdown_ = false;
    bool exited_ = false;
    bool unreachable_ = false;  // the client went away
};

}  // namespace

int ServeLanguageClient(const Options& options, LspStream& stream) {
    Server server(options, stream);
    return server.Run();
}

}  // namespace joblist_tool
