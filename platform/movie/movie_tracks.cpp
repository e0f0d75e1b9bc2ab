#include "platform/movie/movie_tracks.h"

#include <QHash>

#include <array>

#include <unicode/uloc.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace platform {
namespace {

QString tagValue(const AVDictionary* metadata, const char* key) {
    const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, 0);
    return entry && entry->value ? QString::fromUtf8(entry->value).trimmed() : QString();
}

// The usual name of a layout: "stereo", "5.1" (libavutil calls the side-channel form of 5.1
// "5.1(side)"; viewers know both as 5.1). A layout that names no channels gets the standard
// layout of its channel count.
QString layoutName(const AVChannelLayout& layout) {
    AVChannelLayout named{};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC || layout.order == AV_CHANNEL_ORDER_AMBISONIC) {
        av_channel_layout_default(&named, layout.nb_channels);
    } else if (av_channel_layout_copy(&named, &layout) < 0) {
        return {};
    }
    char text[64] = {};
    const int length = av_channel_layout_describe(&named, text, sizeof text);
    av_channel_layout_uninit(&named);
    if (length <= 0) return {};
    QString name = QString::fromUtf8(text);
    const qsizetype bracket = name.indexOf(u'(');
    if (bracket > 0) name.truncate(bracket);
    return name;
}

// ISO 639-2 has twenty bibliographic codes whose terminology code differs; the locale data
// knows only the terminology ones.
constexpr const char* kBibliographicCodes[][2] = {
    {"alb", "sqi"}, {"arm", "hye"}, {"baq", "eus"}, {"bur", "mya"}, {"chi", "zho"},
    {"cze", "ces"}, {"dut", "nld"}, {"fre", "fra"}, {"geo", "kat"}, {"ger", "deu"},
    {"gre", "ell"}, {"ice", "isl"}, {"mac", "mkd"}, {"mao", "mri"}, {"may", "msa"},
    {"per", "fas"}, {"rum", "ron"}, {"slo", "slk"}, {"tib", "bod"}, {"wel", "cym"},
};

// The pairs of kBibliographicCodes, from one side (0 bibliographic, 1 terminology) to the other.
const QHash<QString, QString>& bibliographicMap(int from) {
    static const std::array<QHash<QString, QString>, 2> maps = [] {
        QHash<QString, QString> toTerminology, toBibliographic;
        for (const auto& pair : kBibliographicCodes) {
            toTerminology.insert(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]));
            toBibliographic.insert(QString::fromLatin1(pair[1]), QString::fromLatin1(pair[0]));
        }
        return std::array<QHash<QString, QString>, 2>{toTerminology, toBibliographic};
    }();
    return maps[from];
}

}  // namespace

QString terminologyLanguageCode(const QString& code) {
    const QString lower = code.trimmed().toLower();
    return bibliographicMap(0).value(lower, lower);
}

QStringList languageCodeForms(const QString& code) {
    // Two-letter codes by their three-letter terminology form, from the locale data, once.
    static const QHash<QString, QString> kTwoLetter = [] {
        QHash<QString, QString> map;
        for (const char* const* two = uloc_getISOLanguages(); two && *two; ++two) {
            const char* three = uloc_getISO3Language(*two);
            if (three && *three) map.insert(QString::fromLatin1(three), QString::fromLatin1(*two));
        }
        return map;
    }();
    const QString lower = code.trimmed().toLower();
    QString terminology = terminologyLanguageCode(lower);
    if (lower.size() == 2) {
        const char* three = uloc_getISO3Language(lower.toLatin1().constData());
        terminology = three && *three ? QString::fromLatin1(three) : QString();
    }
    QStringList forms{lower};
    for (const QString& form :
         {kTwoLetter.value(terminology), terminology, bibliographicMap(1).value(terminology)}) {
        if (!form.isEmpty() && !forms.contains(form)) forms << form;
    }
    return forms;
}

MovieTrackList movieTracksOfContext(const AVFormatContext* context) {
    MovieTrackList tracks;
    if (!context) return tracks;
    int counts[3] = {0, 0, 0};
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const AVCodecParameters* codec = stream->codecpar;
        MovieTrack track;
        switch (codec->codec_type) {
            case AVMEDIA_TYPE_VIDEO:
                if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
                track.type = MovieTrackType::Video;
                break;
            case AVMEDIA_TYPE_AUDIO:
                track.type = MovieTrackType::Audio;
                track.channels = codec->ch_layout.nb_channels;
                if (track.channels > 0) track.channelLayout = layoutName(codec->ch_layout);
                break;
            case AVMEDIA_TYPE_SUBTITLE:
                track.type = MovieTrackType::Subtitle;
                break;
            default:
                continue;
        }
        track.id = ++counts[static_cast<int>(track.type)];
        track.streamIndex = static_cast<int>(i);
        const QString language = terminologyLanguageCode(tagValue(stream->metadata, "language"));
        if (language != u"und") track.language = language;
        track.title = tagValue(stream->metadata, "title");
        track.codec = QString::fromUtf8(avcodec_get_name(codec->codec_id));
        track.isDefault = (stream->disposition & AV_DISPOSITION_DEFAULT) != 0;
        track.forced = (stream->disposition & AV_DISPOSITION_FORCED) != 0;
        if (const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec->codec_id))
            track.isBitmap = (descriptor->props & AV_CODEC_PROP_BITMAP_SUB) != 0;
        tracks.push_back(std::move(track));
    }
    return tracks;
}

MovieTrackList movieTracksOfType(const MovieTrackList& tracks, MovieTrackType type) {
    MovieTrackList result;
    for (const MovieTrack& track : tracks) {
        if (track.type == type) result.push_back(track);
    }
    return result;
}

QString movieTrackCodecDisplayName(const QString& codec) {
    static const QHash<QString, QString> kNames{
        {"ac3", "AC-3"},
        {"eac3", "E-AC-3"},
        {"aac", "AAC"},
        {"aac_latm", "AAC"},
        {"mp3", "MP3"},
        {"mp2", "MP2"},
        {"opus", "Opus"},
        {"vorbis", "Vorbis"},
        {"flac", "FLAC"},
        {"alac", "ALAC"},
        {"dts", "DTS"},
        {"truehd", "TrueHD"},
        {"mlp", "MLP"},
        {"wmav2", "WMA"},
        {"subrip", "SubRip"},
        {"ass", "ASS"},
        {"ssa", "SSA"},
        {"webvtt", "WebVTT"},
        {"mov_text", "Timed Text"},
        {"hdmv_pgs_subtitle", "PGS"},
        {"dvd_subtitle", "DVD"},
        {"dvb_subtitle", "DVB"},
    };
    if (const QString name = kNames.value(codec); !name.isEmpty()) return name;
    if (codec.startsWith(u"pcm_")) return QStringLiteral("PCM");
    return codec.toUpper();
}

}  // namespace platform
