#include "platform/window/controller_bar.h"

#include "platform/movie/movie_player.h"
#include "platform/movie/seek_preview_decoder.h"
#include "platform/window/seek_preview_popup.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

namespace platform {
namespace {

// The play and pause glyphs, light on the dark bar.
QIcon glyph(bool pause) {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 230, 230));
    if (pause) {
        painter.drawRect(QRectF(2, 1, 3, 10));
        painter.drawRect(QRectF(7, 1, 3, 10));
    } else {
        const QPointF triangle[] = {QPointF(2, 1), QPointF(11, 6), QPointF(2, 11)};
        painter.drawPolygon(triangle, 3);
    }
    return QIcon(pixmap);
}

QString clockText(int seconds) {
    if (seconds < 0) seconds = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

ControllerBar::ControllerBar(QWidget* parent, MoviePlayer* player) : QWidget(parent), _player(player) {
    setFixedHeight(kControllerBarHeight);
    setFocusPolicy(Qt::NoFocus);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(24, 24, 24));
    p.setColor(QPalette::WindowText, QColor(220, 220, 220));
    p.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    setPalette(p);
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 6, 0);
    layout->setSpacing(6);
    _playIcon = glyph(false);
    _pauseIcon = glyph(true);
    _playButton = new QToolButton(this);
    _playButton->setAutoRaise(true);
    _playButton->setFocusPolicy(Qt::NoFocus);
    _playButton->setIconSize(QSize(12, 12));
    _playButton->setFixedSize(kControllerBarHeight, kControllerBarHeight);
    _slider = new QSlider(Qt::Horizontal, this);
    _slider->setFocusPolicy(Qt::NoFocus);
    _slider->setFixedHeight(kControllerBarHeight);
    _slider->setRange(0, 0);
    _slider->setMouseTracking(true);
    _slider->installEventFilter(this);
    _previews = std::make_unique<SeekPreviewDecoder>();
    connect(_previews.get(), &SeekPreviewDecoder::previewReady, this,
            [this](const QString&, int second, const QImage& picture) {
                if (_popup) _popup->setPicture(second, picture);
            });
    _time = new QLabel(this);
    layout->addWidget(_playButton);
    layout->addWidget(_slider, 1);
    layout->addWidget(_time);

    connect(_playButton, &QToolButton::clicked, this, [this] {
        if (_player->isPlaying()) {
            _player->stop();
        } else {
            _player->start();
        }
    });
    connect(_slider, &QSlider::sliderMoved, this, [this] { seekToSlider(); });
    connect(_slider, &QSlider::sliderReleased, this, [this] { seekToSlider(); });
    connect(_player, &MoviePlayer::playingChanged, this, [this] { refreshPlaying(); });
    connect(_player, &MoviePlayer::positionChanged, this, [this] { refreshTime(); });
    connect(_player, &MoviePlayer::durationChanged, this, [this] { refreshTime(); });
    connect(_player, &MoviePlayer::fileLoaded, this, [this] {
        refreshPlaying();
        refreshTime();
    });
    refreshPlaying();
    refreshTime();
}

ControllerBar::~ControllerBar() {
    // The popup is a window of its own; the decoder's answers stop with it.
    _popup.reset();
    _previews.reset();
}

QString ControllerBar::timeText() const {
    MovieHandle* movie = _player->movie();
    if (!movie) return clockText(0) + QStringLiteral(" / ") + clockText(0);
    return clockText(movie->time() / kMovieTimeScale) + QStringLiteral(" / ") +
           clockText(movie->duration() / kMovieTimeScale);
}

void ControllerBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

void ControllerBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshPlaying();
    refreshTime();
}

void ControllerBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    hidePreview();
}

bool ControllerBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _slider) {
        if (event->type() == QEvent::MouseMove)
            previewAt(static_cast<QMouseEvent*>(event)->position().toPoint().x());
        // Showing the preview's window has the window system report a leave while the pointer
        // is still over the slider: only a pointer gone from it hides the preview.
        const bool left = event->type() == QEvent::Leave &&
                          !_slider->rect().contains(_slider->mapFromGlobal(QCursor::pos()));
        if (left || event->type() == QEvent::Hide) hidePreview();
    }
    return QWidget::eventFilter(watched, event);
}

void ControllerBar::previewAt(int x) {
    MovieHandle* movie = _player->movie();
    const int duration = movie ? movie->duration() : 0;
    const QUrl url = movie ? movie->url() : QUrl();
    if (duration <= 0 || !url.isLocalFile()) {
        hidePreview();
        return;
    }
    QStyleOptionSlider option;
    option.initFrom(_slider);
    option.orientation = Qt::Horizontal;
    option.minimum = 0;
    option.maximum = duration;
    const QRect groove =
        _slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, _slider);
    const int time =
        QStyle::sliderValueFromPosition(0, duration, x - groove.x(), std::max(1, groove.width()));
    const int second = time / kMovieTimeScale;
    if (!_popup) _popup = std::make_unique<SeekPreviewPopup>();
    _popup->showAt(_slider->mapToGlobal(QPoint(x, 0)), second, clockText(second));
    if (_popup->hasPicture()) return;
    _previews->setFile(url.toLocalFile());
    _previews->request(second);
}

void ControllerBar::hidePreview() {
    if (_popup) _popup->hide();
}

void ControllerBar::refreshPlaying() {
    if (!isVisible()) return;
    _playButton->setIcon(_player->isPlaying() ? _pauseIcon : _playIcon);
}

void ControllerBar::refreshTime() {
    // Hidden, the bar does nothing; shown, it repaints at most once a second and per slider step.
    if (!isVisible()) return;
    MovieHandle* movie = _player->movie();
    const int duration = movie ? movie->duration() : 0;
    const int time = movie ? movie->time() : 0;
    if (duration != _shownDuration) {
        _shownDuration = duration;
        _slider->setRange(0, duration);
        _shownSecond = -1;
    }
    if (!_slider->isSliderDown()) _slider->setValue(time);
    const int second = time / kMovieTimeScale;
    if (second != _shownSecond) {
        _shownSecond = second;
        _time->setText(timeText());
    }
}

void ControllerBar::seekToSlider() {
    if (MovieHandle* movie = _player->movie()) movie->setTime(_slider->value());
}

}  // namespace platform
