#include "platform/movie_view_base.h"

#include <QPalette>

namespace platform {
namespace {
MoviePlayer::Options& defaultOptions() {
    static MoviePlayer::Options options;
    return options;
}
}  // namespace

void MovieViewBase::setDefaultPlayerOptions(const MoviePlayer::Options& options) {
    defaultOptions() = options;
}

MovieViewBase::MovieViewBase(QWidget* parent)
    : QWidget(parent), _player(std::make_unique<MoviePlayer>(defaultOptions())) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setFocusPolicy(Qt::StrongFocus);
}

MovieViewBase::~MovieViewBase() = default;

}  // namespace platform
