#pragma once
// CNVobSubSubtitles: VobSub picture subtitles, format number 2. An index file ("movie.idx")
// with its data file beside it ("movie.sub", or packed in "movie.rar") gives one stream per
// language of the index; the streams of one index share its parsed info (CNVobSubInfo).
//
// A stream is threaded: preload starts a worker that opens the data file, reads the language's
// subpictures in index order, decodes each into an indexed picture of its four colours
// (vobsub_packet.h) and appends it as an entry, so entries become usable one by one while
// playback goes on. Each entry is placed in the subtitle frame of the index (its size(); origin
// at the bottom left, y upward), scaled by the index's scale factors and offset by its origin,
// or anchored at the origin when the index aligns its pictures. Times are the index's
// milliseconds (the language's delays applied, the "time offset" not) in the movie's time-scale
// units; a subpicture without a stop-display command lasts until the next one starts.
//
// Threads: as for every threaded stream (subtitles.h). Each load is a job of the stream's
// loader that shares the info and owns the open data file and the position in the language's
// list; the info is only read (its palette cache locks itself), so the streams of one index may
// load on their own threads at once.

#include "subtitles/subtitles.h"
#include "subtitles/vobsub/vobsub_info.h"
#include "subtitles/vobsub/vobsub_packet.h"

#include <QFile>
#include <QRectF>
#include <QSizeF>

#include <cstddef>
#include <memory>
#include <utility>

class CNVobSubSubtitles : public CNSubtitles {
  public:
    static constexpr const char* kClassName = "CNVobSubSubtitles";
    static const CNSubtitlesClass& formatClass();
    static QStringList extensionsList();
    // True when the first line is an index header of version 7 or lower, from its very first
    // character, and a data file ("sub") or an archive ("rar") lies beside the index.
    static bool isFileFormatValid(const QString& path);
    // One stream per language of the index, in index order; empty when the index is malformed
    // or names no language.
    static std::vector<std::shared_ptr<CNSubtitles>> _subtitlesWithFilePath(const QString& path,
                                                                            const CNSubtitlesOwner& owner);

    // The stream of the language at position `idx` of `info`'s list (no content test).
    CNVobSubSubtitles(const QString& path, const CNSubtitlesOwner& owner, std::shared_ptr<CNVobSubInfo> info,
                      int32_t idx);
    // A stream without index: it has no language and loads no entry.
    CNVobSubSubtitles(const QString& path, const CNSubtitlesOwner& owner);
    ~CNVobSubSubtitles() override;

    // The position of the stream's language in the index (0 for the first).
    int32_t streamIndex() const override { return _idx; }
    // The parsed index; null for a stream made without one.
    const std::shared_ptr<CNVobSubInfo>& info() const { return _subInfo; }
    // The stream's language; null without index.
    const CNVobSubStreamInfo* streamInfo() const;
    // The subtitle frame the entries' rectangles refer to, and its width over its height
    // (0 for a frame without height).
    QSizeF size() const;
    float aspectRatio() const;
    // The index's "forced subs" value: lookups then give forced entries only.
    bool onlyForced() const override;
    // "Language, movie.idx".
    QString title() const override;
    bool isImageBased() const override { return true; }
    bool isThreaded() const override { return true; }
    const char* className() const override { return kClassName; }

    // Where a decoded subpicture whose area in the frame is `area` (pixels, y downward from the
    // top) goes: scaled, offset by the origin or anchored at it, in frame coordinates with y
    // upward from the bottom.
    QRectF placementRect(const CNVobSubPacket::Box& area) const;
    // Start and end in movie units of a subpicture starting at `timestamp` ms that stops after
    // `displayTime` ms.
    std::pair<int32_t, int32_t> entryTimes(int64_t timestamp, int displayTime) const;

  protected:
    // The load of the language: it shares the index, opens the data file and reads the
    // language's subpictures in order (the loader's thread).
    LoadJob _loadJob() override;

  private:
    struct Load;

    // The data file's name for messages.
    QString _dataFileName() const;
    static QString dataFileName(const CNVobSubInfo* info, const QString& indexPath);
    static QRectF placementRect(const CNVobSubInfo& info, const CNVobSubPacket::Box& area);
    // The end of a subpicture starting at `timestamp` ms that stops after `displayTime` ms.
    static int64_t endMilliseconds(int64_t timestamp, int displayTime);

    int32_t _idx = 0;
    std::shared_ptr<CNVobSubInfo> _subInfo;
};
