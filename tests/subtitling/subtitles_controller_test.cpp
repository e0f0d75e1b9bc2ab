// The subtitles controller: cycling through "Off" and the streams, display on and off, the
// preferred stream across movies, the restored stream, settings changes and the entries handed
// to the views, with the main window, a headless movie view and real or made-up streams.

#include "subtitling/subtitles_controller.h"
#include "app/app_controller.h"
#include "overlays/osd_overlay.h"
#include "platform/core/defaults_store.h"
#include "platform/core/notification_center.h"
#include "platform/core/run_loop.h"
#include "platform/movie/movie_view_base.h"
#include "platform/window/window_layer.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "subtitles/drawn/embedded_subtitles.h"
#include "subtitles/drawn/subtitle_drawing.h"
#include "subtitles/string_encodings.h"
#include "subtitles/subtitle.h"
#include "subtitles/subtitle_source.h"
#include "subtitles/subtitles.h"
#include "subtitling/subtitle_views.h"

#include "support/headless_player_fixture.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using platform::NotificationCenter;
using platform::RunLoop;

namespace {

// A stream of a given format number and language position whose entries are made up: one
// entry from 0 to 1 s and one from 2 to 3 s, their texts "<title> 1" and "<title> 2" (pictures
// for a picture stream).
class FakeStream : public CNSubtitles {
  public:
    FakeStream(const QString& name, int32_t type, int32_t streamIndex = 0)
        : CNSubtitles(QStringLiteral("/nonexistent/") + name, CNSubtitlesOwner(1000, 25.0f)),
          _name(name),
          _streamIndex(streamIndex) {
        _type = type;
    }
    bool isTextBased() const override { return _type != kCNVobSubSubtitlesType; }
    bool isImageBased() const override { return _type == kCNVobSubSubtitlesType; }
    int32_t streamIndex() const override { return _streamIndex; }
    QString title() const override { return _name; }
    const char* className() const override { return "FakeStream"; }

  protected:
    void _preload() override {
        for (int i = 0; i < 2; ++i) {
            const QString text = QStringLiteral("%1 %2").arg(_name).arg(i + 1);
            std::shared_ptr<CNSubtitle> entry;
            if (isImageBased()) {
                QImage picture(40, 10, QImage::Format_RGBA8888_Premultiplied);
                picture.fill(Qt::white);
                entry = CNSubtitle::subtitleWithImage(picture, i * 2000, i * 2000 + 1000);
                entry->setRect(QRectF(10, 10, 40, 10));
            } else {
                entry = CNSubtitle::subtitleWithText(text, i * 2000, i * 2000 + 1000);
            }
            _appendSubtitle(entry);
        }
    }

  private:
    QString _name;
    int32_t _streamIndex;
};

// The format registry, except for the made-up streams registered for a file name.
class FakeSubtitleSource : public CNSubtitleSource {
  public:
    std::vector<std::shared_ptr<CNSubtitles>> subtitlesWithFilePath(
        const QString& path, const CNSubtitlesOwner& owner) const override {
        if (fakes.contains(path)) return fakes.value(path);
        return CNSubtitleSource::subtitlesWithFilePath(path, owner);
    }
    QHash<QString, CNMovie::SubtitleList> fakes;
};

class SubtitlesControllerTest : public HeadlessPlayerFixture {
  protected:
    void SetUp() override {
        CNUserDefaults::resetForTesting(&_store);
        _store.setBool(false, CNAutoloadSubtitles);
        _store.setBool(false, CNControllerVisible);
        makePlayer();
        _observers.add(CNSubtitlesChangedNotification, [this](const platform::Notification& n) {
            ++changes;
            EXPECT_EQ(n.objectAs<CNSubtitles>(), controller()->current().get());
        });
    }
    void TearDown() override {
        _observers.removeAll();
        if (app->movieView()) app->movieView()->setMovie(nullptr);
        app.reset();
        window.reset();
        movies.clear();
        RunLoop::setManualClock(false);
        CNUserDefaults::resetForTesting(nullptr);
    }

