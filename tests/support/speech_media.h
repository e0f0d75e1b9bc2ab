#pragma once
// A movie whose sound is speech at known times, for the synchronisation tests: 24 lines spoken
// by espeak-ng over nearly four minutes, silence and a chord between some of them
// (support/make_speech_movie.sh). It is made once and kept in the build folder
// (build/test-media/speech), so that later runs find it at once.

#include <QByteArray>
#include <QString>

#include <vector>

namespace speech_media {

struct Line {
    double start = 0;  // seconds: where the line's sound begins
    double end = 0;    // and ends
    QString text;
};

// The movie, made when it is not there yet; empty when it could not be made (the message
// says why).
QString movie(QString* message = nullptr);
// The spoken lines, in order (empty before the movie is made).
std::vector<Line> lines();
// A SubRip file of `lines` whose times are the lines' times t made t x scale + shift (an entry
// shows from its line's start to its end).
QByteArray subRip(const std::vector<Line>& lines, double scale, double shift);
// The movie with `subRip` muxed into it as its subtitle track (English), written to `path`;
// false when it could not be made (the message says why).
bool movieWithTrack(const QByteArray& subRip, const QString& path, QString* message = nullptr);

}  // namespace speech_media
