// Every setting that the player follows live: a change stored without its notification does
// nothing yet, and its notification makes it take effect at once. The table below must name
// every setting of the live-update tables, so a setting added to one is tested here and one
// whose live update goes missing fails.

#include "control/movie_controller.h"
#include "control/remote_receiver.h"
#include "playlist_test_support.h"

#include "app/state_autosave.h"
#include "platform/movie/movie_player_tracks.h"
#include "platform/window/window_layer.h"
#include "playback/full_screen_window.h"
#include "playback/player_tracks.h"
#include "settings/overlay_style.h"
#include "subtitles/string_encodings.h"
#include "subtitles/subtitles.h"
#include "subtitling/subtitles_controller.h"

#include <QSet>

#include <optional>

using namespace playlist_testing;

namespace {

class LiveSettingsTest : public PlaylistFixture {
  public:
    using PlaylistFixture::_app;
    using PlaylistFixture::defaults;
    using PlaylistFixture::names;
    using PlaylistFixture::view;

    void TearDown() override {
        _receiver.reset();
        if (view()) view()->setMovie(nullptr);
        _autosave.reset();
        _list.reset();
        _movie.reset();
        PlaylistFixture::TearDown();
    }
    // A playlist of `relatives`, in the order given (arranged as the settings say).
    CNPlaylistController& list(const QStringList& relatives) {
        _list = std::make_unique<CNPlaylistController>(_app.get(), &_panels);
        EXPECT_TRUE(_list->addURLs(clips(relatives), true, false));
        return *_list;
    }
    CNPlaylistController& playlist() { return *_app->playlist(); }
    CNSubtitlesController& subtitles() { return *_app->subtitles(); }
    // A current movie with a text stream (index 0) and a frame-based one (index 1), shown.
    std::shared_ptr<CNSubtitles> stream(int32_t index) {
        if (!_movie) {
            subtitles();  // follows the movie change below
            _movie = CNMovie::movieWithURL(clip(QStringLiteral("movie.mp4")), true);
            _movie->addSubtitleFile(testing_support::dataPath(QStringLiteral("subtitles/cp1251.srt")));
            _movie->addSubtitleFile(testing_support::dataPath(QStringLiteral("subtitles/sub_basic.sub")));
            platform::NotificationCenter::defaultCenter().postNotificationName(
                CNPlaylistMovieChangedNotification, _movie.get());
        }
        subtitles().setCurrenWithIndex(index);
        return subtitles().current();
    }

    std::unique_ptr<CNPlaylistController> _list;
    std::unique_ptr<CNMovie> _movie;
    std::unique_ptr<CNStateAutosave> _autosave;
    std::optional<control_testing::Receiver> _receiver;  // a remote receiver, once one is made
};

// The notification carries the key of the changed setting as its object, which tells the observers
// which value to read again.
void post(const QString& key) {
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification, key);
}

// One setting: `before` makes the state and stores the setting's new value, `check` says
// whether the new value has taken effect.
struct LiveCase {
    const QString* key;
    std::function<void(LiveSettingsTest&, platform::UserDefaults&)> before;
    std::function<bool(LiveSettingsTest&)> check;
};

