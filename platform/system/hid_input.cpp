#include "platform/system/hid_input.h"

#include "platform/core/log.h"
#include "platform/system/system_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <linux/input.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <algorithm>

namespace platform {
namespace {

// The buttons of the remote, each with the elements that change together when it is pressed.
enum class Button {
    VolumeUp,
    VolumeDown,
    Menu,
    PlayPause,
    Right,
    Left,
    RightHeld,
    LeftHeld,
    MenuHeld,
    PlayHeld
};

struct ButtonElements {
    Button button;
    QList<int32_t> cookies;
};

const QList<ButtonElements>& buttonElements() {
    static const QList<ButtonElements> table = {
        {Button::VolumeUp, {14, 12, 11, 6, 5}},      {Button::VolumeDown, {14, 13, 11, 6, 5}},
        {Button::Menu, {14, 7, 6, 5, 14, 7, 6, 5}},  {Button::PlayPause, {14, 8, 6, 5, 14, 8, 6, 5}},
        {Button::Right, {14, 9, 6, 5, 14, 9, 6, 5}}, {Button::Left, {14, 10, 6, 5, 14, 10, 6, 5}},
        {Button::RightHeld, {14, 6, 5, 4, 2}},       {Button::LeftHeld, {14, 6, 5, 3, 2}},
        {Button::MenuHeld, {14, 6, 5, 14, 6, 5}},    {Button::PlayHeld, {18, 14, 6, 5, 18, 14, 6, 5}},
    };
    return table;
}

// The kernel's key codes of a remote: what the Apple receiver's driver sends, and what the
// usual keymaps of other infrared receivers give the same buttons. A button with a held form
// waits for its key to come up or repeat.
struct KeyButton {
    int code;
    Button button;
    std::optional<Button> held;
};

const QList<KeyButton>& keyButtons() {
    static const QList<KeyButton> table = {
        {KEY_VOLUMEUP, Button::VolumeUp, std::nullopt},
        {KEY_VOLUMEDOWN, Button::VolumeDown, std::nullopt},
        {KEY_MENU, Button::Menu, Button::MenuHeld},
        {KEY_PLAYPAUSE, Button::PlayPause, Button::PlayHeld},
        {KEY_PLAY, Button::PlayPause, Button::PlayHeld},
        {KEY_PAUSE, Button::PlayPause, Button::PlayHeld},
        {KEY_ENTER, Button::PlayPause, Button::PlayHeld},
        {KEY_OK, Button::PlayPause, Button::PlayHeld},
        {KEY_FORWARD, Button::Right, Button::RightHeld},
        {KEY_FASTFORWARD, Button::Right, Button::RightHeld},
        {KEY_NEXTSONG, Button::Right, Button::RightHeld},
        {KEY_NEXT, Button::Right, Button::RightHeld},
        {KEY_RIGHT, Button::Right, Button::RightHeld},
        {KEY_BACK, Button::Left, Button::LeftHeld},
        {KEY_REWIND, Button::Left, Button::LeftHeld},
        {KEY_PREVIOUSSONG, Button::Left, Button::LeftHeld},
        {KEY_PREVIOUS, Button::Left, Button::LeftHeld},
        {KEY_LEFT, Button::Left, Button::LeftHeld},
    };
    return table;
}

const KeyButton* keyButton(int code) {
    for (const KeyButton& k : keyButtons()) {
        if (k.code == code) return &k;
    }
    return nullptr;
}

QList<HidQueueEvent> burstOf(Button button, bool pressed) {
    QList<HidQueueEvent> burst;
    for (const ButtonElements& b : buttonElements()) {
        if (b.button != button) continue;
        for (int32_t cookie : b.cookies) burst.append({cookie, pressed ? 1 : 0});
    }
    return burst;
}

QString readLine(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readLine()).trimmed();
}

bool looksLikeAppleReceiver(const QString& name, const QString& driver) {
    if (driver == QStringLiteral("appleir")) return true;
    return name.contains(QStringLiteral("Apple"), Qt::CaseInsensitive) &&
           (name.contains(QStringLiteral("IR Receiver"), Qt::CaseInsensitive) ||
            name.contains(QStringLiteral("Infrared"), Qt::CaseInsensitive));
}

}  // namespace

