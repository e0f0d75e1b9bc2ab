// The real player through a long list of tiny clips, each with a SubRip file beside it, played
// one after the other: it does not crash, shows every clip, and its resident memory after the
// last clip is within 10 % of what it was after the tenth. CINELLE_SOAK_CLIPS sets the length
// of the list (40 unless told; tools/soak.sh runs 300).

#include "e2e/e2e_test.h"

#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace e2e {
namespace {

using SoakTest = PlayerTest;

TEST_F(SoakTest, ALongListPlaysThroughWithoutGrowingInMemory) {
    const int asked = qEnvironmentVariableIntValue("CINELLE_SOAK_CLIPS");
    const int clips = asked > 10 ? asked : 40;  // more than the ten the memory is measured after
    const QString clip =
        generatedClip(QStringLiteral("soak.mp4"), QStringLiteral("testsrc2=size=64x48:rate=25:duration=0.3"),
                      {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                       QStringLiteral("yuv420p"), QStringLiteral("-preset"), QStringLiteral("veryfast")});
    ASSERT_FALSE(clip.isEmpty());
    const QString folder = player->folder() + QStringLiteral("/soak");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int i = 1; i <= clips; ++i) {
        const QString name = QStringLiteral("clip %1").arg(i, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(QFile::copy(clip, folder + u'/' + name + QStringLiteral(".mp4")));
        player->write(QStringLiteral("soak/") + name + QStringLiteral(".srt"),
                      QStringLiteral("1\n00:00:00,000 --> 00:00:00,250\nClip %1\n\n").arg(i).toUtf8());
    }
    // The list plays on by itself and stays at its end.
    player->setSetting(QStringLiteral("CNPlaylistAutoNext"), true);
    player->setSetting(QStringLiteral("CNPlaylistAutoQuit"), false);
    player->setSetting(QStringLiteral("CNPlaylistDefaultLooping"), 0);

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(player->launch({folder}));
    const QString finished = QStringLiteral("CNPlaylistController: Current movie finished.");
    qint64 afterTenth = -1, peak = 0;
    int seen = 0;
    // Sampled as each clip ends; a stalled list (no clip ending for 20 s) fails.
    while (seen < clips) {
        const bool next = player->waitForLog(finished, 30, seen + 1);
        ASSERT_TRUE(next) << "stalled after clip " << seen << ", running: " << player->running();
        seen = player->logCount(finished);
        const qint64 rss = player->residentKiB();
        ASSERT_GT(rss, 0) << "the player ended after clip " << seen;
        peak = std::max(peak, rss);
        if (afterTenth < 0 && seen >= 10) afterTenth = rss;
        if (seen % 50 == 0 || seen == 10)
            std::fprintf(stderr, "soak: %d clips, %lld KiB resident, %.1f s\n", seen,
                         static_cast<long long>(rss), clock.elapsed() / 1000.0);
    }
    const qint64 atEnd = player->residentKiB();
    std::fprintf(
        stderr,
        "soak: %d clips in %.1f s; resident after the 10th %lld KiB, at the end %lld KiB, peak %lld KiB\n",
        clips, clock.elapsed() / 1000.0, static_cast<long long>(afterTenth), static_cast<long long>(atEnd),
        static_cast<long long>(peak));
    ASSERT_GT(atEnd, 0);
    EXPECT_LE(atEnd, afterTenth + afterTenth / 10);
    EXPECT_EQ(player->logCount(QStringLiteral("CNPlaylistController: Next movie: ")), clips);
    EXPECT_EQ(player->logCount(QStringLiteral("CNMovie: 1 supported subtitle streams found.")), clips);
    EXPECT_EQ(player->quitWithEscape(15), 0);
}

}  // namespace
}  // namespace e2e
