// The desktop's media control on a private session bus, driven by playerctl as a desktop
// would drive it, with a delegate that records the commands.

#include "platform/system/mpris.h"

#include "platform/core/bundle.h"

#include "support/fake_logind.h"
#include "support/test_support.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>

using testing_support::PrivateBus;

// Drives MprisService from the outside: playerctl runs as a separate process, its requests come
// over the private bus to the service in this process, and the service calls RecordingDelegate,
// which holds the state to report and the list of commands received. Signals go the other way and
// are collected by SignalWatcher over a second connection. The event loop here must turn while a
// request is open, so waiting is done with waitUntil. The printer for QStringList makes failed
// comparisons readable.
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '"' << list.join(QStringLiteral("\", \"")).toStdString() << '"';
}
using testing_support::waitUntil;

namespace {

// Notes each command as text with its argument, so a test can compare the whole list at once. The
// state is copied out on each mprisState() call, so what a test writes into it is seen by the next
// request.
class RecordingDelegate : public platform::MprisDelegate {
  public:
    platform::MprisState mprisState() const override { return state; }
    void mprisPlayPause() override { calls << QStringLiteral("PlayPause"); }
    void mprisPlay() override { calls << QStringLiteral("Play"); }
    void mprisPause() override { calls << QStringLiteral("Pause"); }
    void mprisStop() override { calls << QStringLiteral("Stop"); }
    void mprisNext() override { calls << QStringLiteral("Next"); }
    void mprisPrevious() override { calls << QStringLiteral("Previous"); }
    void mprisSeek(int64_t offset) override { calls << QStringLiteral("Seek %1").arg(offset); }
    void mprisSetPosition(int64_t position) override {
        calls << QStringLiteral("SetPosition %1").arg(position);
    }
    void mprisSetVolume(double volume) override { calls << QStringLiteral("Volume %1").arg(volume); }
    void mprisSetLoopStatus(const QString& loop) override { calls << QStringLiteral("Loop ") + loop; }
    void mprisSetShuffle(bool shuffle) override { calls << QStringLiteral("Shuffle %1").arg(shuffle); }
    void mprisOpenUri(const QString& uri) override { calls << QStringLiteral("Open ") + uri; }
    void mprisQuit() override { calls << QStringLiteral("Quit"); }

    platform::MprisState state;
    QStringList calls;
};

// Runs playerctl for the player, with the event loop going so that the service can answer.
QString playerctl(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral("playerctl"),
                  QStringList{QStringLiteral("-p"), QStringLiteral("cinelle")} + args);
    if (!process.waitForStarted(30000)) return QStringLiteral("<not started>");
    waitUntil([&] { return process.state() == QProcess::NotRunning; }, testing_support::kEventDeadline);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Collects the PropertiesChanged signals of the player's interface.
class SignalWatcher : public QObject {
    Q_OBJECT
  public:
    explicit SignalWatcher(const QString& address)
        : bus(QDBusConnection::connectToBus(address, QStringLiteral("watcher"))) {
        // The empty service name takes signals from whichever sender; path, interface and signal
        // name do the filtering. The SLOT form looks the method up by name, hence Q_OBJECT and the
        // moc include at the end.
        bus.connect(QString(), QString::fromLatin1(platform::MprisService::kObjectPath),
                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                    this, SLOT(changed(QDBusMessage)));
    }
    ~SignalWatcher() override { QDBusConnection::disconnectFromBus(QStringLiteral("watcher")); }
    QDBusConnection bus;
    QList<QVariantMap> changes;

  public slots:
    void changed(const QDBusMessage& message) {
        const QList<QVariant> args = message.arguments();
        // The signal carries an interface name, the changed values and the names of values that
        // became invalid. MPRIS puts more than one interface on this path, so the first argument
        // picks out the player's.
        if (args.size() == 3 && args[0].toString() == QStringLiteral("org.mpris.MediaPlayer2.Player"))
            changes << qdbus_cast<QVariantMap>(args[1]);
    }
};

class MprisTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty())
            GTEST_SKIP() << "no playerctl";
        if (!bus) bus = new PrivateBus(true);  // one per process: the session bus is connected once
        if (!bus->isRunning()) GTEST_SKIP() << "no dbus-daemon";
        delegate.state.playbackStatus = QStringLiteral("Paused");
        delegate.state.hasTrack = true;
        delegate.state.trackIndex = 1;
        delegate.state.trackSerial = 1;
        delegate.state.title = QStringLiteral("clip25.mp4");
        delegate.state.lengthUs = 4'000'000;
        delegate.state.positionUs = 1'500'000;
        delegate.state.url = QStringLiteral("file:///movies/clip25.mp4");
        delegate.state.volume = 0.9;
        delegate.state.canGoNext = true;
        delegate.state.canGoPrevious = true;
        service = std::make_unique<platform::MprisService>(&delegate);
        ASSERT_TRUE(service->start());
    }
    void TearDown() override { service.reset(); }

    static void TearDownTestSuite() {
        delete bus;
        bus = nullptr;
    }

    static PrivateBus* bus;
    RecordingDelegate delegate;
    std::unique_ptr<platform::MprisService> service;
};

