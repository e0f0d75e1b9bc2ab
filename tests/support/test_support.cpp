#include "support/test_support.h"

#include "platform/core/bundle.h"
#include "platform/core/defaults_store.h"
#include "platform/core/property_list.h"
#include "platform/movie/movie_handle.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>
#include <QtEndian>

namespace testing_support {

QByteArray withPaddingBeforeIndex(const QByteArray& mp4, qsizetype padding) {
    // The top-level boxes: a 32-bit size (header included) and a four-letter type each.
    qsizetype at = 0, pictures = -1, index = -1;
    while (at + 8 <= mp4.size()) {
        const quint32 size = qFromBigEndian<quint32>(mp4.constData() + at);
        const QByteArray type = mp4.mid(at + 4, 4);
        if (type == "mdat") pictures = at;
        if (type == "moov") index = at;
        if (size < 8) break;
        at += size;
    }
    if (pictures < 0 || index < pictures || padding < 8 || padding > 0x7fffffff) return {};
    QByteArray free(8, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(padding), free.data());
    free.replace(4, 4, "free");
    free.resize(padding, '\0');
    return mp4.left(index) + free + mp4.mid(index);
}

platform::MovieViewBase::Presentation headless() {
    return {{QStringLiteral("null"), QStringLiteral("null")}, platform::MovieViewBase::kRenderAutomatic};
}

platform::MovieViewBase::Presentation onScreen(platform::MovieViewBase::RenderMode renderMode) {
    return {{QStringLiteral("libmpv"), QStringLiteral("null")}, renderMode};
}

QString dataPath(const QString& relative) {
    return QStringLiteral(CINELLE_TEST_DATA_DIR "/") + relative;
}

QString mediaPath(const QString& name) {
    return dataPath(QStringLiteral("media/") + name);
}

QVariantMap settingsOfAPlayerThatHasRun() {
    const int build = platform::Bundle::objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toInt();
    return {{QStringLiteral("CNLastVersionSeen"), build},
            {QStringLiteral("CNAskDonation"), false},
            {QStringLiteral("CNNewVersionShouldCheck"), false}};
}

void writeSettingsOfAPlayerThatHasRun(const QString& configHome, const QVariantMap& more) {
    QDir().mkpath(configHome + QStringLiteral("/cinelle"));
    QVariantMap settings = settingsOfAPlayerThatHasRun();
    // Inserting a map replaces the values of keys both hold, so an entry in `more` wins over the
    // usual one.
    settings.insert(more);
    platform::writePropertyListFile(configHome + QStringLiteral("/cinelle/org.cinelle.player.plist"),
                                    settings);
}

void settleAsAPlayerThatHasRun(platform::UserDefaults* store) {
    const QVariantMap settings = settingsOfAPlayerThatHasRun();
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
        store->setObject(it.value(), it.key());
}

LogCapture::LogCapture() {
    _previous = platform::setLogSink([this](const QString& line) {
        std::lock_guard<std::mutex> lock(_mutex);
        _lines << line;
    });
}

// Puts back the sink that was there before. Captures that overlap must end in the reverse order of
// their making, or the sink of a destroyed one is installed again.
LogCapture::~LogCapture() {
    platform::setLogSink(std::move(_previous));
}

QStringList LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _lines;
}

bool LogCapture::contains(const QString& fragment) const {
    return count(fragment) > 0;
}

int LogCapture::count(const QString& fragment) const {
    int n = 0;
    // Lines are counted, not occurrences: a line holding the fragment twice adds 1. The search
    // runs on a copy, outside the lock.
    for (const QString& line : lines()) n += line.contains(fragment) ? 1 : 0;
    return n;
}

bool waitUntil(const std::function<bool()>& done, double timeoutSeconds) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that is already true succeeds even with a
    // timeout of 0.
    while (!done()) {
        if (clock.elapsed() > timeoutSeconds * 1000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

bool settleMovie(platform::MovieHandle& movie) {
    bool jumped = false;
    movie.callMeWhenTimeJumps([&] { jumped = true; });
    movie.setTime(movie.time());
    const bool ended = waitUntil([&] { return jumped; }, kEventDeadline);
    movie.cancelJumpCallback();
    return ended;
}

void runEventLoopPasses(int passes) {
    for (int i = 0; i < passes; ++i) {
        bool arrived = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { arrived = true; }, Qt::QueuedConnection);
        waitUntil([&] { return arrived; }, kEventDeadline);
    }
}

void spinFor(double seconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

}  // namespace testing_support
