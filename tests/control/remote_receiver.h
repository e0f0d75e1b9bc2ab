#pragma once
// A made-up receiver of the remote control: a folder standing for the file system root with
// one input device, its sysfs entry and, as its device node, a pipe into which the test writes
// kernel input events.

#include "platform/core/unique_fd.h"
#include "platform/system/system_services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <linux/input.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace control_testing {

struct InputEvent {
    uint16_t type;
    uint16_t code;
    int32_t value;
};

// A folder standing for the file system root with one input device: its sysfs entry and, as
// its device node, a pipe.
class Receiver {
  public:
    explicit Receiver(const QString& name, const QString& driver = {}, int number = 5) {
        const QString event = QStringLiteral("event%1").arg(number);
        const QString device =
            root.path() + QStringLiteral("/sys/class/input/") + event + QStringLiteral("/device");
        QDir().mkpath(device);
        QDir().mkpath(root.path() + QStringLiteral("/dev/input"));
        QFile f(device + QStringLiteral("/name"));
        if (f.open(QIODevice::WriteOnly)) f.write(name.toUtf8() + '\n');
        if (!driver.isEmpty()) {
            const QString drivers = root.path() + QStringLiteral("/sys/bus/hid/drivers/") + driver;
            QDir().mkpath(drivers);
            QDir().mkpath(device + QStringLiteral("/device"));
            QFile::link(drivers, device + QStringLiteral("/device/driver"));
        }
        node = root.path() + QStringLiteral("/dev/input/") + event;
        ::mkfifo(QFile::encodeName(node).constData(), 0600);
        platform::setSystemRootForTesting(root.path());
    }
    ~Receiver() {
        writer.reset();
        platform::setSystemRootForTesting(previousRoot);
    }

    // Writes events after the driver opened the pipe; each group ends with a report marker.
    void send(const std::vector<InputEvent>& events) {
        if (!writer) writer.reset(::open(QFile::encodeName(node).constData(), O_WRONLY | O_NONBLOCK));
        ASSERT_TRUE(writer) << "the driver has not opened the receiver";
        std::vector<input_event> raw;
        for (const InputEvent& e : events) {
            input_event ev = {};
            ev.type = e.type;
            ev.code = e.code;
            ev.value = e.value;
            raw.push_back(ev);
        }
        const ssize_t size = static_cast<ssize_t>(raw.size() * sizeof(input_event));
        ASSERT_EQ(::write(writer.get(), raw.data(), static_cast<size_t>(size)), size);
    }
    // Whether the driver has read everything written (it reads and handles events on the main
    // thread, so what it has read it has handled).
    bool drained() const {
        int unread = 0;
        return !writer || (::ioctl(writer.get(), FIONREAD, &unread) == 0 && unread == 0);
    }
    void closeWriter() { writer.reset(); }

    const QString previousRoot = platform::systemPath(QString());
    QTemporaryDir root;
    QString node;
    platform::UniqueFd writer;
};

inline constexpr InputEvent kReport{EV_SYN, SYN_REPORT, 0};

inline InputEvent key(int code, int value) {
    return {EV_KEY, static_cast<uint16_t>(code), value};
}

}  // namespace control_testing