PrivateBus* MprisTest::bus = nullptr;

}  // namespace

TEST_F(MprisTest, CommandsReachTheDelegate) {
    struct Case {
        QStringList args;
        QString call;
    };
    const Case cases[] = {
        {{QStringLiteral("play-pause")}, QStringLiteral("PlayPause")},
        {{QStringLiteral("play")}, QStringLiteral("Play")},
        {{QStringLiteral("pause")}, QStringLiteral("Pause")},
        {{QStringLiteral("stop")}, QStringLiteral("Stop")},
        {{QStringLiteral("next")}, QStringLiteral("Next")},
        {{QStringLiteral("previous")}, QStringLiteral("Previous")},
        {{QStringLiteral("position"), QStringLiteral("2.5")}, QStringLiteral("SetPosition 2500000")},
        {{QStringLiteral("position"), QStringLiteral("1-")}, QStringLiteral("Seek -1000000")},
        {{QStringLiteral("volume"), QStringLiteral("0.5")}, QStringLiteral("Volume 0.5")},
        {{QStringLiteral("loop"), QStringLiteral("Playlist")}, QStringLiteral("Loop Playlist")},
        {{QStringLiteral("loop"), QStringLiteral("Track")}, QStringLiteral("Loop Track")},
        {{QStringLiteral("shuffle"), QStringLiteral("On")}, QStringLiteral("Shuffle 1")},
        {{QStringLiteral("open"), QStringLiteral("file:///movies/b.mkv")},
         QStringLiteral("Open file:///movies/b.mkv")},
    };
    for (const Case& c : cases) {
        delegate.calls.clear();
        playerctl(c.args);
        EXPECT_TRUE(waitUntil([&] { return !delegate.calls.isEmpty(); }, testing_support::kEventDeadline))
            << c.args.join(' ').toStdString();
        EXPECT_EQ(delegate.calls, QStringList{c.call}) << c.args.join(' ').toStdString();
    }

    // Without a next or previous movie the desktop does not ask; a position beyond the movie's
    // end is ignored.
    delegate.state.canGoNext = false;
    delegate.state.canGoPrevious = false;
    playerctl({QStringLiteral("next")});
    playerctl({QStringLiteral("previous")});
    delegate.calls.clear();
    playerctl({QStringLiteral("position"), QStringLiteral("9")});
    // A later command that does arrive shows that the ignored one brought nothing.
    playerctl({QStringLiteral("play")});
    EXPECT_TRUE(waitUntil([&] { return !delegate.calls.isEmpty(); }, testing_support::kEventDeadline));
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("Play")}) << delegate.calls.join(", ").toStdString();
}

TEST_F(MprisTest, SetPositionForATrackThatIsNoLongerCurrentIsIgnored) {
    QDBusConnection caller = QDBusConnection::connectToBus(bus->address(), QStringLiteral("caller"));
    ASSERT_TRUE(caller.isConnected());
    // The call a desktop widget makes with the track it was shown.
    auto setPosition = [&](int serial, qlonglong position) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(platform::MprisService::kServiceName),
            QString::fromLatin1(platform::MprisService::kObjectPath),
            QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("SetPosition"));
        call << QVariant::fromValue(QDBusObjectPath(platform::MprisService::trackId(serial))) << position;
        QDBusPendingCall pending = caller.asyncCall(call);
        EXPECT_TRUE(waitUntil([&] { return pending.isFinished(); }, 30));
    };
    const int shown = delegate.state.trackSerial;
    // Another movie has become current at the same place of the list.
    delegate.state.trackSerial = shown + 1;
    delegate.calls.clear();
    setPosition(shown, 1'000'000);
    EXPECT_TRUE(delegate.calls.isEmpty()) << delegate.calls.join(", ").toStdString();
    setPosition(shown + 1, 1'000'000);
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("SetPosition 1000000")});
    QDBusConnection::disconnectFromBus(QStringLiteral("caller"));
}

TEST_F(MprisTest, PropertiesComeFromTheDelegatesState) {
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Paused"));
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("title")}), QStringLiteral("clip25.mp4"));
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:url")}),
              QStringLiteral("file:///movies/clip25.mp4"));
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:length")}),
              QStringLiteral("4000000"));
    // positionUs 1500000 is printed by playerctl in seconds, while the metadata length above comes
    // through in raw microseconds.
    EXPECT_EQ(playerctl({QStringLiteral("position")}).toDouble(), 1.5);
    EXPECT_EQ(playerctl({QStringLiteral("volume")}).toDouble(), 0.9);
    EXPECT_EQ(playerctl({QStringLiteral("loop")}), QStringLiteral("None"));

    // No update() is called: the service asks the delegate again at the request, so the new values
    // are read without an announcement.
    delegate.state.playbackStatus = QStringLiteral("Playing");
    delegate.state.loopStatus = QStringLiteral("Playlist");
    delegate.state.shuffle = true;
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));
    EXPECT_EQ(playerctl({QStringLiteral("loop")}), QStringLiteral("Playlist"));
    EXPECT_EQ(playerctl({QStringLiteral("shuffle")}), QStringLiteral("On"));

    // The title stays in the state; hasTrack alone takes it out of the metadata.
    delegate.state.hasTrack = false;
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("title")}), QString());
}

