// The saved playback state across a quit and a new launch, with real clips played by libmpv
// (no picture, no sound): the player is quit through the application controller's quit hook,
// made anew on the same settings and launched without files.

#include "app/saved_state.h"
#include "app/app_controller.h"
#include "app/state_autosave.h"
#include "platform/core/file_names.h"
#include "platform/core/run_loop.h"
#include "platform/movie/movie_engine.h"
#include "platform/movie/movie_player_tracks.h"
#include "platform/movie/movie_view_base.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "playback/player_tracks.h"
#include "playlist/playlist_controller.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "subtitles/drawn/embedded_subtitles.h"
#include "subtitles/subtitles.h"
#include "subtitling/subtitles_controller.h"

#include "support/fake_panels.h"
#include "support/movie_server.h"
#include "support/native_files.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::RunLoop;
using testing_support::waitUntil;

namespace {

class SavedStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(_dir.isValid());
        CNUserDefaults::resetForTesting(&_store);
        auto* d = defaults();
        // A player that has run before: the first start would ask its questions first.
        testing_support::settleAsAPlayerThatHasRun(d);
        d->setInteger(1, CNOnLaunchDefaultAction);
        d->setInteger(0, CNPlaylistDefaultArrangement);
        d->setInteger(CNPlaylistController::kLoopingOff, CNPlaylistDefaultLooping);
        d->setBool(false, CNPlaylistAutoPlay);
        d->setBool(true, CNPlaylistAutoNext);
        d->setBool(false, CNPlaylistAutoQuit);
        d->setBool(false, CNAutoloadSubtitles);
        d->setBool(false, CNVolumeSave);
        d->setBool(false, CNOSDStateSave);
        _panels.clear();
        _panels.alertAnswer = 0;
        RunLoop::setManualClock(true);
        _quitWatcher.onQuit = [this] {
            if (_app) _app->applicationShouldTerminate();
        };
    }
    void TearDown() override {
        _app.reset();
        RunLoop::setManualClock(false);
        CNUserDefaults::resetForTesting(nullptr);
    }
    platform::UserDefaults* defaults() { return CNUserDefaults::standardUserDefaults(); }

    // A copy of the clip `source` named `name` in the temporary folder.
    QString clip(const QString& name, const QString& source) {
        const QString path = _dir.filePath(name);
        if (!QFileInfo::exists(path)) {
            EXPECT_TRUE(QFile::copy(testing_support::mediaPath(source), path));
        }
        return path;
    }
    // A new player on the same settings, launched with `files` (none: the launch action runs).
    void launch(const QStringList& files = {}) {
        _launchedAt = platform::now();
        _app = std::make_unique<CNAppController>(CNAppController::PlaylistMaker(), &_panels);
        _app->loadMainInterface(testing_support::headless());
        // Quit requests reach the controller's quit hook, but the test process goes on.
        platform::Application::shared()->setDelegate(&_quitWatcher);
        _app->applicationWillFinishLaunching();
        for (const QString& f : files) _app->applicationOpenFile(f);
        _app->applicationDidFinishLaunching();
        RunLoop::advance(_app->window()->fadingInInterval() + 0.01);
        ASSERT_FALSE(_app->isLaunching());
    }
    // The quit hook, then the player goes away.
    void quit() {
        _app->applicationShouldTerminate();
        _app.reset();
    }
    CNPlaylistController& list() { return *_app->playlist(); }
    CNMovieView& view() { return *_app->movieView(); }
    QString currentName() { return list().movie() ? list().movie()->URL().fileName() : QString(); }
    QStringList names() {
        QStringList out;
        for (uint32_t i = 0; i < list().count(); ++i) out << list().movieAtIndex(i)->URL().fileName();
        return out;
    }
    // Movie units of `seconds` in the current movie.
    int32_t units(double seconds) { return static_cast<int32_t>(seconds * list().movie()->timeScale()); }
    QVariantMap saved() { return defaults()->dictionaryForKey(CNSavedState); }

    double _launchedAt = 0;
    QTemporaryDir _dir;
    platform::UserDefaults _store{QString()};
    testing_support::FakePanels _panels;  // alerts answered "Cancel", the Open panel cancelled
    std::unique_ptr<CNAppController> _app;
    testing_support::RefusingDelegate _quitWatcher;
};

}  // namespace

