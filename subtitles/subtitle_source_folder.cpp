#include "subtitles/subtitle_source_folder.h"

#include "platform/core/file_names.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <numeric>
#include <vector>

namespace {

constexpr qint64 kKeepMs = 5000;
constexpr size_t kFolders = 8;

std::atomic<quint64> gComparisons{0};

// When the folder at `path` last changed (by its bytes, as its name may not be UTF-8); null
// when it cannot be read.
QDateTime modifiedTime(const QString& path) {
    struct stat st {};
    if (!platform::FileNames::status(path, &st)) return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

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
    const QDateTime modified = modifiedTime(folder);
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
    _index();
}

void CNSubtitleFolder::_index() {
    QStringList folded;
    folded.reserve(_names.size());
    for (const QString& name : _names) folded << name.toCaseFolded();
    std::vector<qsizetype> order(static_cast<size_t>(_names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return folded[a] != folded[b] ? folded[a] < folded[b] : _names[a] < _names[b];
    });
    QStringList names;
    names.reserve(_names.size());
    _folded.clear();
    _folded.reserve(_names.size());
    _byExtension.clear();
    _byTitle.clear();
    for (const qsizetype i : order) {
        const qsizetype dot = _names[i].lastIndexOf(u'.');
        if (dot >= 0) _byExtension[_names[i].mid(dot + 1).toLower()].append(names.size());
        names << _names[i];
        _folded << folded[i];
    }
    _names = std::move(names);
}

quint64 CNSubtitleFolder::comparisons() {
    return gComparisons.load(std::memory_order_relaxed);
}

QStringList CNSubtitleFolder::namesWithPrefix(const QString& prefix) const {
    // The names beginning with the key are the run of keys from the first not below it.
    const QString key = prefix.toCaseFolded();
    const auto first =
        std::lower_bound(_folded.begin(), _folded.end(), key, [](const QString& a, const QString& b) {
            gComparisons.fetch_add(1, std::memory_order_relaxed);
            return a < b;
        });
    QStringList found;
    for (qsizetype i = first - _folded.begin(); i < _folded.size(); ++i) {
        gComparisons.fetch_add(1, std::memory_order_relaxed);
        if (!_folded[i].startsWith(key)) break;
        found << _names[i];
    }
    return found;
}

QStringList CNSubtitleFolder::namesWithExtensions(const QStringList& extensions) const {
    std::vector<qsizetype> positions;
    for (const QString& extension : extensions) {
        const auto it = _byExtension.constFind(extension);
        if (it != _byExtension.constEnd()) positions.insert(positions.end(), it->begin(), it->end());
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    QStringList found;
    found.reserve(static_cast<qsizetype>(positions.size()));
    for (const qsizetype i : positions) found << _names[i];
    return found;
}

QStringList CNSubtitleFolder::namesMaybeOfMovie(const CNSubtitleName& movie, const QStringList& extensions) {
    const QString kinds = extensions.join(u',');
    auto index = _byTitle.find(kinds);
    if (index == _byTitle.end()) {
        index = _byTitle.insert(kinds, {});
        for (const QString& extension : extensions) {
            for (const qsizetype i : _byExtension.value(extension)) {
                const qsizetype dot = _names[i].lastIndexOf(u'.');
                for (const QString& key : parsedName(_names[i].left(dot)).titleKeys())
                    (*index)[key].append(i);
            }
        }
    }
    std::vector<qsizetype> positions;
    for (const QString& key : movie.titleKeys()) {
        const auto it = index->constFind(key);
        if (it != index->constEnd()) positions.insert(positions.end(), it->begin(), it->end());
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    QStringList found;
    for (const qsizetype i : positions) found << _names[i];
    return found;
}

CNSubtitleName CNSubtitleFolder::parsedName(const QString& baseName) {
    auto found = _parsed.find(baseName);
    if (found == _parsed.end()) found = _parsed.insert(baseName, CNSubtitleName::parse(baseName));
    return *found;
}