    // A movie with the streams of the files or made-up streams given: a name ending in ".fake"
    // stands for the made-up streams registered for it with fake().
    CNMovie* movieWith(const QStringList& files) {
        movies.push_back(
            CNMovie::movieWithFilePath(testing_support::mediaPath(QStringLiteral("clip25.mp4")), true));
        CNMovie* movie = movies.back().get();
        EXPECT_TRUE(movie);
        if (movie) movie->setSubtitleSource(&_source);
        for (const QString& file : files) {
            movie->addSubtitleFile(file.endsWith(QLatin1String(".fake"))
                                       ? file
                                       : testing_support::dataPath(QStringLiteral("subtitles/") + file));
        }
        return movie;
    }
    // Made-up streams for the file `key`.
    void fake(const QString& key, std::vector<std::shared_ptr<CNSubtitles>> streams) {
        _source.fakes.insert(key, CNMovie::SubtitleList(streams.begin(), streams.end()));
    }
    CNMovie* fakeMovie(std::vector<std::shared_ptr<CNSubtitles>> streams) {
        const QString key = QStringLiteral("/nonexistent/%1.fake").arg(movies.size());
        fake(key, std::move(streams));
        return movieWith({key});
    }
    void makeCurrent(CNMovie* movie) {
        NotificationCenter::defaultCenter().postNotificationName(CNPlaylistMovieChangedNotification, movie);
    }
    static std::shared_ptr<CNSubtitles> text(const char* name, int32_t type = kCNSubRipSubtitlesType,
                                             int32_t index = 0) {
        return std::make_shared<FakeStream>(QString::fromLatin1(name), type, index);
    }
    static std::shared_ptr<CNSubtitles> picture(const char* name, int32_t index) {
        return std::make_shared<FakeStream>(QString::fromLatin1(name), kCNVobSubSubtitlesType, index);
    }
    QString info() { return controller()->currentInfoAsString(); }
    // The text the text view was given last (null for none).
    QString shownText() {
        CNTextSubView* view = controller()->textView();
        return view && view->subtitle() ? view->subtitle()->text() : QString();
    }

    std::vector<std::unique_ptr<CNMovie>> movies;
    FakeSubtitleSource _source;
    int changes = 0;
    platform::Observers _observers;
};

}  // namespace

TEST_F(SubtitlesControllerTest, CyclingStepsThroughOffAndTheStreamsBothWays) {
    controller();
    makeCurrent(fakeMovie({text("a"), text("b"), text("c")}));
    // Display on from the settings: the first stream is selected.
    EXPECT_TRUE(controller()->isSubtitlesOn());
    EXPECT_EQ(controller()->count(), 3u);
    EXPECT_EQ(info(), QStringLiteral("Subtitles: a (1/3)"));
    EXPECT_EQ(shownText(), QStringLiteral("a 1"));
    const char* forwards[] = {"Subtitles: b (2/3)", "Subtitles: c (3/3)", "Subtitles: Off",
                              "Subtitles: a (1/3)", "Subtitles: b (2/3)"};
    for (const char* expected : forwards) {
        controller()->cycleSubtitles(1);
        EXPECT_EQ(info(), QString::fromLatin1(expected));
    }
    // From 3/3 forwards: display off, no position, and the setting follows.
    controller()->cycleSubtitles(1);
    controller()->cycleSubtitles(1);
    EXPECT_FALSE(controller()->isSubtitlesOn());
    EXPECT_EQ(controller()->index(), CNSubtitlesController::kNoIndex);
    EXPECT_FALSE(_store.boolForKey(CNDisplaySubtitles));
    // From "Off" backwards: the last stream, then down to "Off" and round again.
    const char* backwards[] = {"Subtitles: c (3/3)", "Subtitles: b (2/3)", "Subtitles: a (1/3)",
                               "Subtitles: Off", "Subtitles: c (3/3)"};
    for (const char* expected : backwards) {
        controller()->cycleSubtitles(-1);
        EXPECT_EQ(info(), QString::fromLatin1(expected));
    }
    EXPECT_TRUE(_store.boolForKey(CNDisplaySubtitles));
    EXPECT_EQ(controller()->current()->title(), QStringLiteral("c"));
    EXPECT_EQ(shownText(), QStringLiteral("c 1"));
    // The on-screen display's subtitle line follows every change.
    CNOSDOverlay* osd = CNOSDOverlay::sharedOSDOverlay();
    osd->setDisplayType(CNOSDOverlay::kDisplaySubtitles);
    EXPECT_EQ(osd->text(), QStringLiteral("Subtitles: c (3/3)"));
    controller()->cycleSubtitles(1);
    EXPECT_EQ(osd->text(), QStringLiteral("Subtitles: Off"));
    controller()->cycleSubtitles(-1);
    EXPECT_EQ(osd->text(), QStringLiteral("Subtitles: c (3/3)"));
    // Other steps select the same position again.
    changes = 0;
    controller()->cycleSubtitles(0);
    EXPECT_EQ(info(), QStringLiteral("Subtitles: c (3/3)"));
    EXPECT_EQ(changes, 0);
}

