// The remote driver reading a receiver: kernel input events written into a pipe that stands
// where the receiver's device node would be, found through a made-up sysfs tree.

#include "control/apple_remote.h"
#include "platform/system/system_services.h"

#include "remote_receiver.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <linux/input.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

using control_testing::InputEvent;
using control_testing::key;
using control_testing::kReport;
using control_testing::Receiver;
using testing_support::LogCapture;
using testing_support::waitUntil;

namespace {

struct Press {
    int32_t button;
    bool down;
    bool operator==(const Press& o) const { return button == o.button && down == o.down; }
};

std::ostream& operator<<(std::ostream& os, const Press& p) {
    return os << "(" << p.button << (p.down ? " down)" : " up)");
}

class Recorder : public AppleRemoteDelegate {
  public:
    void appleRemoteButton(int32_t button, bool down) override {
        presses.push_back({button, down});
        if (onButton) onButton();
    }
    std::vector<Press> presses;
    std::function<void()> onButton;
};

// Polymorphic, but takes no button events.
class NotADelegate {
  public:
    virtual ~NotADelegate() = default;
};

class AppleRemoteTest : public ::testing::Test {
  protected:
    void SetUp() override { gTracingEnabled = true; }
    void TearDown() override { gTracingEnabled = false; }

    // Sends `events` and waits for `count` button events in all.
    void sendAndWait(Receiver& receiver, const std::vector<InputEvent>& events, size_t count) {
        receiver.send(events);
        // Everything written read (and so handled): nothing more arrives.
        EXPECT_TRUE(waitUntil([&] { return recorder.presses.size() >= count && receiver.drained(); },
                              testing_support::kEventDeadline));
    }

