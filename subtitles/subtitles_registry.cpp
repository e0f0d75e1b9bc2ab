// The format registry of CNSubtitles: which format class reads a file.

#include "subtitles/subtitles.h"

#include "platform/core/file_names.h"
#include "subtitles/drawn/ass_subtitles.h"
#include "subtitles/drawn/webvtt_subtitles.h"
#include "subtitles/formats/microdvd.h"
#include "subtitles/formats/subrip.h"
#include "subtitles/formats/tmplayer.h"
#include "subtitles/subtitle_file.h"
#include "subtitles/vobsub/vobsub_subtitles.h"

#include <QFileInfo>

const std::vector<const CNSubtitlesClass*>& CNSubtitles::_clusterList() {
    // sClusterList, in format-number order.
    static const std::vector<const CNSubtitlesClass*> sClusterList{
        &CNSubRipSubtitles::formatClass(), &CNMicroDVDSubtitles::formatClass(),
        &CNVobSubSubtitles::formatClass(), &CNTMPlayerSubtitles::formatClass(),
        &CNASSSubtitles::formatClass(),    &CNWebVTTSubtitles::formatClass(),
    };
    return sClusterList;
}

const QHash<QString, int32_t>& CNSubtitles::_extensionsMap() {
    // sSubMap: every extension of every format; a later format wins an extension ("txt" goes
    // to TMPlayer rather than MicroDVD).
    static const QHash<QString, int32_t> sSubMap = [] {
        QHash<QString, int32_t> map;
        const auto& classes = _clusterList();
        for (size_t type = 0; type < classes.size(); ++type) {
            if (!classes[type]) continue;
            for (const QString& extension : classes[type]->extensionsList())
                map.insert(extension, static_cast<int32_t>(type));
        }
        return map;
    }();
    return sSubMap;
}

QStringList CNSubtitles::subtitleUnfilteredFileTypes() {
    return _extensionsMap().keys();
}

int32_t CNSubtitles::typeForExtension(const QString& extension) {
    return _extensionsMap().value(extension, -1);
}

const CNSubtitlesClass* CNSubtitles::classForType(uint32_t type) {
    const auto& classes = _clusterList();
    return type < classes.size() ? classes[type] : nullptr;
}

std::vector<std::shared_ptr<CNSubtitles>> CNSubtitles::subtitlesWithFilePath(const QString& path,
                                                                             const CNSubtitlesOwner& owner) {
    if (path.isEmpty()) return {};
    if (!platform::FileNames::isFile(path)) return {};
    // The formats the extension names first, then every format in number order.
    for (const int32_t type : _probingOrderForExtension(QFileInfo(path).suffix())) {
        const CNSubtitlesClass* format = classForType(static_cast<uint32_t>(type));
        if (format && format->isFileFormatValid(path)) return format->_subtitlesWithFilePath(path, owner);
    }
    for (const CNSubtitlesClass* format : _clusterList()) {
        if (format && format->isFileFormatValid(path)) return format->_subtitlesWithFilePath(path, owner);
    }
    return {};
}

std::vector<int32_t> CNSubtitles::_probingOrderForExtension(const QString& extension) {
    // The formats with a strict signature on their first line (WebVTT's "WEBVTT", ASS's
    // "[Script Info]") go first: downloads name them ".srt" or ".txt" too, and the loose tests
    // (SubRip's timing line, TMPlayer's "h:m:s") would take them for text. Downloads also
    // name many SubRip files ".txt": for that extension SubRip's content test goes next (a
    // TMPlayer or MicroDVD file never passes it), then the formats that declare it.
    const int32_t type = typeForExtension(extension);
    if (type == kCNASSSubtitlesType || type == kCNWebVTTSubtitlesType || type == kCNVobSubSubtitlesType)
        return {type};
    std::vector<int32_t> order{kCNWebVTTSubtitlesType, kCNASSSubtitlesType};
    if (extension == QLatin1String("txt")) {
        order.insert(order.end(),
                     {kCNSubRipSubtitlesType, kCNTMPlayerSubtitlesType, kCNMicroDVDSubtitlesType});
    } else if (type != -1) {
        order.push_back(type);
    }
    return order;
}
