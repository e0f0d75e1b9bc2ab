#pragma once
// The request a second invocation hands to the running player over the single-instance socket:
// the files and URLs to open. Any byte may stand in a path or URL (a newline, bytes that are not
// UTF-8): every item is length-prefixed, and paths and URLs travel as the bytes they were given
// as (FileNames::encode). The request says its version first, so that a player of another
// version refuses it cleanly.
//
//   "CINELLE-OPEN 2\n\n"                 the version line and an empty line (a player of
//                                        version 1 ends its request there and refuses it)
//   ("F" | "U") <length> ":" <bytes>     a path or a URL, <length> in decimal, at most 8 digits
//   "E"                                  the end
//
// The running player answers "OK\n" once it has taken a request, "ERR <reason>\n" when it
// refuses one. Any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

struct OpenRequest {
    QStringList paths;  // absolute paths
    QStringList urls;
    bool operator==(const OpenRequest&) const = default;
};

class OpenRequestCodec {
  public:
    static constexpr int kVersion = 2;
    // The largest request taken; longer ones are refused.
    static constexpr qsizetype kMaxRequestBytes = 4 * 1024 * 1024;

    enum class Status {
        Incomplete,          // more bytes are needed
        Complete,            // `request` holds it
        Malformed,           // not a request; `error` says why
        UnsupportedVersion,  // a request of another version
    };
    struct Parsed {
        Status status = Status::Incomplete;
        OpenRequest request;
        QString error;
    };

    static QByteArray encode(const OpenRequest& request);
    // Reads the request at the start of `bytes` (everything received so far).
    static Parsed parse(const QByteArray& bytes);
};

}  // namespace platform