TEST_F(SubtitlesControllerTest, DisplayOffKeepsTheSelectionAndTheMenuTurnsItBackOn) {
    controller();
    makeCurrent(fakeMovie({text("a"), text("b")}));
    controller()->setCurrenWithIndex(1);
    CNTextSubView* view = controller()->textView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWindow(), window.get());
    RunLoop::advance(1);
    EXPECT_TRUE(view->isVisible());

    changes = 0;
    controller()->toggleSubtitles();
    EXPECT_FALSE(controller()->isSubtitlesOn());
    EXPECT_EQ(controller()->index(), 1u);  // turned off through the setting: the position stays
    EXPECT_EQ(info(), QStringLiteral("Subtitles: Off"));
    EXPECT_EQ(changes, 1);
    RunLoop::advance(1);
    EXPECT_FALSE(view->isVisible());
    // While display is off, the time does not reach the view.
    movies.back()->setTime(2500);
    EXPECT_EQ(shownText(), QStringLiteral("b 1"));

    // The menu item of the current stream: display on, nothing else.
    const std::shared_ptr<CNSubtitles> current = controller()->current();
    changes = 0;
    controller()->setCurrenWithIndex(1);
    EXPECT_TRUE(controller()->isSubtitlesOn());
    EXPECT_EQ(controller()->current(), current);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(shownText(), QStringLiteral("b 2"));  // the entry of the present time, not the stale one
    RunLoop::advance(1);
    EXPECT_TRUE(view->isVisible());

    // A position outside the list turns display off and forgets the position.
    controller()->setCurrenWithIndex(7);
    EXPECT_FALSE(controller()->isSubtitlesOn());
    EXPECT_EQ(controller()->index(), CNSubtitlesController::kNoIndex);
    EXPECT_EQ(controller()->current(), current);
    // The setting turns it on again.
    _store.setBool(true, CNDisplaySubtitles);
    NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification,
                                                             QString(CNDisplaySubtitles));
    EXPECT_TRUE(controller()->isSubtitlesOn());
}

TEST_F(SubtitlesControllerTest, InterestingTimesHandTheEntryOfTheTimeToTheView) {
    controller();
    CNMovie* movie = fakeMovie({text("a")});
    makeCurrent(movie);
    EXPECT_EQ(shownText(), QStringLiteral("a 1"));
    movie->setTime(2500);  // posts the interesting time
    EXPECT_EQ(shownText(), QStringLiteral("a 2"));
    EXPECT_EQ(controller()->textView()->text(), QStringLiteral("a 2"));
    movie->setTime(1500);
    EXPECT_EQ(shownText(), QString());
    RunLoop::advance(1);
    EXPECT_FALSE(controller()->textView()->isVisible());
    // A selection shows the entry of the present time at once.
    controller()->setCurrent(nullptr);
    EXPECT_EQ(controller()->index(), CNSubtitlesController::kNoIndex);
    movie->setTime(2000);
    EXPECT_EQ(shownText(), QString());  // no current stream
    controller()->setCurrenWithIndex(0);
    EXPECT_EQ(shownText(), QStringLiteral("a 2"));
}

TEST_F(SubtitlesControllerTest, ViewsAreMadeOnceAndOnlyTheActiveOneShows) {
    controller();
    makeCurrent(fakeMovie({text("a"), picture("p", 0), picture("q", 1)}));
    CNTextSubView* textView = controller()->textView();
    ASSERT_NE(textView, nullptr);
    EXPECT_EQ(controller()->imageView(), nullptr);
    EXPECT_EQ(controller()->activeView(), textView);

    controller()->setCurrenWithIndex(1);
    CNImageSubView* imageView = controller()->imageView();
    ASSERT_NE(imageView, nullptr);
    EXPECT_EQ(controller()->activeView(), imageView);
    EXPECT_EQ(imageView->parentWindow(), window.get());
    EXPECT_EQ(imageView->style(), CNVobSubOverlayStyle);
    EXPECT_EQ(textView->subtitle(), nullptr);  // the view that stopped being active
    ASSERT_NE(imageView->subtitle(), nullptr);
    EXPECT_FALSE(imageView->subtitle()->image().isNull());
    RunLoop::advance(1);
    EXPECT_FALSE(textView->isVisible());
    EXPECT_TRUE(imageView->isVisible());

    // One picture stream loaded at a time; text streams stay loaded.
    std::shared_ptr<CNSubtitles> p = controller()->current();
    controller()->setCurrenWithIndex(2);
    EXPECT_FALSE(p->isLoaded());
    std::shared_ptr<CNSubtitles> q = controller()->current();
    controller()->setCurrenWithIndex(0);
    EXPECT_EQ(controller()->textView(), textView);
    EXPECT_EQ(controller()->activeView(), textView);
    EXPECT_TRUE(q->isLoaded());
    controller()->setCurrenWithIndex(1);
    EXPECT_TRUE(p->isLoaded());
    EXPECT_FALSE(q->isLoaded());
    EXPECT_TRUE(controller()->current() == p);
    for (const auto& stream : *movies.back()->subtitles())
        if (stream->isTextBased()) {
            EXPECT_TRUE(stream->isLoaded());
        }
}

