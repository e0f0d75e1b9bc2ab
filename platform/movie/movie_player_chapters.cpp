#include "platform/movie/movie_player_chapters.h"

#include "platform/core/log.h"
#include "platform/movie/movie_player.h"

#include <mpv/client.h>

#include <cstring>

namespace platform {
namespace {

// The id of the observed "chapter-list" (the player's listeners keep ids from 100 apart).
constexpr uint64_t kChapterListProperty = 111;

// The value of `key` in the map `node`, or null.
const mpv_node* member(const mpv_node& node, const char* key) {
    if (node.format != MPV_FORMAT_NODE_MAP) return nullptr;
    for (int i = 0; i < node.u.list->num; ++i) {
        if (std::strcmp(node.u.list->keys[i], key) == 0) return &node.u.list->values[i];
    }
    return nullptr;
}

// mpv's chapter list: an array of maps with "title" (a string, may be missing) and "time".
QList<MoviePlayerChapters::Chapter> chaptersOf(const mpv_node& list) {
    QList<MoviePlayerChapters::Chapter> chapters;
    if (list.format != MPV_FORMAT_NODE_ARRAY) return chapters;
    for (int i = 0; i < list.u.list->num; ++i) {
        const mpv_node& entry = list.u.list->values[i];
        MoviePlayerChapters::Chapter chapter;
        if (const mpv_node* time = member(entry, "time")) {
            if (time->format == MPV_FORMAT_DOUBLE) chapter.seconds = time->u.double_;
            if (time->format == MPV_FORMAT_INT64) chapter.seconds = static_cast<double>(time->u.int64);
        }
        if (const mpv_node* title = member(entry, "title"); title && title->format == MPV_FORMAT_STRING)
            chapter.title = QString::fromUtf8(title->u.string);
        chapters << chapter;
    }
    return chapters;
}

}  // namespace

MoviePlayerChapters::MoviePlayerChapters(MoviePlayer* player) : _player(player) {
    _player->setEventListener(this, [this](const mpv_event* event) { _event(event); });
    if (mpv_handle* mpv = _player->mpvHandle())
        mpv_observe_property(mpv, kChapterListProperty, "chapter-list", MPV_FORMAT_NODE);
}

MoviePlayerChapters::~MoviePlayerChapters() {
    _player->setEventListener(this, {});
    if (mpv_handle* mpv = _player->mpvHandle()) mpv_unobserve_property(mpv, kChapterListProperty);
}

int MoviePlayerChapters::chapterAt(double seconds) const {
    int found = -1;
    for (int i = 0; i < _chapters.size(); ++i) {
        if (_chapters[i].seconds <= seconds + 1e-3) found = i;
    }
    return found;
}

void MoviePlayerChapters::_event(const mpv_event* event) {
    if (event->event_id == MPV_EVENT_START_FILE && !_chapters.isEmpty()) {
        _chapters.clear();
        emit chaptersChanged();
        return;
    }
    if (event->event_id != MPV_EVENT_PROPERTY_CHANGE || event->reply_userdata != kChapterListProperty) return;
    const auto* prop = static_cast<const mpv_event_property*>(event->data);
    QList<Chapter> chapters;
    if (prop->format == MPV_FORMAT_NODE && prop->data)
        chapters = chaptersOf(*static_cast<const mpv_node*>(prop->data));
    _chapters = chapters;
    CN_TRACE(QStringLiteral("MoviePlayerChapters: %1 chapters").arg(_chapters.size()));
    emit chaptersChanged();
}

}  // namespace platform
