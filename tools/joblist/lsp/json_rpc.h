// The JSON-RPC of the language server: error codes, the members of a message read safely, and the
// parts of LSP that every request shares (a position's numbers, a document's URI, a range).
#pragma once

#include <stdexcept>
#include <string>

#include "support/json.h"

namespace joblist_tool {

// JSON-RPC and LSP error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestCancelled = -32800;

// The member of an object, when it is one of that type.
const Json* Member(const Json& object, const char* key);
// The member's string; empty when it is none.
std::string StringMember(const Json& object, const char* key);

// A member the request cannot be answered with, for its -32602.
struct InvalidParams : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A line or character of a position: a number from 0 on, as LSP has it. A fraction or a
// number out of range would be converted past what the type holds.
size_t PositionNumber(const Json& value);

// The version of a document item: a whole number, 0 when it has none.
long long VersionOf(const Json& item);

// The URI of the params' textDocument; empty without one.
std::string DocumentUri(const Json& params);

// A range on one line, in UTF-16 units.
Json RangeOf(size_t line, size_t start, size_t end);

}  // namespace joblist_tool
