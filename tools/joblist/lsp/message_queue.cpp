#include "lsp/message_queue.h"

#include <optional>

#include "lsp/json_rpc.h"

namespace joblist_tool {
namespace {

// A didChange notification that Notification takes whole and that leaves nothing but its
// newest text and version: every change is a whole text or a range (which it passes over),
// at least one a whole text, and the version a number or missing.
bool IsWholeTextChange(const Json& message, std::string& uri) {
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

}  // namespace

bool MessageQueue::ReadOne() {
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

bool MessageQueue::ChangeWaitingFor(const std::string& uri) const {
    for (const Incoming& incoming : queue_) {
        const Json& message = incoming.message;
        std::string method = StringMember(message, "method");
        const Json* params = Member(message, "params");
        if ((method == "textDocument/didChange" || method == "textDocument/didClose" ||
             method == "textDocument/didOpen") &&
            params != nullptr && DocumentUri(*params) == uri)
            return true;
        if (method == "workspace/didChangeConfiguration" ||
            method == "workspace/didChangeWatchedFiles" || method == "exit")
            return true;
    }
    return false;
}

std::deque<Incoming> MessageQueue::TakeAll(std::set<std::string>& cancelled) {
    waitingChanges_.clear();  // every message of the queue is taken now
    for (const Incoming& incoming : queue_) {
        const Json& message = incoming.message;
        if (StringMember(message, "method") == "$/cancelRequest") {
            const Json* params = Member(message, "params");
            const Json* id = params != nullptr ? Member(*params, "id") : nullptr;
            if (id != nullptr)
                cancelled.insert(id->dump());
        }
    }
    std::deque<Incoming> taken;
    taken.swap(queue_);
    return taken;
}

}  // namespace joblist_tool
