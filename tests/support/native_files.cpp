#include "support/native_files.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

NativeFiles::~NativeFiles() {
    for (auto it = _made.crbegin(); it != _made.crend(); ++it) {
        if (::unlink(it->constData()) != 0) ::rmdir(it->constData());
    }
}

bool NativeFiles::write(const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    _made << path;
    const bool written =
        ::write(fd, content.constData(), static_cast<size_t>(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

bool NativeFiles::copy(const QString& source, const QByteArray& path) {
    QFile file(source);
    return file.open(QIODevice::ReadOnly) && write(path, file.readAll());
}

bool NativeFiles::makeFolder(const QByteArray& path) {
    if (::mkdir(path.constData(), 0700) != 0) return false;
    _made << path;
    return true;
}

bool NativeFiles::makePipe(const QByteArray& path) {
    if (::mkfifo(path.constData(), 0600) != 0) return false;
    _made << path;
    return true;
}

}  // namespace testing_support