std::optional<HidService> findRemoteReceiver(const QStringList& extraNames) {
    const QDir classDir(systemPath(QStringLiteral("/sys/class/input")));
    QStringList events = classDir.entryList({QStringLiteral("event*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    // event2 before event10
    std::sort(events.begin(), events.end(),
              [](const QString& a, const QString& b) { return a.mid(5).toInt() < b.mid(5).toInt(); });
    std::optional<HidService> named;
    for (const QString& event : events) {
        const QString device = classDir.absoluteFilePath(event) + QStringLiteral("/device");
        const QString name = readLine(device + QStringLiteral("/name"));
        const QString driver =
            QFileInfo(QFileInfo(device + QStringLiteral("/device/driver")).symLinkTarget()).fileName();
        const HidService service{systemPath(QStringLiteral("/dev/input/")) + event, name};
        if (looksLikeAppleReceiver(name, driver)) return service;
        if (!named) {
            for (const QString& extra : extraNames) {
                if (!extra.trimmed().isEmpty() && name.contains(extra.trimmed(), Qt::CaseInsensitive)) {
                    named = service;
                    break;
                }
            }
        }
    }
    return named;
}

// HidDevice

std::unique_ptr<HidDevice> HidDevice::create(const HidService& service) {
    if (service.devicePath.isEmpty() || !QFileInfo::exists(service.devicePath)) return nullptr;
    return std::unique_ptr<HidDevice>(new HidDevice(service));
}

HidDevice::~HidDevice() {
    close();
    if (_queue) _queue->_device = nullptr;
}

bool HidDevice::open(bool exclusive) {
    if (isOpen()) return true;
    const QByteArray path = QFile::encodeName(_service.devicePath);
    UniqueFd fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        CN_TRACE(QStringLiteral("HidInput: cannot open %1: %2")
                     .arg(_service.devicePath, QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    struct stat st = {};
    const bool isDevice = ::fstat(fd.get(), &st) == 0 && S_ISCHR(st.st_mode);
    if (exclusive && isDevice && ::ioctl(fd.get(), EVIOCGRAB, 1) != 0) {
        CN_TRACE(QStringLiteral("HidInput: cannot take %1 for this program alone: %2")
                     .arg(_service.devicePath, QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    _fd = std::move(fd);
    _exclusive = exclusive && isDevice;
    _alive = std::make_shared<bool>(true);
    _pending.clear();
    _frameBursts.clear();
    _frameRemoteId.reset();
    _dropping = false;
    _keysDown.clear();
    _notifier = std::make_unique<QSocketNotifier>(_fd.get(), QSocketNotifier::Read);
    QObject::connect(_notifier.get(), &QSocketNotifier::activated, [this] { readAvailable(); });
    return true;
}

void HidDevice::close() {
    if (!isOpen()) return;
    *_alive = false;
    // Closing may happen inside the notifier's own signal (a callout stopping the remote).
    _notifier->setEnabled(false);
    _notifier.release()->deleteLater();
    if (_exclusive) ::ioctl(_fd.get(), EVIOCGRAB, 0);
    _fd.reset();
    _exclusive = false;
}

QList<HidElement> HidDevice::copyMatchingElements() const {
    // The application collection has no usage of its own; the buttons' elements (cookies 2 to
    // 18) and the remote's identifier (19) are consumer-page controls.
    QList<HidElement> elements;
    elements.append({1, std::nullopt, std::nullopt});
    for (int32_t cookie = 2; cookie <= kHidCookieRemoteId; ++cookie) elements.append({cookie, cookie, 0x0C});
    return elements;
}

std::unique_ptr<HidQueue> HidDevice::allocQueue() {
    if (_queue || !isOpen()) return nullptr;
    auto queue = std::unique_ptr<HidQueue>(new HidQueue(this));
    _queue = queue.get();
    return queue;
}

void HidDevice::readAvailable() {
    const std::shared_ptr<bool> alive = _alive;  // a callout may close this device
    char buffer[64 * sizeof(input_event)];
    for (;;) {
        const ssize_t n = ::read(_fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0) {
            failed();
            return;
        }
        _pending.append(buffer, static_cast<qsizetype>(n));
        qsizetype used = 0;
        while (_pending.size() - used >= static_cast<qsizetype>(sizeof(input_event))) {
            input_event ev;
            std::memcpy(&ev, _pending.constData() + used, sizeof ev);
            used += static_cast<qsizetype>(sizeof ev);
            if (ev.type == EV_SYN && ev.code == SYN_DROPPED) {
                _dropping = true;
                _frameBursts.clear();
                _frameRemoteId.reset();
            } else if (ev.type == EV_SYN && ev.code == SYN_REPORT) {
                if (_dropping) {
                    _dropping = false;
                    _frameBursts.clear();
                    _frameRemoteId.reset();
                    releaseKeysNoLongerDown();
                }
                _pending.remove(0, used);
                used = 0;
                flushFrame();
                if (!*alive) return;
            } else if (_dropping) {
                continue;
            } else if (ev.type == EV_KEY) {
                handleKey(ev.code, ev.value);
            } else if (ev.type == EV_MSC && ev.code == MSC_SERIAL) {
                _frameRemoteId = ev.value;
            }
        }
        _pending.remove(0, used);
    }
}

void HidDevice::handleKey(int code, int value) {
    const KeyButton* key = keyButton(code);
    if (!key) return;
    auto down =
        std::find_if(_keysDown.begin(), _keysDown.end(), [code](const KeyDown& k) { return k.code == code; });
    switch (value) {
        case 1:  // down
            if (down != _keysDown.end()) return;
            _keysDown.append({code, false});
            if (!key->held) _frameBursts.append(burstOf(key->button, true));
            return;
        case 2:  // the kernel repeats a key held past its repeat delay
            if (down == _keysDown.end() || !key->held || down->held) return;
            down->held = true;
            _frameBursts.append(burstOf(*key->held, true));
            return;
        case 0: {  // up
            if (down == _keysDown.end()) return;
            const bool held = down->held;
            _keysDown.erase(down);
            if (!key->held) {
                _frameBursts.append(burstOf(key->button, false));
            } else if (held) {
                _frameBursts.append(burstOf(*key->held, false));
            } else {
                _frameBursts.append(burstOf(key->button, true));
                _frameBursts.append(burstOf(key->button, false));
            }
            return;
        }
        default:
            return;
    }
}

void HidDevice::releaseKeysNoLongerDown() {
    // A release lost with the dropped events would leave a held button held for good: the
    // device's key state says which keys are still down (a pipe has none).
    unsigned char keys[KEY_MAX / 8 + 1] = {};
    const bool known = ::ioctl(_fd.get(), EVIOCGKEY(sizeof keys), keys) >= 0;
    QList<int> released;
    for (const KeyDown& k : _keysDown) {
        const bool down = known && k.code <= KEY_MAX && (keys[k.code / 8] & (1u << (k.code % 8)));
        if (!down) released.append(k.code);
    }
    for (int code : released) handleKey(code, 0);
}

void HidDevice::flushFrame() {
    QList<QList<HidQueueEvent>> bursts;
    bursts.swap(_frameBursts);
    if (_frameRemoteId) {
        const HidQueueEvent id{kHidCookieRemoteId, *_frameRemoteId};
        if (bursts.isEmpty()) {
            bursts.append(QList<HidQueueEvent>{id});
        } else {
            bursts.first().prepend(id);
        }
        _frameRemoteId.reset();
    }
    const std::shared_ptr<bool> alive = _alive;
    for (const QList<HidQueueEvent>& burst : bursts) {
        if (_queue) _queue->enqueue(burst);
        if (!*alive) return;  // closed by the callout
    }
}

void HidDevice::failed() {
    // The device went away (or the pipe standing in for it closed): stop reading it.
    // Buttons held at that moment are released, so that nothing they started goes on.
    _notifier->setEnabled(false);
    CN_TRACE(QStringLiteral("HidInput: the receiver stopped answering."));
    const std::shared_ptr<bool> alive = _alive;
    _frameBursts.clear();
    _frameRemoteId.reset();
    const QList<KeyDown> down = _keysDown;
    for (const KeyDown& k : down) {
        const KeyButton* key = keyButton(k.code);
        if (key && (k.held || !key->held)) handleKey(k.code, 0);
    }
    _keysDown.clear();
    flushFrame();
    if (*alive && _queue) _queue->reportError();
}

// HidQueue

HidQueue::~HidQueue() {
    if (_device) _device->_queue = nullptr;
}

void HidQueue::create(int depth) {
    _depth = std::max(depth, 1);
    _events.clear();
}

void HidQueue::addElement(int32_t cookie) {
    if (!_cookies.contains(cookie)) _cookies.append(cookie);
}

bool HidQueue::createAsyncEventSource() {
    _hasEventSource = _device != nullptr;
    return _hasEventSource;
}

bool HidQueue::setEventCallout(Callout callout) {
    if (!_hasEventSource) return false;
    _callout = std::move(callout);
    return true;
}

void HidQueue::start() {
    _started = true;
}

void HidQueue::stop() {
    _started = false;
}

void HidQueue::dispose() {
    _started = false;
    _events.clear();
    _cookies.clear();
    _callout = nullptr;
}

bool HidQueue::getNextEvent(HidQueueEvent& event) {
    if (_events.empty()) return false;
    event = _events.front();
    _events.pop_front();
    return true;
}

void HidQueue::enqueue(const QList<HidQueueEvent>& burst) {
    if (!_started) return;
    bool added = false;
    for (const HidQueueEvent& e : burst) {
        if (!_cookies.contains(e.cookie)) continue;
        if (static_cast<int>(_events.size()) >= _depth) break;  // full until drained
        _events.push_back(e);
        added = true;
    }
    if (added && _callout) {
        Callout callout = _callout;  // the callout may dispose of this queue
        callout(kSuccess);
    }
}

void HidQueue::reportError() {
    if (!_started || !_callout) return;
    Callout callout = _callout;
    callout(kError);
}

}  // namespace platform
