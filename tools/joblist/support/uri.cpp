/*
 * Turns paths into file URIs and file URIs back into paths. ArtifactUri picks the prefix by the
 * form of the path and hands the rest to AppendEncoded; PathOfUri undoes both, the prefix and the
 * percent escapes. UriOfPath makes the path absolute first and then goes through ArtifactUri.
 */
#include "support/uri.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/text.h"
#include "support/file_kind.h"

namespace joblist_tool {
namespace {

bool IsDriveLetter(const std::string& path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

void AppendEncoded(std::string& uri, const std::string& text) {
    // As unsigned char, bytes from 0x80 up stay positive: a negative value is outside what isalnum
    // accepts, and %02X would print it with more than two digits.
    for (unsigned char c : text) {
        if (std::isalnum(c) || std::strchr("-._~/", c) != nullptr) {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
}

}  // namespace

std::string ArtifactUri(const std::string& name) {
    std::string path = name;
#ifdef _WIN32
    // Either separator names a folder on Windows; a URI knows only "/".
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    std::string uri;
    // The slash after the colon is required: C:x.job is relative to the drive's current folder, so
    // it falls to the last branch, where its colon becomes %3A.
    if (IsDriveLetter(path) && path.size() > 2 && path[2] == '/') {
        uri = "file:///" + path.substr(0, 2);  // the colon of the drive stays as it is
        AppendEncoded(uri, path.substr(2));
    } else if (path.compare(0, 2, "//") == 0) {
        uri = "file:";  // a share: //server/share/...
        AppendEncoded(uri, path);
    } else if (!path.empty() && path[0] == '/') {
        uri = "file://";
        AppendEncoded(uri, path);
    } else {
        AppendEncoded(uri, path);
    }
    return uri;
}

std::string PathOfUri(const std::string& uri) {
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0)
        return "";
    std::string encoded = uri.substr(scheme.size());
    // A host part ("file://server/share") stays a share; "file:///..." starts at the path.
    std::string path = encoded.empty() || encoded[0] == '/' ? "" : "//";
    for (size_t i = 0; i < encoded.size(); ++i) {
        // A % without two hex digits after it is no escape and stays as it is: "100%" gives
        // "100%".
        if (encoded[i] == '%' && i + 2 < encoded.size() &&
            text::HexDigitValue(encoded[i + 1]) >= 0 && text::HexDigitValue(encoded[i + 2]) >= 0) {
            path += static_cast<char>(text::HexDigitValue(encoded[i + 1]) * 16 +
                                      text::HexDigitValue(encoded[i + 2]));
            i += 2;
        } else {
            path += encoded[i];
        }
    }
    // "/C:/x" is a drive path.
    if (path.size() >= 3 && path[0] == '/' && path[2] == ':')
        path.erase(0, 1);
    return path;
}

std::string UriOfPath(const std::string& path) {
    std::string absolute = AbsolutePath(path);
    // Where AbsolutePath gives nothing, the path is used as named, and a relative one then yields
    // a relative URI.
    return ArtifactUri(absolute.empty() ? path : absolute);
}

}  // namespace joblist_tool
