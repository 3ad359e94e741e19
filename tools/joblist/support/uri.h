// File URIs: of a job list as SARIF names it, and of the files the language server is told of.
#pragma once

#include <string>

namespace joblist_tool {

// The artifact URI of a job list as named: relative with "/" between its parts, an absolute
// path as a file URI (file:///C:/... for a Windows drive path), each byte outside the URI's
// unreserved characters percent-encoded.
std::string ArtifactUri(const std::string& path);

// A file URI's path ("file:///home/a%20b/x.job" gives "/home/a b/x.job", on Windows
// "file:///C:/x.job" gives "C:/x.job"); empty for another scheme.
std::string PathOfUri(const std::string& uri);
// The file URI of an existing file's path.
std::string UriOfPath(const std::string& path);

}  // namespace joblist_tool