// The volume a run ended with is the next launch's when the setting keeps it; otherwise the
// launch plays at full volume and the quit stores nothing.
TEST_F(SavedStateTest, TheSavedVolumeIsAppliedAtTheNextLaunch) {
    struct Case {
        bool keep;
        float set;
        float stored;  // after the quit
        float next;    // at the next launch
    } cases[] = {{true, 0.3f, 0.3f, 0.3f}, {true, 1.6f, 1.6f, 1.6f}, {false, 0.3f, 0.8f, 1.0f}};
    for (const Case& c : cases) {
        defaults()->setBool(c.keep, CNVolumeSave);
        defaults()->setFloat(0.8f, CNVolumeSavedLevel);
        launch({clip("a.mp4", "short.mp4")});
        EXPECT_FLOAT_EQ(view().volume(), c.keep ? 0.8f : 1.0f) << c.keep;
        view().setVolume(c.set);
        quit();
        EXPECT_FLOAT_EQ(defaults()->floatForKey(CNVolumeSavedLevel), c.stored) << c.keep << " " << c.set;
        launch({clip("a.mp4", "short.mp4")});
        EXPECT_FLOAT_EQ(view().volume(), c.next) << c.keep << " " << c.set;
        quit();
    }
}

TEST_F(SavedStateTest, PausedInTheThirdMovieWithLoopingAllComesBackThere) {
    launch({clip("a.mp4", "short.mp4"), clip("b.mp4", "clip25.mp4"), clip("c.mp4", "frames2727.mp4")});
    list().setLooping(CNPlaylistController::kLoopingAll);
    list().play(2);
    ASSERT_TRUE(view().isPlaying());
    view().stop();
    view().setTime(units(83));  // 1:23
    const int32_t savedTime = view().time();
    quit();
    EXPECT_EQ(saved().value("CNSavedIndex").toInt(), 2);
    EXPECT_FALSE(saved().value("CNSavedIsPlaying").toBool());
    EXPECT_FALSE(saved().contains("CNSavedSubtitles"));

    launch();
    EXPECT_EQ(names(), (QStringList{"a.mp4", "b.mp4", "c.mp4"}));
    EXPECT_EQ(list().index(), 2u);
    EXPECT_EQ(currentName(), "c.mp4");
    EXPECT_EQ(view().movie(), list().movie());
    EXPECT_EQ(list().looping(), CNPlaylistController::kLoopingAll);
    EXPECT_FALSE(view().isPlaying());
    EXPECT_EQ(view().time(), savedTime);
    // The loaded movie really stands at 1:23.
    EXPECT_TRUE(
        waitUntil([&] { return view().movie()->timeInSeconds() == 83; }, testing_support::kEventDeadline))
        << view().movie()->timeInSeconds();
    EXPECT_EQ(static_cast<int>(_panels.alerts.size()), 0);
    EXPECT_EQ(_panels.openPanels(), 0);
}

TEST_F(SavedStateTest, AListWithANetworkURLComesBackOnceItHasBeenProbed) {
    testing_support::MovieServer server(testing_support::mediaPath(QStringLiteral("clip25.mp4")), 0);
    ASSERT_TRUE(server.listen());
    platform::setNetworkOpenTimeout(10);
    const QUrl remote = server.url(QStringLiteral("remote.mp4"));
    // Saved in this order, with the network movie current, paused at 1 s.
    CNSavedPlaybackState state;
    state.playlist =
        QStringList{QUrl::fromLocalFile(clip("z.mp4", "short.mp4")).toString(), remote.toString(),
                    QUrl::fromLocalFile(_dir.filePath("gone.mp4")).toString()};
    state.index = 1;
    state.time = platform::kMovieTimeScale;
    state.looping = CNPlaylistController::kLoopingOne;
    defaults()->setObject(state.dictionary(), CNSavedState);
    // The launch sorts new lists and reports bad files: the restored one is neither.
    defaults()->setInteger(CNPlaylistController::kArrangementSort, CNPlaylistDefaultArrangement);

    launch();
    EXPECT_EQ(list().count(), 0u);  // the network URL is still being probed
    ASSERT_TRUE(waitUntil([&] { return !list().isAddingURLs(); }, testing_support::kEventDeadline));
    ASSERT_EQ(list().count(), 2u);
    EXPECT_EQ(list().movieAtIndex(0)->URL().fileName(), "z.mp4");
    EXPECT_EQ(list().movieAtIndex(1)->URL(), remote);
    EXPECT_EQ(list().index(), 1u);
    EXPECT_EQ(view().movie(), list().movie());
    EXPECT_EQ(view().time(), platform::kMovieTimeScale);
    EXPECT_EQ(list().looping(), CNPlaylistController::kLoopingOne);
    EXPECT_TRUE(list().reportsError());
    EXPECT_TRUE(_panels.alerts.isEmpty());  // gone.mp4 is dropped without a word
    EXPECT_EQ(_panels.openPanels(), 0);
    ASSERT_TRUE(_app->stateAutosave());
    EXPECT_FALSE(_app->stateAutosave()->isSuspended());
}