    Recorder recorder;
};

TEST_F(AppleRemoteTest, KeysBecomeTheButtonsPressesAndReleases) {
    Receiver receiver(QStringLiteral("Apple Computer, Inc. IR Receiver"));
    AppleRemote remote;
    ASSERT_TRUE(remote.isRemoteAvailable());
    remote.setDelegate(&recorder);
    remote.startListening(nullptr);
    ASSERT_TRUE(remote.isListeningToRemote());
    EXPECT_TRUE(remote.isOpenInExclusiveMode());

    // A short press of Play/Pause: the button pressed, then released, once the key is up.
    sendAndWait(receiver, {key(KEY_PLAYPAUSE, 1), kReport}, 0);
    EXPECT_TRUE(recorder.presses.empty()) << "a button with a held form waits for its key";
    sendAndWait(receiver, {key(KEY_PLAYPAUSE, 0), kReport}, 2);
    EXPECT_EQ(recorder.presses, (std::vector<Press>{{3, true}, {3, false}}));

    // Right held past the repeat delay: the held button at the first repeat, released at the
    // key's release; the plain Right never comes.
    recorder.presses.clear();
    sendAndWait(receiver, {key(KEY_FORWARD, 1), kReport, key(KEY_FORWARD, 2), kReport}, 1);
    EXPECT_EQ(recorder.presses, (std::vector<Press>{{6, true}}));
    sendAndWait(receiver,
                {key(KEY_FORWARD, 2), kReport, key(KEY_FORWARD, 2), kReport, key(KEY_FORWARD, 0), kReport},
                2);
    EXPECT_EQ(recorder.presses, (std::vector<Press>{{6, true}, {6, false}}));

    // Volume has no held form: pressed when the key goes down, its repeats add nothing.
    recorder.presses.clear();
    sendAndWait(receiver, {key(KEY_VOLUMEUP, 1), kReport, key(KEY_VOLUMEUP, 2), kReport}, 1);
    EXPECT_EQ(recorder.presses, (std::vector<Press>{{0, true}}));
    sendAndWait(receiver, {key(KEY_VOLUMEUP, 0), kReport}, 2);
    EXPECT_EQ(recorder.presses, (std::vector<Press>{{0, true}, {0, false}}));

    // The same button from an infrared receiver's keymap, and keys no button has.
    recorder.presses.clear();
    sendAndWait(receiver,
                {key(KEY_A, 1), kReport, key(KEY_A, 0), kReport, key(KEY_MENU, 1), kReport, key(KEY_MENU, 2),
                 kReport, key(KEY_MENU, 0), kReport, key(KEY_REWIND, 1), key(KEY_REWIND, 0), kReport},
                4);
    EXPECT_EQ(recorder.presses, (std::vector<Press>{{8, true}, {8, false}, {5, true}, {5, false}}));
    remote.stopListening(nullptr);
}

TEST_F(AppleRemoteTest, AReleaseLostWithDroppedEventsStillEndsAHeldButton) {
    Receiver receiver(QStringLiteral("Apple Computer, Inc. IR Receiver"));
    AppleRemote remote;
    remote.setDelegate(&recorder);
    remote.startListening(nullptr);
    sendAndWait(receiver, {key(KEY_FORWARD, 1), kReport, key(KEY_FORWARD, 2), kReport}, 1);
    ASSERT_EQ(recorder.presses, (std::vector<Press>{{6, true}}));
    // The kernel's buffer overflowed: the release is lost, and the key is no longer down.
    sendAndWait(receiver, {{EV_SYN, SYN_DROPPED, 0}, key(KEY_FORWARD, 0), kReport}, 2);
    EXPECT_EQ(recorder.presses, (std::vector<Press>{{6, true}, {6, false}}));
    // The next press starts afresh.
    sendAndWait(receiver, {key(KEY_FORWARD, 1), key(KEY_FORWARD, 0), kReport}, 4);
    EXPECT_EQ(recorder.presses, (std::vector<Press>{{6, true}, {6, false}, {4, true}, {4, false}}));
    remote.stopListening(nullptr);
}

TEST_F(AppleRemoteTest, TheRemoteIdentifierEventSetsTheIdAndAnEmptyBurstFollows) {
    Receiver receiver(QStringLiteral("Apple Computer, Inc. IR Receiver"));
    AppleRemote remote;
    remote.setDelegate(&recorder);
    remote.startListening(nullptr);
    ASSERT_TRUE(remote.isListeningToRemote());

    LogCapture log;
    sendAndWait(receiver, {{EV_MSC, MSC_SERIAL, 150}, kReport}, 1);
    EXPECT_EQ(remote.remoteId(), 150);
    EXPECT_EQ(recorder.presses, (std::vector<Press>{{10, false}}));
    EXPECT_EQ(log.count(QStringLiteral("Unknown button for cookiestring ")), 1)
        << log.lines().join('\n').toStdString();

    // With a button in the same report, the identifier goes first and the button follows.
    recorder.presses.clear();
    sendAndWait(receiver, {{EV_MSC, MSC_SERIAL, 7}, key(KEY_VOLUMEDOWN, 1), kReport}, 2);
    EXPECT_EQ(remote.remoteId(), 7);
    EXPECT_EQ(recorder.presses, (std::vector<Press>{{10, false}, {1, true}}));
    EXPECT_EQ(log.count(QStringLiteral("Unknown button for cookiestring ")), 1);
}

TEST_F(AppleRemoteTest, StartingAndStoppingTwice) {
    Receiver receiver(QStringLiteral("Apple Computer, Inc. IR Receiver"));
    AppleRemote remote;
    remote.setDelegate(&recorder);
    remote.setListeningToRemote(true);
    const platform::HidDevice* device = remote.device();
    ASSERT_NE(device, nullptr);
    remote.startListening(nullptr);
    EXPECT_EQ(remote.device(), device) << "the second start opened the device again";
    ASSERT_NE(remote.allCookies(), nullptr);
    EXPECT_FALSE(remote.allCookies()->contains(1)) << "an element without a usage is no cookie";
    EXPECT_TRUE(remote.allCookies()->contains(19));

    sendAndWait(receiver, {key(KEY_PLAYPAUSE, 1), key(KEY_PLAYPAUSE, 0), kReport}, 2);
    EXPECT_EQ(recorder.presses.size(), 2u) << "one open device delivers each burst once";

    remote.stopListening(nullptr);
    EXPECT_FALSE(remote.isListeningToRemote());
    EXPECT_EQ(remote.device(), nullptr);
    remote.setListeningToRemote(false);
    EXPECT_FALSE(remote.isListeningToRemote());

    // Listening again reads the receiver again.
    receiver.closeWriter();
    recorder.presses.clear();
    remote.startListening(nullptr);
    ASSERT_TRUE(remote.isListeningToRemote());
    sendAndWait(receiver, {key(KEY_BACK, 1), key(KEY_BACK, 0), kReport}, 2);
    EXPECT_EQ(recorder.presses, (std::vector<Press>{{5, true}, {5, false}}));
    remote.stopListening(nullptr);
}

TEST_F(AppleRemoteTest, FindingTheReceiver) {
    struct Case {
        const char* name;
        const char* driver;
        QStringList userNames;
        bool found;
    };
    const Case cases[] = {
        {"Apple Computer, Inc. IR Receiver", "", {}, true},
        {"Apple Infrared Remote", "", {}, true},
        {"HID 05ac:8242", "appleir", {}, true},  // bound to the Apple receiver's driver
        {"gpio_ir_recv", "", {}, false},
        {"gpio_ir_recv", "", {QStringLiteral("GPIO_IR")}, true},  // a receiver the user named
        {"AT Translated Set 2 keyboard", "atkbd", {QStringLiteral(" ")}, false},
        {"Apple Inc. Magic Keyboard", "", {}, false},
    };
    for (const Case& c : cases) {
        Receiver receiver(QString::fromUtf8(c.name), QString::fromUtf8(c.driver));
        AppleRemote remote;
        remote.setReceiverNames(c.userNames);
        EXPECT_EQ(remote.isRemoteAvailable(), c.found) << c.name;
        const std::optional<platform::HidService> service = remote.findAppleRemoteDevice();
        if (c.found && service) {
            EXPECT_EQ(service->devicePath, receiver.node) << c.name;
        }
    }
}

TEST_F(AppleRemoteTest, WithoutAReceiverNothingHappens) {
    QTemporaryDir empty;
    const QString previousRoot = platform::systemPath(QString());
    platform::setSystemRootForTesting(empty.path());
    AppleRemote remote;
    remote.setDelegate(&recorder);
    EXPECT_FALSE(remote.isRemoteAvailable());
    remote.startListening(nullptr);
    EXPECT_FALSE(remote.isListeningToRemote());
    EXPECT_EQ(remote.device(), nullptr);
    remote.stopListening(nullptr);
    platform::setSystemRootForTesting(previousRoot);

    // A receiver listed whose device node is missing leaves the driver closed too.
    Receiver receiver(QStringLiteral("Apple Computer, Inc. IR Receiver"));
    QFile::remove(receiver.node);
    EXPECT_TRUE(remote.isRemoteAvailable());
    remote.startListening(nullptr);
    EXPECT_FALSE(remote.isListeningToRemote());
    EXPECT_EQ(remote.device(), nullptr);
}

TEST_F(AppleRemoteTest, ADelegateThatDoesNotAnswerIsRefused) {
    Recorder other;
    NotADelegate mute;
    AppleRemote remote;
    remote.setDelegate(&recorder);
    remote.setDelegate(&mute);
    EXPECT_EQ(remote.delegate(), &recorder);
    remote.setDelegate(&other);
    EXPECT_EQ(remote.delegate(), &other);
    remote.setDelegate(nullptr);
    EXPECT_EQ(remote.delegate(), nullptr);

    // Without a delegate a burst is dropped quietly; with one, the press arrives.
    remote.handleEventWithCookieString(QStringLiteral("14_8_6_5_14_8_6_5_"), 8);
    remote.setDelegate(&recorder);
    remote.handleEventWithCookieString(QStringLiteral("14_6_5_4_2_"), 0);
    EXPECT_EQ(recorder.presses, (std::vector<Press>{{6, false}}));
    EXPECT_TRUE(other.presses.empty());
}

TEST_F(AppleRemoteTest, ADelegateThatStopsListeningEndsTheReading) {
    Receiver receiver(QStringLiteral("Apple Computer, Inc. IR Receiver"));
    AppleRemote remote;
    remote.setDelegate(&recorder);
    recorder.onButton = [&] { remote.stopListening(nullptr); };
    remote.startListening(nullptr);
    ASSERT_TRUE(remote.isListeningToRemote());
    // Press and release in one report: the release is not delivered once the device is closed.
    sendAndWait(receiver, {key(KEY_PLAYPAUSE, 1), key(KEY_PLAYPAUSE, 0), kReport}, 1);
    EXPECT_EQ(recorder.presses, (std::vector<Press>{{3, true}}));
    EXPECT_FALSE(remote.isListeningToRemote());
}

TEST_F(AppleRemoteTest, AReceiverThatGoesAwayReleasesItsHeldButtonAndDeliversAnEmptyBurst) {
    Receiver receiver(QStringLiteral("Apple Computer, Inc. IR Receiver"));
    AppleRemote remote;
    remote.setDelegate(&recorder);
    remote.startListening(nullptr);
    // Play/Pause down but not yet a press; Right held.
    sendAndWait(receiver, {key(KEY_PLAYPAUSE, 1), key(KEY_FORWARD, 1), kReport, key(KEY_FORWARD, 2), kReport},
                1);
    ASSERT_EQ(recorder.presses, (std::vector<Press>{{6, true}}));
    LogCapture log;
    receiver.closeWriter();  // the end of the pipe, as an unplugged receiver ends its node
    EXPECT_TRUE(
        waitUntil([&] { return log.contains(QStringLiteral("Unknown button for cookiestring")); },
                  testing_support::kEventDeadline));
    testing_support::runEventLoopPasses();  // the closed pipe would have been read again by now
    EXPECT_EQ(log.count(QStringLiteral("Unknown button for cookiestring")), 1);
    // The held button is released, so nothing it started goes on; the unfinished press is none.
    EXPECT_EQ(recorder.presses, (std::vector<Press>{{6, true}, {6, false}}));
    remote.stopListening(nullptr);
}

TEST_F(AppleRemoteTest, TheSharedRemoteIsOne) {
    AppleRemote* shared = AppleRemote::sharedRemote();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(AppleRemote::sharedRemote(), shared);
    EXPECT_TRUE(shared->isOpenInExclusiveMode());
    EXPECT_EQ(shared->cookieToButtonMapping().size(), 11);
}

}  // namespace
