#pragma once
// AppleRemote: the driver of the remote control. It reads the infrared receiver through the
// HID layer (platform/hid_input) and turns each burst of element changes into a button event
// with a pressed or released state, which it hands to its delegate. A button is recognised by
// the cookies of the elements that change together in one burst, written as a string of
// decimal cookies each followed by an underscore; a fixed table maps eleven such strings to
// button codes.
//
// There is one shared instance (sharedRemote), made on first use and kept until the process
// ends. The device is read on the main thread's event loop; the delegate is called there,
// synchronously. Main thread only (sharedRemote may be first called from any thread).

#include "platform/system/hid_input.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>

// The receiver of the remote's button events.
class AppleRemoteDelegate {
  public:
    virtual ~AppleRemoteDelegate() = default;
    virtual void appleRemoteButton(int32_t buttonIdentifier, bool pressedDown) = 0;
};

class AppleRemote {
  public:
    // Button codes handed to the delegate.
    enum Button : int32_t {
        kRemoteButtonVolumeUp = 0,
        kRemoteButtonVolumeDown = 1,
        kRemoteButtonMenu = 2,
        kRemoteButtonPlay = 3,
        kRemoteButtonRight = 4,
        kRemoteButtonLeft = 5,
        kRemoteButtonRightHold = 6,
        kRemoteButtonLeftHold = 7,
        kRemoteButtonMenuHold = 8,
        kRemoteButtonPlaySleep = 9,
        kRemoteControlSwitched = 10,  // the remote-identifier event
    };
    // Depth of the element queue.
    static constexpr int kQueueDepth = 12;

    // The shared instance, made on first use.
    static AppleRemote* sharedRemote();

    // A closed driver with its table, in exclusive mode. Tests make their own; the program
    // uses the shared one.
    AppleRemote();
    ~AppleRemote();
    AppleRemote(const AppleRemote&) = delete;
    AppleRemote& operator=(const AppleRemote&) = delete;

    // Whether a receiver is on the system.
    bool isRemoteAvailable() const;
    // Whether the device is open, its cookies known and its queue started.
    bool isListeningToRemote() const;
    void setListeningToRemote(bool listening);
    // Open or close the device (the sender is not used). Starting while listening, and
    // stopping while closed, do nothing.
    void startListening(const void* sender);
    void stopListening(const void* sender);

    // Exclusive mode (on from the start) takes effect at the next opening.
    bool isOpenInExclusiveMode() const { return _openInExclusiveMode; }
    void setOpenInExclusiveMode(bool exclusive) { _openInExclusiveMode = exclusive; }

    // The delegate (not owned: it clears itself here before it goes away). An object that
    // takes button events (an AppleRemoteDelegate) replaces the delegate, null clears it, and
    // any other object is refused with the previous delegate kept.
    AppleRemoteDelegate* delegate() const { return _delegate; }
    template <class Object>
    void setDelegate(Object* object) {
        if constexpr (std::is_polymorphic_v<Object>) {
            _setDelegate(object != nullptr, dynamic_cast<AppleRemoteDelegate*>(object));
        } else {
            _setDelegate(object != nullptr, nullptr);
        }
    }
    void setDelegate(std::nullptr_t) { _setDelegate(false, nullptr); }

    int32_t remoteId() const { return _remoteId; }
    void setRemoteId(int32_t remoteId) { _remoteId = remoteId; }

    // Names of further receivers (infrared receivers of other makes) to use when no Apple
    // receiver is found; an input device whose name contains one of them is taken.
    void setReceiverNames(const QStringList& names) { _receiverNames = names; }

    // The opening steps.
    std::optional<platform::HidService> findAppleRemoteDevice() const;
    platform::HidDevice* createInterfaceForDevice(const platform::HidService& service);
    bool initializeCookies();
    bool openDevice();

    // Maps one burst to a button event for the delegate.
    void handleEventWithCookieString(const QString& cookieString, int32_t sumOfValues);
    // The queue's callout: drains one burst.
    static void QueueCallbackFunction(AppleRemote* target, platform::HidQueue::Result result);

    // Diagnostics and tests.
    const QHash<QString, int32_t>& cookieToButtonMapping() const { return _cookieToButtonMapping; }
    const QList<int32_t>* allCookies() const { return _allCookies.get(); }
    const platform::HidDevice* device() const { return _hidDeviceInterface.get(); }

  private:
    void _setDelegate(bool given, AppleRemoteDelegate* answering);

    std::unique_ptr<platform::HidDevice> _hidDeviceInterface;
    std::unique_ptr<platform::HidQueue> _queue;
    std::unique_ptr<QList<int32_t>> _allCookies;
    QHash<QString, int32_t> _cookieToButtonMapping;
    bool _openInExclusiveMode = true;
    int32_t _remoteId = 0;
    AppleRemoteDelegate* _delegate = nullptr;
    QStringList _receiverNames;
    // Counts closings, so that a callout notices a delegate that closed the device.
    unsigned _openings = 0;
};