TEST_F(SavedStateTest, QuittingWhileTheSavedListIsProbedKeepsIt) {
    // A server that takes the connection and never answers: the restore is still out at quit.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    platform::setNetworkOpenTimeout(10);
    CNSavedPlaybackState state;
    state.playlist = QStringList{QStringLiteral("http://127.0.0.1:%1/x.mp4").arg(silent.serverPort()),
                                 QUrl::fromLocalFile(clip("a.mp4", "short.mp4")).toString()};
    state.index = 1;
    defaults()->setObject(state.dictionary(), CNSavedState);
    launch();
    ASSERT_TRUE(list().isAddingURLs());
    quit();
    EXPECT_EQ(saved().value("CNSavedPlaylist").toStringList(), state.playlist);
    EXPECT_EQ(saved().value("CNSavedIndex").toInt(), 1);
}

TEST_F(SavedStateTest, AQuitBeforeTheLaunchsRestoreKeepsTheSavedListAndStopsTheLaunch) {
    CNSavedPlaybackState state;
    state.playlist = QStringList{QUrl::fromLocalFile(clip("a.mp4", "short.mp4")).toString(),
                                 QUrl::fromLocalFile(clip("b.mp4", "clip25.mp4")).toString()};
    state.index = 1;
    state.isPlaying = true;
    defaults()->setObject(state.dictionary(), CNSavedState);
    // Quit while the window fades in, before the restore: the quit waits for the fade-out.
    _app = std::make_unique<CNAppController>(CNAppController::PlaylistMaker(), &_panels);
    _app->loadMainInterface(testing_support::headless());
    _app->applicationWillFinishLaunching();
    _app->applicationDidFinishLaunching();
    // The controller's quit, held while its window fades out.
    struct Later : platform::ApplicationDelegate {
        CNAppController* app = nullptr;
        bool applicationOpenFile(const QString&) override { return true; }
        TerminateReply applicationShouldTerminate() override {
            app->applicationShouldTerminate();
            return TerminateLater;
        }
    } later;
    later.app = _app.get();
    platform::Application::shared()->setDelegate(&later);
    RunLoop::advance(0.1);
    platform::Application::shared()->terminate();
    ASSERT_TRUE(platform::Application::shared()->isQuitting());
    EXPECT_EQ(saved().value("CNSavedPlaylist").toStringList(), state.playlist);
    // The fade-out goes on; the launch does not carry on under it.
    RunLoop::advance(_app->window()->fadingInInterval() + 0.01);
    EXPECT_EQ(list().count(), 0u);
    EXPECT_FALSE(view().isPlaying());
    platform::Application::shared()->replyToApplicationShouldTerminate(false);
    platform::Application::shared()->setDelegate(&_quitWatcher);
    _app.reset();
    EXPECT_EQ(saved().value("CNSavedPlaylist").toStringList(), state.playlist);
    EXPECT_EQ(saved().value("CNSavedIndex").toInt(), 1);
}

TEST_F(SavedStateTest, ASavedListWhoseFilesAreMissingIsKeptUntilTheUserOpensOthers) {
    launch({clip("a.mp4", "short.mp4"), clip("b.mp4", "short.mp4")});
    quit();
    const QStringList savedList = saved().value("CNSavedPlaylist").toStringList();
    ASSERT_EQ(savedList.size(), 2);
    // The drive they are on is not mounted at the next launch.
    ASSERT_TRUE(QDir(_dir.path()).rename("a.mp4", "away-a.mp4") &&
                QDir(_dir.path()).rename("b.mp4", "away-b.mp4"));
    launch();
    EXPECT_EQ(list().count(), 0u);
    quit();
    EXPECT_EQ(saved().value("CNSavedPlaylist").toStringList(), savedList);
    // Back again: the list comes back.
    ASSERT_TRUE(QDir(_dir.path()).rename("away-a.mp4", "a.mp4") &&
                QDir(_dir.path()).rename("away-b.mp4", "b.mp4"));
    launch();
    EXPECT_EQ(names(), (QStringList{"a.mp4", "b.mp4"}));
    quit();
    // Missing again, and the user opens another movie: that one is saved.
    ASSERT_TRUE(QDir(_dir.path()).rename("a.mp4", "away-a.mp4") &&
                QDir(_dir.path()).rename("b.mp4", "away-b.mp4"));
    launch();
    _app->applicationOpenFiles({clip("c.mp4", "short.mp4")});
    RunLoop::runPending();
    ASSERT_EQ(names(), QStringList{"c.mp4"});
    quit();
    EXPECT_EQ(saved().value("CNSavedPlaylist").toStringList(),
              QStringList{QUrl::fromLocalFile(_dir.filePath("c.mp4")).toString()});
}