TEST_F(SubtitlesControllerTest, TheNextMovieStartsOnTheFormatAndLanguageLastSelected) {
    controller();
    // Real streams: a SubRip file and a VobSub index of two languages.
    makeCurrent(movieWith({QStringLiteral("srt_basic.srt"), QStringLiteral("vobsub/two.idx")}));
    ASSERT_EQ(controller()->count(), 3u);
    EXPECT_EQ(controller()->current()->type(), kCNSubRipSubtitlesType);
    controller()->setCurrenWithIndex(2);
    const std::shared_ptr<CNSubtitles> german = controller()->current();
    EXPECT_EQ(german->type(), kCNVobSubSubtitlesType);
    EXPECT_EQ(german->streamIndex(), 1);

    // The next movie with a VobSub file of two languages starts on its second language.
    makeCurrent(movieWith({QStringLiteral("vobsub/two.idx"), QStringLiteral("srt_basic.srt")}));
    EXPECT_EQ(controller()->index(), 1u);
    EXPECT_EQ(controller()->current()->type(), kCNVobSubSubtitlesType);
    EXPECT_EQ(controller()->current()->streamIndex(), 1);
    EXPECT_NE(controller()->current(), german);
    EXPECT_FALSE(german->isLoaded());  // the previous movie's picture stream let go
    EXPECT_EQ(info(),
              QStringLiteral("Subtitles: ") + controller()->current()->title() + QStringLiteral(" (2/3)"));

    // A movie with only a SubRip file starts on its first stream.
    makeCurrent(movieWith({QStringLiteral("capitals.SRT"), QStringLiteral("srt_basic.srt")}));
    EXPECT_EQ(controller()->index(), 0u);
    EXPECT_EQ(controller()->current()->type(), kCNSubRipSubtitlesType);

    // A movie without streams: none selected, the view given none.
    makeCurrent(movieWith({}));
    EXPECT_EQ(controller()->current(), nullptr);
    EXPECT_EQ(info(), QStringLiteral("Subtitles: None"));
    EXPECT_EQ(shownText(), QString());
    changes = 0;
    controller()->cycleSubtitles(1);
    controller()->setDisplaySubtitles(false);
    EXPECT_TRUE(controller()->isSubtitlesOn());
    EXPECT_EQ(changes, 0);
}

TEST_F(SubtitlesControllerTest, ARestoredStreamIsPreferredWhileItExists) {
    controller();
    auto a = text("a.srt", kCNSubRipSubtitlesType);
    auto b = text("b.sub", kCNMicroDVDSubtitlesType);
    auto c = picture("c.idx", 1);
    controller()->setSavedPath(b->path(), 0);
    makeCurrent(fakeMovie({a, b, c}));
    EXPECT_EQ(controller()->current(), b);
    // Path and position both count.
    controller()->setSavedPath(c->path(), 0);
    makeCurrent(fakeMovie({a, b, c}));
    EXPECT_EQ(controller()->current(), b);  // the format and position last selected
    controller()->setSavedPath(c->path(), 1);
    makeCurrent(fakeMovie({a, b, c}));
    EXPECT_EQ(controller()->current(), c);
    controller()->setSavedPath(QString(), 0);

    // A saved path that is gone falls back to the format and position rule, then to the first.
    controller()->setSavedPath(QStringLiteral("/nonexistent/gone.srt"), 0);
    auto b2 = text("b2.sub", kCNMicroDVDSubtitlesType);
    controller()->setCurrent(b);  // last selected: MicroDVD, position 0
    makeCurrent(fakeMovie({text("x.srt"), b2}));
    EXPECT_EQ(controller()->current(), b2);
    auto y = text("y.srt");
    makeCurrent(fakeMovie({y, picture("z.idx", 0)}));
    EXPECT_EQ(controller()->current(), y);
}

