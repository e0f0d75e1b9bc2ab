#include "control/apple_remote.h"

#include "platform/core/log.h"

namespace {

// A key is the cookie numbers in order of arrival, each followed by an underscore, the last one
// too. The whole string must match, so a changed order or a missing underscore makes the button
// unknown.
struct CookieButton {
    const char* cookies;
    int32_t button;
};

constexpr CookieButton kCookieTable[] = {
    {"14_12_11_6_5_", AppleRemote::kRemoteButtonVolumeUp},
    {"14_13_11_6_5_", AppleRemote::kRemoteButtonVolumeDown},
    {"14_7_6_5_14_7_6_5_", AppleRemote::kRemoteButtonMenu},
    {"14_8_6_5_14_8_6_5_", AppleRemote::kRemoteButtonPlay},
    {"14_9_6_5_14_9_6_5_", AppleRemote::kRemoteButtonRight},
    {"14_10_6_5_14_10_6_5_", AppleRemote::kRemoteButtonLeft},
    {"14_6_5_4_2_", AppleRemote::kRemoteButtonRightHold},
    {"14_6_5_3_2_", AppleRemote::kRemoteButtonLeftHold},
    {"14_6_5_14_6_5_", AppleRemote::kRemoteButtonMenuHold},
    {"18_14_6_5_18_14_6_5_", AppleRemote::kRemoteButtonPlaySleep},
    {"19_", AppleRemote::kRemoteControlSwitched},
};

}  // namespace

AppleRemote* AppleRemote::sharedRemote() {
    // Made once (the language guards the first call) and never destroyed: the device is
    // closed by whoever listens before the process ends.
    static AppleRemote* const instance = new AppleRemote();
    return instance;
}

AppleRemote::AppleRemote() {
    for (const CookieButton& entry : kCookieTable)
        _cookieToButtonMapping.insert(QString::fromLatin1(entry.cookies), entry.button);
    _openInExclusiveMode = true;
}

AppleRemote::~AppleRemote() {
    stopListening(this);
}

bool AppleRemote::isRemoteAvailable() const {
    return findAppleRemoteDevice().has_value();
}

bool AppleRemote::isListeningToRemote() const {
    // All three exist only after openDevice has got as far as the queue; a start that fails later
    // is undone by startListening, so it does not count as listening.
    return _hidDeviceInterface && _allCookies && _queue;
}

void AppleRemote::setListeningToRemote(bool listening) {
    if (listening) {
        startListening(this);
    } else {
        stopListening(this);
    }
}

void AppleRemote::startListening(const void*) {
    if (isListeningToRemote()) return;
    const std::optional<platform::HidService> service = findAppleRemoteDevice();
    if (!service) return;
    // The && chain stops at the first failure. The steps called from here release nothing
    // themselves when they fail, which is why stopListening follows.
    const bool opened = createInterfaceForDevice(*service) && initializeCookies() && openDevice();
    if (!opened) stopListening(this);
}

void AppleRemote::stopListening(const void*) {
    // Raised even when nothing is open. A callout compares it with its own copy, which also
    // reveals a device that was closed and opened again, where testing _queue alone would not.
    ++_openings;
    if (_queue) {
        // The queue came from the device interface, so it is stopped and disposed of before that
        // is closed.
        _queue->stop();
        _queue->dispose();
        _queue.reset();
    }
    _allCookies.reset();
    if (_hidDeviceInterface) {
        _hidDeviceInterface->close();
        _hidDeviceInterface.reset();
    }
}

std::optional<platform::HidService> AppleRemote::findAppleRemoteDevice() const {
    return platform::findRemoteReceiver(_receiverNames);
}

platform::HidDevice* AppleRemote::createInterfaceForDevice(const platform::HidService& service) {
    _hidDeviceInterface = platform::HidDevice::create(service);
    if (!_hidDeviceInterface)
        platform::log(QStringLiteral("Error: Couldn't create HID class device interface"));
    return _hidDeviceInterface.get();
}

bool AppleRemote::initializeCookies() {
    if (!_hidDeviceInterface) return false;
    auto cookies = std::make_unique<QList<int32_t>>();
    for (const platform::HidElement& element : _hidDeviceInterface->copyMatchingElements()) {
        // Elements with a zero usage or usage page are left out. A list that ends up empty still
        // counts as success, because only the pointer is tested later.
        if (element.usage && element.usagePage) cookies->append(element.cookie);
    }
    _allCookies = std::move(cookies);
    return true;
}

bool AppleRemote::openDevice() {
    if (!_hidDeviceInterface || !_allCookies) return false;
    if (!_hidDeviceInterface->open(_openInExclusiveMode)) return false;
    _queue = _hidDeviceInterface->allocQueue();
    if (!_queue) {
        platform::log(QStringLiteral("Error when opening device"));
        return false;
    }
    _queue->create(kQueueDepth);
    // The queue is filled and given its callout before it starts, so no event can arrive without a
    // receiver.
    for (int32_t cookie : *_allCookies) _queue->addElement(cookie);
    if (!_queue->createAsyncEventSource()) {
        platform::log(QStringLiteral("Error when creating async event source"));
        return false;
    }
    if (!_queue->setEventCallout(
            [this](platform::HidQueue::Result result) { QueueCallbackFunction(this, result); })) {
        platform::log(QStringLiteral("Error when setting event callout"));
        return false;
    }
    _queue->start();
    return true;
}

void AppleRemote::QueueCallbackFunction(AppleRemote* target, platform::HidQueue::Result result) {
    if (!target) return;
    QString cookieString;
    int32_t sumOfValues = 0;
    const unsigned opening = target->_openings;
    if (result == platform::HidQueue::kSuccess) {
        platform::HidQueueEvent event;
        // _queue is tested on every pass because the delegate called below may stop listening,
        // which resets it.
        while (target->_queue && target->_queue->getNextEvent(event)) {
            // A remote id event is stored and reported at once under its own key, with a sum of 0,
            // so the delegate gets false for pressed. It adds nothing to the string being
            // collected.
            if (event.cookie == platform::kHidCookieRemoteId) {
                target->_remoteId = event.value;
                target->handleEventWithCookieString(QStringLiteral("19_"), 0);
                if (target->_openings != opening) break;  // the delegate closed the device
            } else {
                sumOfValues += event.value;
                // Events with cookies 14, 12, 11, 6 and 5 build 14_12_11_6_5_, which is volume up.
                // Their values are summed, and a sum above 0 means pressed.
                cookieString += QString::number(event.cookie) + QLatin1Char('_');
            }
        }
    }
    target->handleEventWithCookieString(cookieString, sumOfValues);
}

void AppleRemote::handleEventWithCookieString(const QString& cookieString, int32_t sumOfValues) {
    const auto it = _cookieToButtonMapping.constFind(cookieString);
    if (it == _cookieToButtonMapping.constEnd()) {
        platform::log(QStringLiteral("Unknown button for cookiestring %1").arg(cookieString));
        return;
    }
    if (_delegate) _delegate->appleRemoteButton(it.value(), sumOfValues > 0);
}

// Without a given delegate the current one is cleared. A given one that does not answer button
// events arrives as null and is refused, and the delegate set before stays in place.
void AppleRemote::_setDelegate(bool given, AppleRemoteDelegate* answering) {
    if (!given) {
        _delegate = nullptr;
    } else if (answering) {
        _delegate = answering;
    } else {
        CN_TRACE(QStringLiteral("AppleRemote: refused a delegate that does not take button events."));
    }
}
