#include "support/small_file_system.h"

#include <QFile>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace testing_support {

SmallFileSystem::SmallFileSystem(const QString& folder, const char* options)
    : _folder(folder), _path(QFile::encodeName(folder)) {
    _mounted = ::mount("cinelle-test", _path.constData(), "tmpfs", 0, options) == 0;
    if (!_mounted) _why = QString::fromLocal8Bit(std::strerror(errno));
}

SmallFileSystem::~SmallFileSystem() {
    if (_mounted) ::umount2(_path.constData(), MNT_DETACH);
}

bool SmallFileSystem::remount(unsigned long flags) {
    if (::mount("cinelle-test", _path.constData(), "tmpfs", MS_REMOUNT | flags, nullptr) == 0) return true;
    _why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool SmallFileSystem::fill() const {
    QFile f(_folder + QStringLiteral("/filler"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const QByteArray block(4096, 'x');
    while (f.write(block) > 0) {
    }
    while (f.write("x", 1) > 0) {
    }
    return true;
}

}  // namespace testing_support