TEST_F(SubtitlesControllerTest, AStreamOfAnEarlierMovieGivesWayWhenDisplayComesBackOn) {
    controller();
    makeCurrent(fakeMovie({text("a"), text("b")}));
    controller()->toggleSubtitles();
    ASSERT_FALSE(controller()->isSubtitlesOn());
    // Display off: the list changes, the selection stays.
    makeCurrent(fakeMovie({text("x"), text("y")}));
    EXPECT_EQ(controller()->current()->title(), QStringLiteral("a"));
    EXPECT_EQ(controller()->index(), 0u);
    // Position 0 of this movie is another stream than the one kept.
    controller()->cycleSubtitles(1);
    EXPECT_EQ(controller()->current()->title(), QStringLiteral("x"));
    EXPECT_EQ(shownText(), QStringLiteral("x 1"));

    controller()->toggleSubtitles();
    makeCurrent(fakeMovie({text("m"), text("n")}));
    controller()->toggleSubtitles();
    EXPECT_TRUE(controller()->isSubtitlesOn());
    EXPECT_EQ(controller()->current()->title(), QStringLiteral("m"));
    EXPECT_EQ(info(), QStringLiteral("Subtitles: m (1/2)"));

    // Turned on through the setting while the movie has none: display stays off, and a later
    // movie with streams is given none until the user selects one.
    controller()->toggleSubtitles();
    makeCurrent(fakeMovie({}));
    _store.setBool(true, CNDisplaySubtitles);
    NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification,
                                                             QString(CNDisplaySubtitles));
    EXPECT_FALSE(controller()->isSubtitlesOn());
    makeCurrent(fakeMovie({text("p")}));
    EXPECT_EQ(info(), QStringLiteral("Subtitles: Off"));
    EXPECT_NE(controller()->current()->title(), QStringLiteral("p"));
}

TEST_F(SubtitlesControllerTest, FrameRateChangesRescaleOnlyFrameBasedStreams) {
    controller();
    makeCurrent(movieWith({QStringLiteral("srt_basic.srt"), QStringLiteral("sub_basic.sub")}));
    auto times = [](const CNSubtitles& stream) {
        std::vector<std::pair<int32_t, int32_t>> list;
        for (const auto& entry : stream.subtitles()) list.emplace_back(entry->start(), entry->end());
        return list;
    };
    auto changeFPS = [this](long long index) {
        _store.setInteger(index, CNSubtitlesDefaultFPS);
        NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification,
                                                                 QString(CNSubtitlesDefaultFPS));
    };
    // SubRip: nothing changes, not even the entry in the view.
    movies.back()->setTime(1200);
    const std::shared_ptr<CNSubtitles> subrip = controller()->current();
    ASSERT_EQ(subrip->type(), kCNSubRipSubtitlesType);
    const auto before = times(*subrip);
    const std::shared_ptr<CNSubtitle> shown = controller()->textView()->subtitle();
    ASSERT_NE(shown, nullptr);
    changeFPS(5);
    EXPECT_EQ(times(*subrip), before);
    EXPECT_EQ(controller()->textView()->subtitle(), shown);

    // MicroDVD, loaded at 30 fps now: back to 25 fps stretches the times, and the view gets
    // the entry of the present time.
    controller()->setCurrenWithIndex(1);
    const std::shared_ptr<CNSubtitles> microdvd = controller()->current();
    ASSERT_TRUE(microdvd->isFrameBased());
    EXPECT_EQ(times(*microdvd)[1], std::make_pair(333, 1166));  // {10}{35} at 30 fps
    movies.back()->setTime(1200);
    EXPECT_EQ(shownText(), QString());  // 1166 ms: over
    changeFPS(3);
    EXPECT_NEAR(times(*microdvd)[1].first, 400, 1);
    EXPECT_EQ(shownText(), QStringLiteral("Hi"));
}

TEST_F(SubtitlesControllerTest, AnEncodingChangeDecodesTheCurrentTextAgain) {
    _store.setInteger(kCNWindowsCP1252StringEncoding, CNSubtitlesDefaultEncoding);
    controller();
    makeCurrent(movieWith({QStringLiteral("cp1251.srt")}));
    movies.back()->setTime(1500);
    const QString russian = QStringLiteral("Съешь же ещё этих мягких французских булок.");
    ASSERT_FALSE(shownText().isNull());
    EXPECT_NE(shownText(), russian);
    _store.setInteger(kCNWindowsCP1251StringEncoding, CNSubtitlesDefaultEncoding);
    NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification,
                                                             QString(CNSubtitlesDefaultEncoding));
    EXPECT_EQ(shownText(), russian);
    EXPECT_EQ(controller()->textView()->text(), russian);
}

