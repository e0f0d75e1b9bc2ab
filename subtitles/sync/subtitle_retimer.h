#pragma once
// CNSubtitleRetimer: the times of a text subtitle file read from its text and written back
// corrected, everything else of the file kept byte for byte. It knows the timing lines of
// SubRip ("00:01:02,500 --> 00:01:04,000"), WebVTT ("01:02.500 --> 01:04.000"), ASS and SSA
// ("Dialogue: 0,0:01:02.50,0:01:04.00,..."), MicroDVD ("{1500}{1550}", frames at the rate
// given) and TMPlayer ("00:01:02:", a start only: an entry lasts until the next, at most
// 5 s). The times are ASCII in every encoding these files come in but the wide ones (UTF-16,
// UTF-32), which it does not read. Any thread.

#include "subtitles/sync/speech_matcher.h"

#include <QByteArray>

#include <vector>

class CNSubtitleRetimer {
  public:
    enum class Format { None, SubRip, WebVTT, ASS, MicroDVD, TMPlayer };

    // `frameRate`: the frames per second of a MicroDVD file's frame numbers.
    CNSubtitleRetimer(const QByteArray& text, double frameRate);

    // The format found; None when no timing line was.
    Format format() const { return _format; }
    // Every entry's display time, in file order.
    std::vector<CNTimedInterval> entries() const;
    // The text with every time t made t x ratio + offset (times below 0 become 0).
    QByteArray retimed(double ratio, double offset) const;

  private:
    struct Line;
    std::vector<Line> lines() const;

    QByteArray _text;
    double _frameRate;
    Format _format = Format::None;
};
