// The messages read and waiting their turn. Only the newest text of a document counts: a whole-text
// change takes the place of one of the same document that still waits, so a burst of changes
// keeps one in memory, not each; and a request cancelled by a later message of the queue is
// answered as cancelled without being run.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>

#include "lsp/framing.h"

namespace joblist_tool {

class MessageQueue {
  public:
    explicit MessageQueue(LspStream& stream) : reader_(stream) {}

    bool Empty() const { return queue_.empty(); }
    // The input ended.
    bool Ended() const { return ended_; }
    // Whether a message (or the end) can be read without waiting.
    bool Waiting() { return reader_.Waiting(); }
    // Reads one message into the queue, waiting for it; false at the end of the input. A message
    // that cannot be parsed is kept with its fault, to be answered in its turn.
    bool ReadOne();
    // Reads every message that waits, without waiting for more.
    void ReadWaiting() {
        while (reader_.Waiting() && ReadOne()) {
        }
    }
    // Whether a message waiting changes or closes that document, or reloads every one.
    bool ChangeWaitingFor(const std::string& uri) const;
    // Every message of the queue, in order, and the ids (as JSON) of the requests that a
    // $/cancelRequest among them cancels.
    std::deque<Incoming> TakeAll(std::set<std::string>& cancelled);

  private:
    MessageReader reader_;
    std::deque<Incoming> queue_;
    // The place in the queue of the change of each document that waits and may be replaced.
    std::map<std::string, size_t> waitingChanges_;
    bool ended_ = false;
};

}  // namespace joblist_tool