// A stream made current again takes the encoding and frame rate set while another one was
// current, as the viewer expects from the settings.
TEST_F(SubtitlesControllerTest, AStreamMadeCurrentAgainTakesTheSettingsMadeMeanwhile) {
    _store.setInteger(kCNWindowsCP1252StringEncoding, CNSubtitlesDefaultEncoding);
    _store.setInteger(3, CNSubtitlesDefaultFPS);
    controller();
    makeCurrent(movieWith(
        {QStringLiteral("cp1251.srt"), QStringLiteral("sub_basic.sub"), QStringLiteral("srt_basic.srt")}));
    auto change = [this](const QString& key, long long value) {
        _store.setInteger(value, key);
        NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification, key);
    };
    const QString russian = QStringLiteral("Съешь же ещё этих мягких французских булок.");
    movies.back()->setTime(1500);
    ASSERT_EQ(controller()->index(), 0u);
    EXPECT_NE(shownText(), russian);  // Windows Latin 1: mojibake
    // MicroDVD at 25 fps: {10}{35} from 400 to 1400 ms.
    controller()->setCurrenWithIndex(1);
    const std::shared_ptr<CNSubtitles> microdvd = controller()->current();
    EXPECT_NEAR(microdvd->subtitles()[1]->start(), 400, 1);
    // The settings change while SubRip without Cyrillic is current.
    controller()->setCurrenWithIndex(2);
    change(CNSubtitlesDefaultEncoding, kCNWindowsCP1251StringEncoding);
    change(CNSubtitlesDefaultFPS, 5);
    // Back to each: the stream is decoded again or rescaled, and the view shows the entry of
    // the present time in it.
    controller()->setCurrenWithIndex(0);
    EXPECT_EQ(shownText(), russian);
    EXPECT_EQ(controller()->current()->requestedEncoding(), kCNWindowsCP1251StringEncoding);
    controller()->setCurrenWithIndex(1);
    EXPECT_EQ(microdvd->fps(), 5);
    EXPECT_NEAR(microdvd->subtitles()[1]->start(), 333, 1);  // 400 ms * 25 / 30
    EXPECT_NEAR(microdvd->subtitles()[1]->end(), 1166, 1);
    EXPECT_EQ(shownText(), QString());  // 1500 ms: "Hi" ended at 1166
}

// After an encoding or frame-rate change the view shows the entry of the present time, not
// the stream's cached one: before the first entry or between two, nothing, also while paused.
TEST_F(SubtitlesControllerTest, ASettingChangeBetweenEntriesShowsNothing) {
    struct Case {
        const char* file;
        QString key;
        long long from;
        long long to;
        int32_t time;
        const char16_t* shown;  // nullptr: nothing
    } cases[] = {
        // Entries from 200 to 800 ms and from 1200 to 1800 ms.
        {"cp1251_close.srt", CNSubtitlesDefaultEncoding, kCNWindowsCP1252StringEncoding,
         kCNWindowsCP1251StringEncoding, 100, nullptr},
        {"cp1251_close.srt", CNSubtitlesDefaultEncoding, kCNWindowsCP1252StringEncoding,
         kCNWindowsCP1251StringEncoding, 1000, nullptr},
        {"cp1251_close.srt", CNSubtitlesDefaultEncoding, kCNWindowsCP1252StringEncoding,
         kCNWindowsCP1251StringEncoding, 1500, u"Да выпей чаю"},
        // MicroDVD {0}{25}, {10}{35}, {1234}{1300}: at 25 fps the second ends at 1400 ms; at
        // 30 fps the first at 833 ms and the second at 1166 ms.
        {"sub_basic.sub", CNSubtitlesDefaultFPS, 3, 5, 1200, nullptr},
    };
    controller();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.time));
        _store.setInteger(c.from, c.key);
        makeCurrent(movieWith({QString::fromLatin1(c.file)}));
        // The cache on the first entry, then the movie moves on (or back) and stops there.
        movies.back()->setTime(500);
        ASSERT_FALSE(shownText().isNull());
        movies.back()->setTime(c.time);
        _store.setInteger(c.to, c.key);
        NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification, c.key);
        EXPECT_EQ(shownText(), c.shown ? QString::fromUtf16(c.shown) : QString());
    }
}

// What the text view draws of entries a viewer meets: a wide encoding setting does not hide a
// file that is not wide (the movie's stream list is made when it opens), and text in angle
// brackets that is no known tag stays visible.
TEST_F(SubtitlesControllerTest, TheViewShowsWhatTheFileSays) {
    struct Case {
        const char* file;
        long long encoding;
        int32_t time;
        const char16_t* drawn;
    } cases[] = {
        {"srt_basic.srt", kCNUnicodeStringEncoding, 1500, u"Hello\nworld"},
        {"srt_basic.srt", kCNUTF32StringEncoding, 1500, u"Hello\nworld"},
        {"srt_basic.srt", kCNUTF16BigEndianStringEncoding, 1500, u"Hello\nworld"},
        {"srt_brackets.srt", kCNAutomaticStringEncoding, 500, u"a<b and c>d"},
        {"srt_brackets.srt", kCNAutomaticStringEncoding, 1500, u"<Music playing> la\nla"},
    };
    controller();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.time));
        _store.setInteger(c.encoding, CNSubtitlesDefaultEncoding);
        makeCurrent(movieWith({QString::fromLatin1(c.file)}));
        ASSERT_EQ(controller()->count(), 1u);
        movies.back()->setTime(c.time);
        EXPECT_EQ(controller()->textView()->text(), QString::fromUtf16(c.drawn));
    }
}

