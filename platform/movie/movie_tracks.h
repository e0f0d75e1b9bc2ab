#pragma once
// The tracks a movie file carries (video, audio, subtitles), as libavformat reads them from the
// file's headers when the movie is probed, numbered the way the player selects them.

#include <QString>
#include <QStringList>

#include <vector>

struct AVFormatContext;

namespace platform {

enum class MovieTrackType { Video, Audio, Subtitle };

struct MovieTrack {
    MovieTrackType type = MovieTrackType::Video;
    // The player's number of the track: 1 for the first track of its type in file order, 2 for
    // the next, and so on (the numbers MoviePlayerTracks selects by).
    int id = 0;
    // The container's stream index (all types counted).
    int streamIndex = 0;
    // The language as an ISO 639 code in its terminology form ("fra" for a file tagged "fre"),
    // lower case; empty when the file names none or "und".
    QString language;
    // The track's title tag; empty when it has none.
    QString title;
    // libavcodec's short codec name: "subrip", "ass", "webvtt", "mov_text", "hdmv_pgs_subtitle",
    // "dvd_subtitle", "ac3", "aac", ...
    QString codec;
    // The channel layout's usual name ("stereo", "5.1"); audio only.
    QString channelLayout;
    int channels = 0;
    bool isDefault = false;
    bool forced = false;
    // A picture subtitle track (PGS, DVD, DVB bitmaps).
    bool isBitmap = false;
};

using MovieTrackList = std::vector<MovieTrack>;

// The tracks of an opened format context, in file order (attached pictures left out).
MovieTrackList movieTracksOfContext(const AVFormatContext* context);

// The tracks of `tracks` of one type, in order.
MovieTrackList movieTracksOfType(const MovieTrackList& tracks, MovieTrackType type);

// The name people know a codec by, for feedback texts: "AC-3", "AAC", "DTS", "SubRip", ...;
// the upper-cased short name for codecs without a better one.
QString movieTrackCodecDisplayName(const QString& codec);

// The terminology form of an ISO 639-2 bibliographic code ("fre" -> "fra", "ger" -> "deu");
// other codes lower-cased as they are.
QString terminologyLanguageCode(const QString& code);

// Every form files tag a language with: the two-letter code and both three-letter codes
// ("fr" or "fre" -> "fr", "fra", "fre"), the given form first; just the code, lower-cased,
// for a code the locale data does not know.
QStringList languageCodeForms(const QString& code);

}  // namespace platform
