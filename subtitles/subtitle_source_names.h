#pragma once
// What the name of a movie or subtitle file says: its title (normalised: lower case, words
// split at dots, underscores, spaces and dashes, release tags, resolution and language dropped),
// its episode (SxxEyy or 1x02) and its language (".en.", "English", "fre"). The wider subtitle
// search matches files of another release of the same movie by these. Any thread.

#include <QString>
#include <QStringList>

struct CNSubtitleName {
    // The name without its extension ("Show S01E02 Title", "Film.2019.720p.WEB.fr").
    static CNSubtitleName parse(const QString& baseName);

    QStringList title;  // {"show"}, {"film", "2019"}
    QString episode;    // "s01e02"; empty for none
    QString language;   // ISO 639-1 code ("en"); empty for none

    // Whether the two names have one episode number, when both have one.
    bool episodeAgrees(const CNSubtitleName& other) const;
    // Whether the name has a title of its own: words other than numbers and languages
    // ("2_English" has none, "Other.Film.en" has).
    bool hasOwnTitle() const;
    // Whether the two names are of the same movie: the same title (a trailing year only on one
    // side left out) and an agreeing episode.
    bool sameMovie(const CNSubtitleName& other) const;
    // What a name of the same movie shares with this one: one of these keys (its title, and
    // without a year at its end); none for a name without a title.
    QStringList titleKeys() const;
};

// The two-letter code of a language name or code ("English", "eng", "fre", "en"); empty for a
// word that is none (two letters count only where `twoLetters` allows).
QString CNLanguageCodeOfWord(const QString& word, bool twoLetters = true);