TEST_F(MprisTest, ChangesAreAnnouncedOnce) {
    SignalWatcher watcher(bus->address());
    service->update();  // nothing changed
    delegate.state.playbackStatus = QStringLiteral("Playing");
    delegate.state.title = QStringLiteral("b.mkv");
    delegate.state.trackSerial = 2;
    service->update();
    delegate.state.volume = 0.5;
    service->update();
    service->update();
    // A later change, announced after the others, shows that nothing more came before it.
    delegate.state.shuffle = !delegate.state.shuffle;
    service->update();
    ASSERT_TRUE(waitUntil([&] { return watcher.changes.size() >= 3; }, testing_support::kEventDeadline));
    ASSERT_EQ(watcher.changes.size(), 3);
    EXPECT_EQ(watcher.changes[2].keys(), QStringList{QStringLiteral("Shuffle")});
    EXPECT_EQ(watcher.changes[0].keys(),
              (QStringList{QStringLiteral("Metadata"), QStringLiteral("PlaybackStatus")}));
    EXPECT_EQ(watcher.changes[0].value(QStringLiteral("PlaybackStatus")).toString(),
              QStringLiteral("Playing"));
    const QVariantMap meta = qdbus_cast<QVariantMap>(watcher.changes[0].value(QStringLiteral("Metadata")));
    EXPECT_EQ(meta.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("b.mkv"));
    EXPECT_EQ(watcher.changes[1].keys(), QStringList{QStringLiteral("Volume")});
    EXPECT_EQ(watcher.changes[1].value(QStringLiteral("Volume")).toDouble(), 0.5);
}

// The desktop reads what the player opens from the root interface: the document types' MIME
// types, the same list as the desktop entry's MimeType line, and the URI schemes.
TEST_F(MprisTest, TheRootInterfaceNamesWhatThePlayerOpens) {
    QDBusConnection reader = QDBusConnection::connectToBus(bus->address(), QStringLiteral("reader"));
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(platform::MprisService::kServiceName),
        QString::fromLatin1(platform::MprisService::kObjectPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    get << QStringLiteral("org.mpris.MediaPlayer2");
    QDBusPendingCall call = reader.asyncCall(get, 30000);
    ASSERT_TRUE(waitUntil([&] { return call.isFinished(); }, testing_support::kEventDeadline));
    ASSERT_FALSE(call.isError()) << call.error().message().toStdString();
    const QVariantMap root = qdbus_cast<QVariantMap>(call.reply().arguments().value(0));
    const QStringList types = qdbus_cast<QStringList>(root.value(QStringLiteral("SupportedMimeTypes")));
    for (const char* type : {"video/mp4", "video/x-matroska", "video/webm", "video/x-msvideo"})
        EXPECT_TRUE(types.contains(QLatin1String(type))) << type << " in " << types.join(u' ').toStdString();
    EXPECT_EQ(types, platform::Bundle::documentMimeTypes());
    EXPECT_EQ(qdbus_cast<QStringList>(root.value(QStringLiteral("SupportedUriSchemes"))),
              (QStringList{QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")}));
    QDBusConnection::disconnectFromBus(QStringLiteral("reader"));
}

TEST(Mpris, WithoutASessionBusTheServiceStaysOff) {
    // The 1 overwrites a value already set, and the change lasts beyond this test. The path names
    // no socket, so connecting fails.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    class Idle : public platform::MprisDelegate {
      public:
        platform::MprisState mprisState() const override { return {}; }
        void mprisPlayPause() override {}
        void mprisPlay() override {}
        void mprisPause() override {}
        void mprisStop() override {}
        void mprisNext() override {}
        void mprisPrevious() override {}
        void mprisSeek(int64_t) override {}
        void mprisSetPosition(int64_t) override {}
        void mprisSetVolume(double) override {}
        void mprisSetLoopStatus(const QString&) override {}
        void mprisSetShuffle(bool) override {}
        void mprisOpenUri(const QString&) override {}
        void mprisQuit() override {}
    } idle;
    testing_support::LogCapture log;
    platform::MprisService service(&idle);
    EXPECT_FALSE(service.start());
    EXPECT_FALSE(service.isRunning());
    // Both are called after the failed start and must pass without an error in the log, so that
    // callers need not ask isRunning first.
    service.update();
    service.seeked();
    EXPECT_FALSE(log.contains(QStringLiteral("ERROR")));
}

#include "mpris_test.moc"
