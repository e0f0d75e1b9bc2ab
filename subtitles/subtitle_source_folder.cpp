#include "subtitles/subtitle_source_folder.h"

#include "platform/core/file_names.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

constexpr qint64 kKeepMs = 5000;
constexpr size_t kFolders = 8;

}  // namespace

CNSubtitleFolder& CNSubtitleFolder::of(const QString& folder) {
    // The listing of the folder, else the oldest (or an unused) one makes room.
    static std::array<CNSubtitleFolder, kFolders> listings;
    CNSubtitleFolder* slot = nullptr;
    for (CNSubtitleFolder& listing : listings) {
        if (listing._folder == folder) {
            slot = &listing;
            break;
        }
        if (!slot || !listing._age.isValid() ||
            (slot->_age.isValid() && listing._age.elapsed() > slot->_age.elapsed()))
            slot = &listing;
    }
    const QDateTime modified = QFileInfo(folder).lastModified();
    if (slot->_folder != folder || slot->_modified != modified || !slot->_age.isValid() ||
        slot->_age.elapsed() >= kKeepMs)
        slot->_list(folder, modified);
    return *slot;
}

void CNSubtitleFolder::_list(const QString& folder, const QDateTime& modified) {
    _folder = folder;
    _modified = modified;
    _age.start();
    _names.clear();
    _parsed.clear();
    // As the file system names them: a name that is not UTF-8 keeps its bytes.
    _names = platform::FileNames::entries(folder);
    std::sort(_names.begin(), _names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
}

CNSubtitleName CNSubtitleFolder::parsedName(const QString& baseName) {
    auto found = _parsed.find(baseName);
    if (found == _parsed.end()) found = _parsed.insert(baseName, CNSubtitleName::parse(baseName));
    return *found;
}