TEST_F(SavedStateTest, AListThatEndedWithAutoQuitStartsAgainFromItsFirstMovie) {
    defaults()->setBool(true, CNPlaylistAutoQuit);
    launch({clip("a.mp4", "short.mp4"), clip("b.mp4", "short.mp4")});
    RunLoop::setManualClock(false);  // played through for real, up to the quit at the end
    int quits = 0;
    _quitWatcher.onQuit = [&] {
        ++quits;
        _app->applicationShouldTerminate();
    };
    list().play(0);
    ASSERT_TRUE(waitUntil([&] { return quits > 0; }, 30));
    EXPECT_TRUE(list().isFinished());
    EXPECT_EQ(list().index(), 1u);
    _app.reset();
    EXPECT_EQ(saved().value("CNSavedIndex").toInt(), 0);
    EXPECT_EQ(saved().value("CNSavedTime").toInt(), 0);
    EXPECT_TRUE(saved().value("CNSavedIsPlaying").toBool());

    RunLoop::setManualClock(true);
    defaults()->setBool(false, CNPlaylistAutoQuit);
    launch();
    EXPECT_EQ(currentName(), "a.mp4");
    EXPECT_EQ(view().time(), 0);
    EXPECT_TRUE(view().isPlaying());
    view().stop();
}

TEST_F(SavedStateTest, TheChosenVobSubStreamComesBack) {
    defaults()->setBool(true, CNAutoloadSubtitles);
    defaults()->setBool(true, CNDisplaySubtitles);
    const QString movie = clip("m.mp4", "clip25.mp4");
    for (const char* ext : {"idx", "sub"}) {
        ASSERT_TRUE(QFile::copy(testing_support::dataPath(QStringLiteral("subtitles/vobsub/three.") + ext),
                                _dir.filePath(QStringLiteral("m.") + ext)));
    }
    launch({clip("first.mp4", "short.mp4"), movie});
    list().setIndex(1);
    ASSERT_TRUE(_app->subtitles()->current());
    EXPECT_EQ(_app->subtitles()->current()->streamIndex(), 0);  // the first stream by default
    _app->subtitles()->setCurrenWithIndex(2);
    ASSERT_TRUE(_app->subtitles()->current());
    ASSERT_EQ(_app->subtitles()->current()->streamIndex(), 2);
    const QString path = _app->subtitles()->current()->path();
    quit();
    EXPECT_EQ(saved().value("CNSavedSubtitles").toString(), path);
    EXPECT_EQ(saved().value("CNSavedSubtitlesIndex").toInt(), 2);

    launch();
    EXPECT_EQ(currentName(), "m.mp4");
    const std::shared_ptr<CNSubtitles> current = _app->subtitles()->current();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->path(), path);
    EXPECT_EQ(current->streamIndex(), 2);
    // The stream is preferred for the restore only: the next movie takes its own first stream.
    list().setIndex(0);
    EXPECT_FALSE(_app->subtitles()->current() && _app->subtitles()->current()->path() == path);
}

// The movie's own track choices: the second audio track, a delay and an embedded subtitle
// track. A subtitle file beside the movie comes first in its list, so the embedded track is
// not what the movie would pick by itself.
class SavedStateTrackTest : public SavedStateTest {
  protected:
    void SetUp() override {
        SavedStateTest::SetUp();
        defaults()->setBool(true, CNAutoloadSubtitles);
        defaults()->setBool(true, CNDisplaySubtitles);
        _movie = clip("m.mkv", "tracks.mkv");
        ASSERT_TRUE(
            QFile::copy(testing_support::dataPath("subtitles/srt_basic.srt"), _dir.filePath("m.srt")));
    }
    platform::MoviePlayerTracks& tracks() { return *view().playerTracks()->playerTracks(); }
    CNSubtitlesController& subtitles() { return *_app->subtitles(); }
    // The movie's embedded subtitle stream of track `number`.
    std::shared_ptr<CNSubtitles> embedded(int32_t number) {
        for (const auto& stream : *list().movie()->subtitles()) {
            if (stream->className() == QLatin1String(CNEmbeddedSubtitles::kClassName) &&
                stream->streamIndex() == number)
                return stream;
        }
        return nullptr;
    }
    bool isEmbedded(const std::shared_ptr<CNSubtitles>& stream) {
        return stream && stream->className() == QLatin1String(CNEmbeddedSubtitles::kClassName);
    }
    QString _movie;
};

