#pragma once
// Files and folders a test names by bytes, as the file system does: names that are not UTF-8,
// which Qt's own file classes cannot name (nor remove with the test's temporary folder). Each
// is removed when the owner goes, however the test ends, the last made first.

#include <QByteArray>
#include <QList>
#include <QString>

namespace testing_support {

class NativeFiles {
  public:
    NativeFiles() = default;
    ~NativeFiles();
    NativeFiles(const NativeFiles&) = delete;
    NativeFiles& operator=(const NativeFiles&) = delete;

    // Each answers whether it could: the file `path` holding `content`; a copy of the file at
    // `source`; a folder; a named pipe.
    bool write(const QByteArray& path, const QByteArray& content);
    bool copy(const QString& source, const QByteArray& path);
    bool makeFolder(const QByteArray& path);
    bool makePipe(const QByteArray& path);

  private:
    QList<QByteArray> _made;
};

}  // namespace testing_support