namespace {

// Records what the controller asks the player to draw.
class RecordingDrawing : public CNSubtitleDrawing {
  public:
    void drawSubtitleTrack(int32_t track) override { calls << QStringLiteral("track %1").arg(track); }
    void drawSubtitleFile(const QString& path, const QString& characterSet) override {
        calls << QStringLiteral("file %1 %2").arg(path, characterSet);
    }
    void stopDrawingSubtitles() override { calls << QStringLiteral("stop"); }
    void setDrawnSubtitleDelay(double seconds) override { calls << QStringLiteral("delay %1").arg(seconds); }
    QStringList take() { return std::exchange(calls, {}); }
    QStringList calls;
};

std::shared_ptr<CNSubtitles> embedded(int32_t id) {
    platform::MovieTrack track;
    track.type = platform::MovieTrackType::Subtitle;
    track.id = id;
    track.language = QStringLiteral("eng");
    return std::make_shared<CNEmbeddedSubtitles>(QStringLiteral("/nonexistent/film.mkv"),
                                                 CNSubtitlesOwner(1000, 25.0f), track);
}

}  // namespace

TEST_F(SubtitlesControllerTest, StreamsThePlayerDrawsAreHandedToItAndTheViewsHide) {
    RecordingDrawing drawing;
    controller()->setSubtitleDrawing(&drawing);
    makeCurrent(fakeMovie({text("a"), embedded(2)}));
    EXPECT_EQ(drawing.take(), (QStringList{"delay 0", "stop", "stop"}));  // a new movie; "a" is ours
    EXPECT_EQ(shownText(), QStringLiteral("a 1"));

    controller()->cycleSubtitles(1);
    EXPECT_EQ(info(), QStringLiteral("Subtitles: English, embedded (2/2)"));
    EXPECT_EQ(drawing.take(), QStringList{"track 2"});
    EXPECT_EQ(controller()->activeView(), nullptr);
    EXPECT_FALSE(controller()->textView()->isVisible());

    // Display off and on again, then off by cycling.
    controller()->setDisplaySubtitles(false);
    EXPECT_EQ(drawing.take(), QStringList{"stop"});
    controller()->setDisplaySubtitles(true);
    EXPECT_EQ(drawing.take(), QStringList{"track 2"});
    controller()->cycleSubtitles(1);
    EXPECT_EQ(info(), QStringLiteral("Subtitles: Off"));
    EXPECT_EQ(drawing.take(), QStringList{"stop"});
    controller()->cycleSubtitles(1);
    EXPECT_EQ(drawing.take(), QStringList{"stop"});
    EXPECT_EQ(shownText(), QStringLiteral("a 1"));
}

TEST_F(SubtitlesControllerTest, TheDelayOffsetsTheLookupForThisMovieOnly) {
    RecordingDrawing drawing;
    controller()->setSubtitleDrawing(&drawing);
    makeCurrent(fakeMovie({text("a")}));  // entries 0-1 s and 2-3 s, the movie at 0
    drawing.take();
    EXPECT_EQ(shownText(), QStringLiteral("a 1"));
    const struct {
        int32_t move;
        const char* info;
        const char* shown;  // at movie time 0: entry time 0 - delay
    } steps[] = {
        {100, "Subtitle Delay: +0.1 s", nullptr},  // looked up at -100
        {-100, "Subtitle Delay: 0.0 s", "a 1"},
        {-1000, "Subtitle Delay: -1.0 s", "a 1"},  // looked up at 1000: its end
        {-300, "Subtitle Delay: -1.3 s", nullptr},
        {-1000, "Subtitle Delay: -2.3 s", "a 2"},
    };
    double seconds = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.info);
        controller()->moveSubtitles(step.move);
        seconds += step.move / 1000.0;
        EXPECT_EQ(controller()->delayInfoAsString(), QLatin1String(step.info));
        EXPECT_EQ(shownText(), step.shown ? QLatin1String(step.shown) : QString());
        EXPECT_EQ(drawing.take(),
                  QStringList{QStringLiteral("delay %1").arg(controller()->subtitleDelay() / 1000.0)});
    }
    EXPECT_EQ(controller()->subtitleDelay(), -2300);
    // The next movie starts without.
    makeCurrent(fakeMovie({text("b")}));
    EXPECT_EQ(controller()->subtitleDelay(), 0);
    EXPECT_EQ(drawing.take().first(), QStringLiteral("delay 0"));
    EXPECT_EQ(shownText(), QStringLiteral("b 1"));
}