using T = LiveSettingsTest;
using D = platform::UserDefaults;
const LiveCase kLiveCases[] = {
    {&CNOnLaunchDefaultAction,
     [](T& t, D& d) {
         d.setInteger(2, CNOnLaunchDefaultAction);
         t._autosave = std::make_unique<CNStateAutosave>([] {}, [] { return true; });
         d.setInteger(1, CNOnLaunchDefaultAction);
     },
     [](T& t) { return t._autosave->isTimerRunning(); }},
    {&CNPlaylistDefaultArrangement,
     [](T& t, D& d) {
         d.setInteger(0, CNPlaylistDefaultArrangement);
         t.list({"b.mp4", "a.mp4"});
         d.setInteger(CNPlaylistController::kArrangementSort, CNPlaylistDefaultArrangement);
     },
     [](T& t) {
         return t.names(*t._list) == QStringList{"a.mp4", "b.mp4"};
     }},
    {&CNSortNumerically,
     [](T& t, D& d) {
         d.setBool(false, CNSortNumerically);
         t.list({"clip 10.mp4", "clip 9.mp4"});
         d.setBool(true, CNSortNumerically);
     },
     [](T& t) {
         return t.names(*t._list) == QStringList{"clip 9.mp4", "clip 10.mp4"};
     }},
    {&CNSortOnlyFilenames,
     [](T& t, D& d) {
         d.setBool(false, CNSortOnlyFilenames);
         t.list({"x/b.mp4", "y/a.mp4"});
         d.setBool(true, CNSortOnlyFilenames);
     },
     [](T& t) {
         return t.names(*t._list) == QStringList{"y/a.mp4", "x/b.mp4"};
     }},
    {&CNPlaylistDefaultLooping,
     [](T& t, D& d) {
         t.playlist();
         d.setInteger(CNPlaylistController::kLoopingAll, CNPlaylistDefaultLooping);
     },
     [](T& t) { return t.playlist().looping() == CNPlaylistController::kLoopingAll; }},
    {&CNPlaylistAutoPlay, [](T& t, D& d) { d.setBool(!t.playlist().autoPlay(), CNPlaylistAutoPlay); },
     [](T& t) { return t.playlist().autoPlay() == t.defaults()->boolForKey(CNPlaylistAutoPlay); }},
    {&CNPlaylistAutoNext, [](T& t, D& d) { d.setBool(!t.playlist().autoNext(), CNPlaylistAutoNext); },
     [](T& t) { return t.playlist().autoNext() == t.defaults()->boolForKey(CNPlaylistAutoNext); }},
    {&CNPlaylistAutoQuit, [](T& t, D& d) { d.setBool(!t.playlist().autoQuit(), CNPlaylistAutoQuit); },
     [](T& t) { return t.playlist().autoQuit() == t.defaults()->boolForKey(CNPlaylistAutoQuit); }},
    {&CNControllerVisible,
     [](T& t, D& d) { d.setBool(!t.view()->isControllerVisible(), CNControllerVisible); },
     [](T& t) { return t.view()->isControllerVisible() == t.defaults()->boolForKey(CNControllerVisible); }},
    {&CNDefaultMovieSize,
     [](T& t, D& d) {
         d.setInteger(t.view()->movieSize() == CNMovieView::kSizeDouble ? CNMovieView::kSizeHalf
                                                                        : CNMovieView::kSizeDouble,
                      CNDefaultMovieSize);
     },
     [](T& t) { return t.view()->movieSize() == t.defaults()->integerForKey(CNDefaultMovieSize); }},
    {&CNDisplaySubtitles,
     [](T& t, D& d) {
         ASSERT_TRUE(t.stream(0));  // display needs a stream to show
         d.setBool(!t.subtitles().isSubtitlesOn(), CNDisplaySubtitles);
     },
     [](T& t) { return t.subtitles().isSubtitlesOn() == t.defaults()->boolForKey(CNDisplaySubtitles); }},
    {&CNSubtitlesDefaultEncoding,
     [](T& t, D& d) {
         ASSERT_TRUE(t.stream(0) && t.stream(0)->isTextBased());
         d.setInteger(kCNWindowsCP1252StringEncoding, CNSubtitlesDefaultEncoding);
         post(CNSubtitlesDefaultEncoding);
         d.setInteger(kCNWindowsCP1251StringEncoding, CNSubtitlesDefaultEncoding);
     },
     [](T& t) { return t.subtitles().current()->encoding() == kCNWindowsCP1251StringEncoding; }},
    {&CNSubtitlesDefaultFPS,
     [](T& t, D& d) {
         ASSERT_TRUE(t.stream(1) && t.stream(1)->isFrameBased());
         d.setInteger(3, CNSubtitlesDefaultFPS);
         post(CNSubtitlesDefaultFPS);
         d.setInteger(5, CNSubtitlesDefaultFPS);
     },
     [](T& t) { return t.subtitles().current()->fps() == 5; }},
    {&CNPreferredAudioLanguages,
     [](T&, D& d) { d.setObject(QVariantList{QStringLiteral("fr")}, CNPreferredAudioLanguages); },
     [](T& t) {
         // Every form files tag French with.
         return t.view()->playerTracks()->playerTracks()->preferredAudioLanguages() ==
                QStringList{"fr", "fra", "fre"};
     }},
    {&CNHardwareDecoding,
     [](T& t, D& d) {
         d.setBool(!t.view()->playerTracks()->playerTracks()->isHardwareDecoding(), CNHardwareDecoding);
     },
     [](T& t) {
         return t.view()->playerTracks()->playerTracks()->isHardwareDecoding() ==
                t.defaults()->boolForKey(CNHardwareDecoding);
     }},
    {&CNSubtitlesOverlayStyle,
     [](T& t, D&) {
         t.subtitles();  // the player's style is set with the subtitles controller
         CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNSubtitlesOverlayStyle)
             ->setTextColor(QColor(255, 204, 0));
     },
     [](T& t) {
         return t.view()->playerTracks()->playerTracks()->subtitleStyle().color == QColor(255, 204, 0);
     }},
    {&CNEnableTrace, [](T&, D& d) { d.setBool(!gTracingEnabled, CNEnableTrace); },
     [](T& t) { return gTracingEnabled == t.defaults()->boolForKey(CNEnableTrace); }},
    {&CNRemoteReceiverName,
     [](T& t, D& d) {
         t._receiver.emplace(QStringLiteral("gpio_ir_recv"));
         d.setObject(QString(), CNRemoteReceiverName);
         post(CNRemoteReceiverName);  // a receiver of no name the settings give: none taken
         d.setObject(QStringLiteral("lirc, gpio_ir"), CNRemoteReceiverName);
     },
     [](T& t) { return t._app->controller()->appleRemote() != nullptr; }},
    {&CNMainWindowLayer,
     [](T& t, D& d) { d.setInteger(t._app->window()->level() == 3 ? 5 : 3, CNMainWindowLayer); },
     [](T& t) { return t._app->window()->level() == t.defaults()->integerForKey(CNMainWindowLayer); }},
};

}  // namespace

TEST_F(LiveSettingsTest, EverySettingFollowedLiveTakesEffectOnItsNotification) {
    QSet<QString> tested;
    for (const LiveCase& c : kLiveCases) {
        SCOPED_TRACE(c.key->toStdString());
        tested.insert(*c.key);
        c.before(*this, *defaults());
        if (HasFatalFailure()) return;
        EXPECT_FALSE(c.check(*this)) << "took effect before its notification";
        post(*c.key);
        EXPECT_TRUE(c.check(*this)) << "did not take effect";
    }

    QStringList live = CNAppController::liveSettings();
    live << CNStateAutosave::liveSettings();
    live << CNFullScreenWindow::liveSettings() << CNMovieView::liveSettings()
         << CNPlaylistController::liveSettings() << CNSubtitlesController::liveSettings();
    for (const QString& key : live)
        EXPECT_TRUE(tested.contains(key)) << key.toStdString() << " is not tested here";
}
