#pragma once
// The remote control's infrared receiver, read as a kernel input device (evdev).
//
// The receiver is presented the way the remote driver reads it: as a set of elements, each
// known by a cookie number, whose changes a queue collects in bursts. One button press becomes
// one burst of element changes (the element sequence the driver's table knows for that
// button), its release a second burst with the same elements and zero values. The kernel
// reports plain key events instead; this layer turns them into those bursts:
//
//   - a button without a held form (volume up and down) gives its press burst when the key
//     goes down and its release burst when it comes up;
//   - the other buttons wait for the key to come up, then give the press and the release
//     burst of the button; a key still down when the kernel starts repeating it (its repeat
//     delay has passed) gives the press burst of the button's held form at the first repeat
//     and that form's release burst when it comes up;
//   - the identifier of the remote, where the device reports one (a serial-number event),
//     becomes a change of the remote-identifier element (cookie 19) in the same burst.
//
// The device is read on the main thread's event loop; the queue's callout runs there, once per
// burst, and drains it with getNextEvent. Main thread only.

#include "platform/core/unique_fd.h"

#include <QList>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// The remote's element cookies.
enum HidCookie : int32_t {
    kHidCookieRemoteId = 19,
};

// One element of the receiver, as its element list describes it.
struct HidElement {
    int32_t cookie = 0;
    std::optional<int32_t> usage;
    std::optional<int32_t> usagePage;
};

// One change queued for an element.
struct HidQueueEvent {
    int32_t cookie = 0;
    int32_t value = 0;
};

// A receiver found on the system: its input device node and the name it reports.
struct HidService {
    QString devicePath;
    QString name;
};

// Looks for the remote's receiver: an input device bound to the kernel's Apple infrared
// receiver driver ("appleir") or named like it, or else one whose name contains one of
// `extraNames` (an infrared receiver of the kernel's remote-control core that the user named).
// Reads the device list from sysfs, so no device needs to be opened for it (the system root of
// setSystemRootForTesting applies).
std::optional<HidService> findRemoteReceiver(const QStringList& extraNames = {});

class HidQueue;

// The receiver's device. Made closed; `open` opens it and `close` (or destroying it) closes it
// again and lets go of an exclusive grab.
class HidDevice {
  public:
    // Null when the service's device node does not exist.
    static std::unique_ptr<HidDevice> create(const HidService& service);
    ~HidDevice();
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    // Opens the device node; with `exclusive` the device is grabbed, so that the desktop and
    // other programs no longer see its keys. False when it cannot be opened or grabbed. A pipe
    // standing in for the device (tests) is read the same way; it cannot be grabbed and is not
    // asked to be.
    bool open(bool exclusive);
    void close();
    bool isOpen() const { return _fd.valid(); }
    bool isExclusive() const { return _exclusive; }

    // Every element of the receiver, in cookie order.
    QList<HidElement> copyMatchingElements() const;
    // The open device's event queue; at most one at a time (null while another exists or the
    // device is closed). A queue outliving its device stays empty.
    std::unique_ptr<HidQueue> allocQueue();

  private:
    friend class HidQueue;
    explicit HidDevice(const HidService& service) : _service(service) {}
    void readAvailable();
    void handleKey(int code, int value);
    void flushFrame();
    void releaseKeysNoLongerDown();
    void failed();

    HidService _service;
    UniqueFd _fd;
    bool _exclusive = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);  // false once closed
    std::unique_ptr<QSocketNotifier> _notifier;
    HidQueue* _queue = nullptr;
    QByteArray _pending;  // a partly read event
    // The frame being read (until the kernel's report marker): its bursts and a remote id.
    QList<QList<HidQueueEvent>> _frameBursts;
    std::optional<int32_t> _frameRemoteId;
    bool _dropping = false;  // the kernel dropped events: skip to the next report marker
    // Keys down: the key code and whether its held form was given.
    struct KeyDown {
        int code;
        bool held;
    };
    QList<KeyDown> _keysDown;
};

// The queue of a device's element changes.
class HidQueue {
  public:
    enum Result { kSuccess = 0, kError = 1 };
    using Callout = std::function<void(Result result)>;

    ~HidQueue();
    HidQueue(const HidQueue&) = delete;
    HidQueue& operator=(const HidQueue&) = delete;

    // Makes the queue hold at most `depth` changes (later ones are dropped until it drains).
    void create(int depth);
    // Changes of elements added here are queued; others are dropped.
    void addElement(int32_t cookie);
    // Makes the queue report to the main event loop; false when it cannot.
    bool createAsyncEventSource();
    bool setEventCallout(Callout callout);
    void start();
    void stop();
    void dispose();
    // The oldest queued change; false when there is none.
    bool getNextEvent(HidQueueEvent& event);

  private:
    friend class HidDevice;
    explicit HidQueue(HidDevice* device) : _device(device) {}
    void enqueue(const QList<HidQueueEvent>& burst);
    void reportError();

    HidDevice* _device;
    int _depth = 0;
    bool _hasEventSource = false;
    bool _started = false;
    QList<int32_t> _cookies;
    std::deque<HidQueueEvent> _events;
    Callout _callout;
};

}  // namespace platform
