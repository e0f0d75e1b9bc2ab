#include "subtitles/subtitle_source_names.h"

#include <QRegularExpression>
#include <QSet>

#include <array>

namespace {

// The languages subtitle files are named for: the ISO 639-1 code, the ISO 639-2 codes
// (bibliographic and terminology) and the English name.
struct LanguageNames {
    const char* code;
    const char* bibliographic;
    const char* terminology;
    const char* name;
};

constexpr std::array<LanguageNames, 40> kLanguages{{
    {"ar", "ara", "ara", "arabic"},     {"bg", "bul", "bul", "bulgarian"},  {"ca", "cat", "cat", "catalan"},
    {"cs", "cze", "ces", "czech"},      {"da", "dan", "dan", "danish"},     {"de", "ger", "deu", "german"},
    {"el", "gre", "ell", "greek"},      {"en", "eng", "eng", "english"},    {"es", "spa", "spa", "spanish"},
    {"et", "est", "est", "estonian"},   {"eu", "baq", "eus", "basque"},     {"fa", "per", "fas", "persian"},
    {"fi", "fin", "fin", "finnish"},    {"fr", "fre", "fra", "french"},     {"gl", "glg", "glg", "galician"},
    {"he", "heb", "heb", "hebrew"},     {"hi", "hin", "hin", "hindi"},      {"hr", "hrv", "hrv", "croatian"},
    {"hu", "hun", "hun", "hungarian"},  {"id", "ind", "ind", "indonesian"}, {"is", "ice", "isl", "icelandic"},
    {"it", "ita", "ita", "italian"},    {"ja", "jpn", "jpn", "japanese"},   {"ko", "kor", "kor", "korean"},
    {"lt", "lit", "lit", "lithuanian"}, {"lv", "lav", "lav", "latvian"},    {"ms", "may", "msa", "malay"},
    {"nl", "dut", "nld", "dutch"},      {"no", "nor", "nor", "norwegian"},  {"pl", "pol", "pol", "polish"},
    {"pt", "por", "por", "portuguese"}, {"ro", "rum", "ron", "romanian"},   {"ru", "rus", "rus", "russian"},
    {"sk", "slo", "slk", "slovak"},     {"sl", "slv", "slv", "slovenian"},  {"sr", "srp", "srp", "serbian"},
    {"sv", "swe", "swe", "swedish"},    {"th", "tha", "tha", "thai"},       {"tr", "tur", "tur", "turkish"},
    {"uk", "ukr", "ukr", "ukrainian"},
}};

// Words of a release name that say how it was made, not what it is.
const QSet<QString>& releaseTags() {
    static const QSet<QString> tags{
        QStringLiteral("bluray"),   QStringLiteral("bdrip"),    QStringLiteral("brrip"),
        QStringLiteral("web"),      QStringLiteral("webrip"),   QStringLiteral("webdl"),
        QStringLiteral("dl"),       QStringLiteral("hdtv"),     QStringLiteral("dvdrip"),
        QStringLiteral("dvd"),      QStringLiteral("hdrip"),    QStringLiteral("remux"),
        QStringLiteral("x264"),     QStringLiteral("x265"),     QStringLiteral("h264"),
        QStringLiteral("h265"),     QStringLiteral("hevc"),     QStringLiteral("xvid"),
        QStringLiteral("divx"),     QStringLiteral("avc"),      QStringLiteral("aac"),
        QStringLiteral("ac3"),      QStringLiteral("dts"),      QStringLiteral("proper"),
        QStringLiteral("repack"),   QStringLiteral("extended"), QStringLiteral("unrated"),
        QStringLiteral("internal"), QStringLiteral("limited"),  QStringLiteral("hdr"),
        QStringLiteral("10bit"),    QStringLiteral("4k"),       QStringLiteral("uhd"),
        QStringLiteral("forced"),   QStringLiteral("sdh"),      QStringLiteral("hi"),
        QStringLiteral("cc"),       QStringLiteral("subs"),     QStringLiteral("subtitles"),
    };
    return tags;
}

bool isReleaseTag(const QString& word) {
    static const QRegularExpression resolution(QStringLiteral("^\\d{3,4}[pi]$"));
    return releaseTags().contains(word) || resolution.match(word).hasMatch();
}

// "s01e02" for an episode word ("S01E02", "s1e2", "1x02"); empty for another word.
QString episodeOfWord(const QString& word) {
    static const QRegularExpression seasonEpisode(QStringLiteral("^s(\\d{1,2})e(\\d{1,3})$"));
    static const QRegularExpression crossed(QStringLiteral("^(\\d{1,2})x(\\d{2,3})$"));
    QRegularExpressionMatch match = seasonEpisode.match(word);
    if (!match.hasMatch()) match = crossed.match(word);
    if (!match.hasMatch()) return {};
    return QStringLiteral("s%1e%2")
        .arg(match.captured(1).toInt(), 2, 10, QLatin1Char('0'))
        .arg(match.captured(2).toInt(), 2, 10, QLatin1Char('0'));
}

bool isYear(const QString& word) {
    static const QRegularExpression year(QStringLiteral("^(19|20)\\d\\d$"));
    return year.match(word).hasMatch();
}

}  // namespace

