#pragma once
// CNSubtitleFile: the text of a subtitle file as the text readers see it, read piece by piece
// the way a C text file is read with a 1000-byte line buffer.
//
// The file is read whole when it is opened. Its encoding is settled then:
// - a byte-order mark (UTF-8, UTF-16 LE/BE, UTF-32 LE/BE) decides, whatever was asked for;
//   the mark itself is not part of the text;
// - otherwise the encoding asked for, kCNAutomaticStringEncoding meaning the one
//   KTStringEncodings::detectStringEncoding finds in the bytes. A UTF-16 or UTF-32 choice
//   applies to wide files only (wideEncodingFor): a file that is not wide is read as detected;
//   a wide file (told by its NUL bytes) is read as such whatever one-byte choice was made.
// Text in a UTF-16 or UTF-32 form, or in a multibyte legacy encoding (Shift JIS, Big 5, GBK,
// ...), is converted to UTF-8 up front (it cannot be split into lines and fields byte by byte);
// every other text is given to the readers as its own bytes.
//
// One reader thread at a time.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Longest piece a read gives: a line longer than this arrives as several pieces.
constexpr size_t kCNSubtitlePieceSize = 999;

class CNSubtitleFile {
  public:
    // Files above this size are not read (no subtitle file comes near it).
    static constexpr qint64 kMaximumFileSize = 256LL * 1024 * 1024;
    // What the content tests read of a file: more than 20 pieces, also after a conversion.
    static constexpr qint64 kHeadSize = 80 * 1024;

    // Opens and reads `path` (at most `maxBytes` of it when not -1). nullptr when the file
    // cannot be opened or read, or is larger than kMaximumFileSize; `*error` then tells why.
    static std::unique_ptr<CNSubtitleFile> open(const QString& path, uint32_t encoding, qint64 maxBytes = -1,
                                                QString* error = nullptr);
    // The head of a file for a content test: converted when it has a byte-order mark or when
    // the file is wide (detected, or a UTF-16 or UTF-32 setting on a file that may be one),
    // else its bytes.
    static std::unique_ptr<CNSubtitleFile> openHead(const QString& path);
    // The wide encoding to read bytes without a byte-order mark in when `encoding` (a choice)
    // is a UTF-16 or UTF-32 form: the detected wide form (UTF-16 or UTF-32, in its byte order)
    // when detection finds one, else kCNInvalidStringEncoding when the bytes hold no NUL (no
    // wide subtitle text lacks them), else the choice, its forms without byte order as
    // little-endian. kCNInvalidStringEncoding for any other choice.
    static uint32_t wideEncodingFor(uint32_t encoding, const char* bytes, size_t length);

    // Over bytes in memory, as if they were a file's content.
    CNSubtitleFile(const QByteArray& bytes, uint32_t encoding);

    // The encoding the file's text is written in (the mark's, the detected or the asked one).
    uint32_t encoding() const { return _encoding; }
    // The encoding the readers decode the pieces with: UTF-8 after a conversion, else encoding().
    uint32_t readEncoding() const { return _readEncoding; }
    // Whether a byte-order mark chose the encoding.
    bool hasByteOrderMark() const { return _byteOrderMark; }

    // The next piece: the bytes up to and including the next line end (a line feed, or a
    // carriage return not followed by one: old Mac files end their lines so), at most
    // kCNSubtitlePieceSize of them, seen as a C string (cut at its first NUL byte). False at
    // the end of the text, when nothing is left.
    bool readPiece(std::string_view* piece);
    // The next whole line (what the readers read): its pieces joined (each cut at its NUL as
    // readPiece cuts it), so that a character split by the piece size is whole again. The view
    // is valid until the next read. False at the end of the text.
    bool readLine(std::string_view* line);
    // Whether the last line read is known to be valid UTF-8 (the whole text is, and no NUL cut
    // a piece of it short).
    bool lineIsValidUTF8() const { return _validUTF8 && _lineWhole; }

    // A number no other file of the process has (0 none has): what a reader that keeps a place
    // of a file (place().position) compares before it takes the place up again.
    uint64_t identity() const { return _identity; }

    // A place in the text, to read ahead and come back (the readers look past a blank line).
    struct Place {
        size_t position;
        bool nextPieceCut;
        bool atEnd;
    };
    Place place() const { return {_position, _nextPieceCut, _atEnd}; }
    void returnTo(const Place& place);
    // The end-of-file indicator: set once a read has run into the end of the text.
    bool atEnd() const { return _atEnd; }
    // Whether a UTF-8 piece that is not valid is read with a fallback for its bad bytes
    // (CNTextBuffer) instead of being dropped: UTF-8 that was detected or named by a mark, not
    // chosen, and not converted.
    bool isLenientUTF8() const { return _lenientUTF8; }

  private:
    // readPiece's work, inlined into readLine.
    bool nextPiece(std::string_view* piece);
    void prepare(const QByteArray& bytes, uint32_t encoding, bool convertOnlyWide);
    void prepareText(const QByteArray& bytes, uint32_t encoding, bool convertOnlyWide);

    QByteArray _text;
    size_t _position = 0;
    // Whether the text holds a NUL byte anywhere (if not, pieces need no search for one).
    bool _hasNul = false;
    // Whether a carriage return alone ends a line anywhere (if not, pieces end at line feeds).
    bool _hasLoneCR = false;
    bool _validUTF8 = false;
    bool _nextPieceCut = false;  // the last piece ended at the piece size inside a line
    bool _atEnd = false;
    bool _byteOrderMark = false;
    bool _converted = false;
    bool _lenientUTF8 = false;
    bool _lineWhole = true;  // the last line was read without a NUL cutting a piece short
    std::string _joined;     // a line of several pieces
    uint64_t _identity;
    uint32_t _encoding = 0;
    uint32_t _readEncoding = 0;
};