TEST_F(SavedStateTrackTest, TheAudioTrackTheDelayAndAnEmbeddedTrackComeBack) {
    launch({clip("first.mp4", "short.mp4"), _movie});
    list().setIndex(1);
    ASSERT_TRUE(waitUntil([&] { return view().player()->isLoaded(); }, testing_support::kEventDeadline));
    // The file's default, as the player reports it a moment after the load.
    EXPECT_TRUE(
        waitUntil([&] { return tracks().selectedAudioTrack() == 1; }, testing_support::kEventDeadline));
    ASSERT_FALSE(isEmbedded(subtitles().current()));  // the file beside the movie
    const std::shared_ptr<CNSubtitles> english = embedded(1);
    ASSERT_TRUE(english);
    subtitles().setCurrent(english);
    view().playerTracks()->cycleAudioTracks(+1);
    subtitles().moveSubtitles(300);
    EXPECT_EQ(subtitles().delayInfoAsString(), "Subtitle Delay: +0.3 s");
    const double palToFilm = 25 / (24000.0 / 1001);
    subtitles().setSubtitleTimeScale(palToFilm);
    ASSERT_EQ(tracks().selectedAudioTrack(), 2);
    quit();
    EXPECT_EQ(saved().value("CNSavedSubtitles").toString(), _movie);
    EXPECT_EQ(saved().value("CNSavedSubtitlesIndex").toInt(), 1);
    EXPECT_EQ(saved().value("CNSavedAudioTrack").toInt(), 2);
    EXPECT_EQ(saved().value("CNSavedSubtitleDelay").toInt(), 300);
    EXPECT_DOUBLE_EQ(saved().value("CNSavedSubtitleTimeScale").toDouble(), palToFilm);

    launch();
    ASSERT_EQ(currentName(), "m.mkv");
    const std::shared_ptr<CNSubtitles> current = subtitles().current();
    ASSERT_TRUE(isEmbedded(current));
    EXPECT_EQ(current->path(), _movie);
    EXPECT_EQ(current->streamIndex(), 1);
    EXPECT_EQ(current->title(), "English, embedded");
    EXPECT_EQ(subtitles().subtitleDelay(), 300);
    EXPECT_EQ(subtitles().delayInfoAsString(), "Subtitle Delay: +0.3 s");
    EXPECT_DOUBLE_EQ(subtitles().subtitleTimeScale(), palToFilm);
    // The choices are the player's for this movie, and it plays them once the file has loaded.
    ASSERT_TRUE(waitUntil([&] { return view().player()->isLoaded(); }, testing_support::kEventDeadline));
    EXPECT_EQ(tracks().selectedAudioTrack(), 2);
    EXPECT_EQ(view().playerTracks()->audioInfoAsString(), "Audio: French, AC-3 5.1");
    EXPECT_DOUBLE_EQ(tracks().subtitleDelay(), 0.3);
    EXPECT_TRUE(
        waitUntil([&] { return tracks().shownSubtitleTrack() == 1; }, testing_support::kEventDeadline))
        << tracks().shownSubtitleTrack();

    // They belonged to that movie: the next one starts with its own.
    list().setIndex(0);
    EXPECT_EQ(subtitles().subtitleDelay(), 0);
    EXPECT_EQ(subtitles().subtitleTimeScale(), 1);
    EXPECT_DOUBLE_EQ(tracks().subtitleDelay(), 0.0);
}