// The time scale a synchronisation to speech finds stretches the lookup with the delay: an
// entry at t shows at t x scale + delay.
TEST_F(SubtitlesControllerTest, TheTimeScaleStretchesTheLookupForThisMovieOnly) {
    controller()->setDisplaySubtitles(true);
    makeCurrent(fakeMovie({text("a")}));  // entries 0-1 s and 2-3 s, the movie at 0
    EXPECT_EQ(shownText(), QStringLiteral("a 1"));
    EXPECT_EQ(controller()->subtitleTimeScale(), 1);
    controller()->setSubtitleDelay(-5000);  // looked up at 5 s: nothing
    EXPECT_EQ(shownText(), QString());
    controller()->setSubtitleTimeScale(2);  // looked up at 2.5 s: the second entry
    EXPECT_EQ(shownText(), QStringLiteral("a 2"));
    controller()->setSubtitleTimeScale(0);  // not a scale: 1
    EXPECT_EQ(controller()->subtitleTimeScale(), 1);
    controller()->setSubtitleTimeScale(2);
    makeCurrent(fakeMovie({text("b")}));
    EXPECT_EQ(controller()->subtitleTimeScale(), 1);
    EXPECT_EQ(shownText(), QStringLiteral("b 1"));
}

// The synchronisation to speech runs on a worker: a second start, and a movie change, cancel
// it before it has changed anything.
TEST_F(SubtitlesControllerTest, ASpeechSyncIsCancelledByASecondStartAndByAMovieChange) {
    QStringList said;
    const auto feedback = [&said](const QString& text) { said << text; };
    // Display off: nothing to synchronise.
    CNMovie* movie = fakeMovie({text("a")});
    ASSERT_TRUE(app->movieView());
    app->movieView()->setMovie(movie);
    controller()->setDisplaySubtitles(true);
    makeCurrent(movie);
    ASSERT_TRUE(controller()->current());
    controller()->setDisplaySubtitles(false);
    controller()->toggleSpeechSync(feedback);
    EXPECT_EQ(said, QStringList{"No subtitles to synchronise"});
    EXPECT_FALSE(controller()->isSynchronisingToSpeech());
    controller()->setDisplaySubtitles(true);

    said.clear();
    controller()->toggleSpeechSync(feedback);
    EXPECT_TRUE(controller()->isSynchronisingToSpeech());
    EXPECT_EQ(said, QStringList{QStringLiteral("Synchronising subtitles… 0 %")});
    controller()->toggleSpeechSync(feedback);
    EXPECT_FALSE(controller()->isSynchronisingToSpeech());
    EXPECT_EQ(said.last(), QStringLiteral("Synchronisation cancelled"));
    EXPECT_FALSE(controller()->cancelSpeechSync());  // none under way

    controller()->toggleSpeechSync(feedback);
    EXPECT_TRUE(controller()->isSynchronisingToSpeech());
    makeCurrent(fakeMovie({text("b")}));
    EXPECT_FALSE(controller()->isSynchronisingToSpeech());
    // The worker has ended: what it posted is dropped, nothing arrives later.
    said.clear();
    QCoreApplication::processEvents();
    RunLoop::runPending();
    EXPECT_EQ(said, QStringList());
    EXPECT_EQ(controller()->subtitleDelay(), 0);
    EXPECT_EQ(controller()->subtitleTimeScale(), 1);
}

// A file the player draws, made current again after the encoding changed meanwhile, is handed
// to the player in the present character set.
TEST_F(SubtitlesControllerTest, AFileThePlayerDrawsMadeCurrentAgainTakesThePresentEncoding) {
    RecordingDrawing drawing;
    _store.setInteger(kCNWindowsCP1252StringEncoding, CNSubtitlesDefaultEncoding);
    controller()->setSubtitleDrawing(&drawing);
    const QString ass = testing_support::dataPath(QStringLiteral("subtitles/tracks/cp1251.ass"));
    makeCurrent(movieWith({QStringLiteral("tracks/cp1251.ass"), QStringLiteral("srt_basic.srt")}));
    ASSERT_TRUE(controller()->current() && controller()->current()->isDrawnByPlayer());
    const QStringList first = drawing.take();
    EXPECT_TRUE(first.contains(QStringLiteral("file %1 CP1252").arg(ass))) << first.join(" / ").toStdString();
    controller()->setCurrenWithIndex(1);
    _store.setInteger(kCNWindowsCP1251StringEncoding, CNSubtitlesDefaultEncoding);
    NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification,
                                                             QString(CNSubtitlesDefaultEncoding));
    drawing.take();
    controller()->setCurrenWithIndex(0);
    EXPECT_EQ(drawing.take(), QStringList{QStringLiteral("file %1 CP1251").arg(ass)});
}