QString CNLanguageCodeOfWord(const QString& word, bool twoLetters) {
    const QString lower = word.toLower();
    for (const LanguageNames& language : kLanguages) {
        if ((twoLetters && lower == QLatin1String(language.code)) ||
            lower == QLatin1String(language.bibliographic) || lower == QLatin1String(language.terminology) ||
            lower == QLatin1String(language.name))
            return QLatin1String(language.code);
    }
    return {};
}

CNSubtitleName CNSubtitleName::parse(const QString& baseName) {
    static const QRegularExpression separators(QStringLiteral("[\\s._\\-\\[\\]()]+"));
    const QStringList words = baseName.toLower().split(separators, Qt::SkipEmptyParts);
    CNSubtitleName name;
    bool inTitle = true;
    for (const QString& word : words) {
        const QString episode = episodeOfWord(word);
        if (!episode.isEmpty()) {
            if (name.episode.isEmpty()) name.episode = episode;
            inTitle = false;
        } else if (isReleaseTag(word)) {
            inTitle = false;
        } else if (inTitle) {
            name.title << word;
        }
    }
    // The language is the last word that names one, digits and tags after it aside ("2_English",
    // "Film.en.forced"); two-letter codes count only after the title's first word.
    for (qsizetype i = words.size() - 1; i >= 0; --i) {
        const QString code = CNLanguageCodeOfWord(words[i], i > 0);
        if (!code.isEmpty()) {
            name.language = code;
            if (!name.title.isEmpty() && name.title.size() > 1 && name.title.last() == words[i])
                name.title.removeLast();
            break;
        }
        if (!isReleaseTag(words[i]) && !words[i].front().isDigit()) break;
    }
    return name;
}

bool CNSubtitleName::hasOwnTitle() const {
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    for (const QString& word : title) {
        if (!number.match(word).hasMatch() && CNLanguageCodeOfWord(word).isEmpty()) return true;
    }
    return false;
}

bool CNSubtitleName::episodeAgrees(const CNSubtitleName& other) const {
    return episode.isEmpty() || other.episode.isEmpty() || episode == other.episode;
}

bool CNSubtitleName::sameMovie(const CNSubtitleName& other) const {
    if (title.isEmpty() || !episodeAgrees(other)) return false;
    if (title == other.title) return true;
    // "Film (2019)" and "Film": a year at the end on one side only.
    const QStringList& longer = title.size() > other.title.size() ? title : other.title;
    const QStringList& shorter = title.size() > other.title.size() ? other.title : title;
    return !shorter.isEmpty() && longer.size() == shorter.size() + 1 && isYear(longer.last()) &&
           longer.mid(0, shorter.size()) == shorter;
}

QStringList CNSubtitleName::titleKeys() const {
    if (title.isEmpty()) return {};
    const QChar separator(0x1f);
    QStringList keys{title.join(separator)};
    if (title.size() > 1 && isYear(title.last())) keys << title.mid(0, title.size() - 1).join(separator);
    return keys;
}
