#pragma once
// A small file system of its own (a tmpfs) mounted over a test's folder, for a full or a
// read-only disk met the way the viewer meets it; unmounted (lazily, so that a file a player still
// holds does not keep it) when the owner goes, however the test ends. Mounting needs root: where
// it cannot be made, mounted() is false and why() says why, for the test's skip.

#include <QByteArray>
#include <QString>

namespace testing_support {

class SmallFileSystem {
  public:
    // `options` as mount(8) takes them for a tmpfs, e.g. "size=64k".
    SmallFileSystem(const QString& folder, const char* options);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return _mounted; }
    QString why() const { return _why; }
    // Mounts it again with `flags` (MS_RDONLY, say): whether it could.
    bool remount(unsigned long flags);
    // Fills it to its last byte with the file "filler": whether the file could be made.
    bool fill() const;

  private:
    QString _folder;
    QByteArray _path;
    bool _mounted = false;
    QString _why;
};

}  // namespace testing_support