TEST_F(SavedStateTrackTest, ARecordWithoutUsableTrackEntriesRestoresAsBefore) {
    // An older build's record, and ones whose new entries are of the wrong type, out of range or
    // name a track the movie does not have.
    const struct Case {
        const char* name;
        QVariantMap extra;
    } cases[] = {
        {"older build", {}},
        {"strings", {{"CNSavedAudioTrack", QVariant("2")}, {"CNSavedSubtitleDelay", QVariant("300")}}},
        {"other types", {{"CNSavedAudioTrack", QVariant(true)}, {"CNSavedSubtitleDelay", QVariantList{300}}}},
        {"out of range",
         {{"CNSavedAudioTrack", QVariant(-2)}, {"CNSavedSubtitleDelay", QVariant(qlonglong(1) << 40)}}},
        {"no such track", {{"CNSavedAudioTrack", QVariant(7)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNSavedPlaybackState state;
        state.playlist = {QUrl::fromLocalFile(_movie).toString()};
        state.time = 1000;
        QVariantMap record = state.dictionary();
        for (auto it = c.extra.begin(); it != c.extra.end(); ++it) record.insert(it.key(), it.value());
        defaults()->setObject(record, CNSavedState);

        launch();
        ASSERT_EQ(currentName(), "m.mkv");
        EXPECT_EQ(view().time(), 1000);
        EXPECT_FALSE(isEmbedded(subtitles().current()));  // the movie's own first stream
        EXPECT_EQ(subtitles().subtitleDelay(), 0);
        ASSERT_TRUE(waitUntil([&] { return view().player()->isLoaded(); }, testing_support::kEventDeadline));
        EXPECT_TRUE(
            waitUntil([&] { return tracks().selectedAudioTrack() == 1; }, testing_support::kEventDeadline));
        EXPECT_DOUBLE_EQ(tracks().subtitleDelay(), 0.0);
        EXPECT_EQ(static_cast<int>(_panels.alerts.size()), 0);
        _app.reset();  // no quit: the next case writes its own record
    }
}

TEST_F(SavedStateTest, FilesThatVanishedAreSkippedWithoutAlerts) {
    struct Case {
        QStringList removed;
        QStringList restored;  // empty: nothing came back
    } cases[] = {
        {{"b.mp4"}, {"a.mp4", "c.mp4"}},
        {{"a.mp4", "b.mp4", "c.mp4"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed.join(u' ').toStdString());
        _panels.clear();
        launch({clip("a.mp4", "short.mp4"), clip("b.mp4", "short.mp4"), clip("c.mp4", "short.mp4")});
        list().setIndex(2);
        quit();
        for (const QString& name : c.removed) ASSERT_TRUE(QFile::remove(_dir.filePath(name)));

        launch();
        RunLoop::runPending();
        EXPECT_EQ(names(), c.restored);
        if (!c.restored.isEmpty()) {
            // The saved index lies beyond the shorter list: the first movie stays current.
            EXPECT_EQ(currentName(), "a.mp4");
            EXPECT_EQ(static_cast<int>(_panels.alerts.size()), 0);
            EXPECT_EQ(_panels.openPanels(), 0);
        } else {
            // Nothing opens: the playlist's own alert offers the Open panel.
            EXPECT_EQ(static_cast<int>(_panels.alerts.size()), 1);
            EXPECT_FALSE(_app->restoreState());
        }
        _app.reset();
        for (const QString& name : c.removed) clip(name, "short.mp4");
    }
}

// Names as the file system gives them come back in the saved list exactly, the current movie
// too; an ordinary name is saved as it always was.
TEST_F(SavedStateTest, NamesThatAreNotUTF8OrHoldANewlineComeBackInTheSavedList) {
    namespace FileNames = platform::FileNames;
    for (const char* part : {"plain", "\351\377", "new\nline"}) {
        SCOPED_TRACE(QByteArray(part).toHex().toStdString());
        testing_support::NativeFiles files;
        const QByteArray base = QFile::encodeName(_dir.path());
        const QStringList paths{FileNames::decode(base + "/a-" + part + ".mp4"),
                                FileNames::decode(base + "/b-" + part + ".mp4")};
        for (const QString& path : paths)
            ASSERT_TRUE(
                files.copy(testing_support::mediaPath(QStringLiteral("short.mp4")), FileNames::encode(path)));
        launch(paths);
        ASSERT_EQ(list().count(), 2u);
        list().setIndex(1);
        quit();
        const QStringList record = saved().value(QStringLiteral("CNSavedPlaylist")).toStringList();
        ASSERT_EQ(record.size(), 2);
        if (QByteArray(part) == "plain") {
            EXPECT_EQ(record.first(), QUrl::fromLocalFile(paths.first()).toString(QUrl::FullyEncoded));
        }

        launch();
        RunLoop::runPending();
        ASSERT_EQ(list().count(), 2u);
        for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(list().movieAtIndex(i)->URL().toLocalFile(), paths[i]);
        EXPECT_EQ(list().index(), 1u);
        EXPECT_EQ(static_cast<int>(_panels.alerts.size()), 0);
        _app.reset();
    }
}

TEST_F(SavedStateTest, AShuffledListComesBackInItsSavedOrderOnTheSameMovie) {
    defaults()->setInteger(CNPlaylistController::kArrangementShuffle, CNPlaylistDefaultArrangement);
    QStringList files;
    for (const char* name : {"1.mp4", "2.mp4", "3.mp4", "4.mp4", "5.mp4", "6.mp4", "7.mp4", "8.mp4"})
        files << clip(QLatin1String(name), "short.mp4");
    launch(files);
    const QStringList order = names();
    list().setIndex(5);
    const QString watching = currentName();
    quit();

    // Each launch shuffles anew; the restored list must not be.
    launch();
    EXPECT_EQ(names(), order);
    EXPECT_EQ(list().index(), 5u);
    EXPECT_EQ(currentName(), watching);
    // Later batches are arranged as usual.
    EXPECT_TRUE(list().arrangesBatches());
    EXPECT_TRUE(list().reportsError());
}

TEST_F(SavedStateTest, OnlyTheRestoringLaunchActionSavesAndReads) {
    launch({clip("a.mp4", "short.mp4"), clip("b.mp4", "short.mp4")});
    list().setIndex(1);
    quit();
    ASSERT_EQ(saved().value("CNSavedIndex").toInt(), 1);

    // Another launch action: nothing saved at quit, the stale state not read at launch.
    defaults()->setInteger(0, CNOnLaunchDefaultAction);
    launch({clip("c.mp4", "short.mp4")});
    quit();
    EXPECT_EQ(saved().value("CNSavedIndex").toInt(), 1);
    launch();
    EXPECT_EQ(list().count(), 0u);
    EXPECT_EQ(_panels.openPanels(), 0);
}

// While the setting asks for saved states, the state is kept close to where the user is: after
// each change of movie, and every minute while a movie plays.
TEST_F(SavedStateTest, TheStateIsSavedOnEachMovieChangeAndEveryMinuteOfPlaying) {
    launch({clip("a.mp4", "frames2727.mp4"), clip("b.mp4", "frames2700.mp4")});
    RunLoop::runPending();
    EXPECT_EQ(saved().value("CNSavedIndex").toInt(), 0);
    list().setIndex(1);
    EXPECT_EQ(saved().value("CNSavedIndex").toInt(), 0);  // on the next pass, once all took it
    RunLoop::runPending();
    EXPECT_EQ(saved().value("CNSavedIndex").toInt(), 1);
    EXPECT_EQ(saved().value("CNSavedTime").toInt(), 0);

    // Every minute of playing, counted from the launch.
    view().start();
    defaults()->removeObjectForKey(CNSavedState);
    view().setTime(units(30));
    RunLoop::advance(_launchedAt + CNStateAutosave::kInterval - platform::now() - 0.5);
    EXPECT_TRUE(saved().isEmpty());
    RunLoop::advance(1);
    ASSERT_FALSE(saved().isEmpty());
    EXPECT_EQ(saved().value("CNSavedIndex").toInt(), 1);
    EXPECT_GE(saved().value("CNSavedTime").toInt(), units(30));
    EXPECT_LE(saved().value("CNSavedTime").toInt(), view().time());
    EXPECT_TRUE(saved().value("CNSavedIsPlaying").toBool());

    // Not while paused.
    view().stop();
    defaults()->removeObjectForKey(CNSavedState);
    RunLoop::advance(2 * CNStateAutosave::kInterval);
    EXPECT_TRUE(saved().isEmpty());

    // Nor with another launch action, for either reason.
    defaults()->setInteger(2, CNOnLaunchDefaultAction);
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification,
                                                                       CNOnLaunchDefaultAction);
    EXPECT_FALSE(_app->stateAutosave()->isTimerRunning());
    view().start();
    list().setIndex(0);
    RunLoop::advance(2 * CNStateAutosave::kInterval);
    EXPECT_TRUE(saved().isEmpty());
    view().stop();
}

TEST(SavedPlaybackState, TheRecordReadsBackAndMistypedEntriesReadAsNone) {
    CNSavedPlaybackState state;
    state.playlist = {"file:///m/a.mp4", "http://example.invalid/b.mkv"};
    state.index = 1;
    state.isPlaying = true;
    state.time = 12345;
    state.looping = 2;
    state.subtitlesPath = "/m/a.idx";
    state.subtitlesIndex = 2;
    const QVariantMap d = state.dictionary();
    EXPECT_EQ(d.keys(), (QStringList{"CNSavedIndex", "CNSavedIsPlaying", "CNSavedLooping", "CNSavedPlaylist",
                                     "CNSavedSubtitles", "CNSavedSubtitlesIndex", "CNSavedTime"}));
    const CNSavedPlaybackState back = CNSavedPlaybackState::fromDictionary(d);
    EXPECT_EQ(back.playlist, state.playlist);
    EXPECT_EQ(back.index, 1u);
    EXPECT_TRUE(back.isPlaying);
    EXPECT_EQ(back.time, 12345);
    EXPECT_EQ(back.looping, 2);
    EXPECT_EQ(back.subtitlesPath, state.subtitlesPath);
    EXPECT_EQ(d.value("CNSavedSubtitles").toString(), "/m/a.idx");
    EXPECT_EQ(back.subtitlesIndex, 2u);
    // A subtitle file whose name is not UTF-8 is saved as its bytes, percent-escaped, and comes
    // back exactly.
    state.subtitlesPath = platform::FileNames::decode("/m/a-\351\377.srt");
    EXPECT_EQ(state.dictionary().value("CNSavedSubtitles").toString(), "file:///m/a-%E9%FF.srt");
    EXPECT_EQ(CNSavedPlaybackState::fromDictionary(state.dictionary()).subtitlesPath, state.subtitlesPath);

    // No stream: neither subtitle entry.
    state.subtitlesPath.clear();
    EXPECT_FALSE(state.dictionary().contains("CNSavedSubtitlesIndex"));

    // A settings file edited by hand: wrong types never become values.
    const QVariantMap bad{{"CNSavedPlaylist", QVariantList{QVariant(3), QVariant("file:///m/a.mp4")}},
                          {"CNSavedIndex", QVariant("two")},
                          {"CNSavedIsPlaying", QVariant("yes")},
                          {"CNSavedTime", QVariant(1e12)},
                          {"CNSavedSubtitlesIndex", QVariant(4)}};
    const CNSavedPlaybackState read = CNSavedPlaybackState::fromDictionary(bad);
    EXPECT_EQ(read.playlist, QStringList{"file:///m/a.mp4"});
    EXPECT_EQ(read.index, 0u);
    EXPECT_FALSE(read.isPlaying);
    EXPECT_EQ(read.time, 0);
    EXPECT_EQ(read.looping, -1);  // ignored by the playlist
    EXPECT_TRUE(read.subtitlesPath.isEmpty());

    // The current movie's own choices: entries only when there are some.
    state.audioTrack = 2;
    state.subtitleDelay = -1500;
    const QVariantMap withTracks = state.dictionary();
    EXPECT_EQ(withTracks.value("CNSavedAudioTrack"), QVariant(qlonglong(2)));
    EXPECT_EQ(withTracks.value("CNSavedSubtitleDelay"), QVariant(qlonglong(-1500)));
    const CNSavedPlaybackState tracksBack = CNSavedPlaybackState::fromDictionary(withTracks);
    EXPECT_EQ(tracksBack.audioTrack, 2);
    EXPECT_EQ(tracksBack.subtitleDelay, -1500);
    EXPECT_EQ(read.audioTrack, 0);
    EXPECT_EQ(read.subtitleDelay, 0);

    // The subtitle time scale: an entry only when it is not 1; absent, mistyped or absurd: 1.
    EXPECT_FALSE(withTracks.contains("CNSavedSubtitleTimeScale"));
    EXPECT_EQ(read.subtitleTimeScale, 1);
    state.subtitleTimeScale = 25 / (24000.0 / 1001);
    const QVariantMap scaled = state.dictionary();
    EXPECT_EQ(CNSavedPlaybackState::fromDictionary(scaled).subtitleTimeScale, state.subtitleTimeScale);
    for (const QVariant& wrong :
         {QVariant("1.04"), QVariant(0.0), QVariant(-1.0), QVariant(50.0), QVariant(true)}) {
        QVariantMap changed = scaled;
        changed.insert("CNSavedSubtitleTimeScale", wrong);
        EXPECT_EQ(CNSavedPlaybackState::fromDictionary(changed).subtitleTimeScale, 1)
            << wrong.toString().toStdString();
    }
}
