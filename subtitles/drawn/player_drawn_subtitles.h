#pragma once
// CNPlayerDrawnSubtitles: a subtitle stream the movie player reads and draws itself, with its
// own styling, positions and pictures: a subtitle file it reads (the base: CNASSSubtitles,
// CNWebVTTSubtitles) or a track inside the movie (CNEmbeddedSubtitles). Such a stream holds no
// entries: loading it only settles what the player needs (the file's character set), and every
// lookup answers none. The subtitles controller has a CNSubtitleDrawing draw it while it is
// current, and hides its own subtitle views meanwhile.
//
// A file stream's title names the language its file name gives ("movie.fr.ass": "French,
// movie.fr.ass"), or is the file name. Main thread only.

#include "subtitles/subtitles.h"

class CNSubtitleDrawing;

class CNPlayerDrawnSubtitles : public CNSubtitles {
  public:
    bool isDrawnByPlayer() const override { return true; }
    // Has `drawing` draw this stream.
    virtual void drawWith(CNSubtitleDrawing& drawing) const;
    // The character set the file's text is read in (after a load; before it, UTF-8).
    virtual QString characterSet() const;
    // The language code the file name gives before the extension ("fr" of "movie.fr.ass",
    // "fra" of "movie.fre.ass"); empty when that part names no known language.
    QString languageID() const;
    QString title() const override;

  protected:
    CNPlayerDrawnSubtitles(const QString& path, const CNSubtitlesOwner& owner) : CNSubtitles(path, owner) {}
    // Settles the character set: the encoding setting, a byte-order mark, or the detected one.
    void _preload() override;
};
