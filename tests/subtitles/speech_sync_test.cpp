// cinelle-subtool sync on a movie of speech at known times (support/speech_media.h): subtitle
// files of its lines moved and stretched as another release's would be come back within
// 0.15 s of the speech, in their own format; the lines of another film at random times are
// not taken for a match, and nothing is written for them.

#include "subtitles/sync/subtitle_retimer.h"
#include "support/speech_media.h"
#include "support/test_support.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr double kFilm = 24000.0 / 1001.0;

struct SyncRun {
    int exitCode = -1;
    QJsonObject answer;
    QString err;
};

SyncRun sync(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(CINELLE_BINARY_DIR "/cinelle-subtool"), QStringList{"sync"} + arguments);
    SyncRun run;
    if (!process.waitForFinished(120000)) return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    run.answer = QJsonDocument::fromJson(lines.value(0)).object();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

class SpeechSync : public ::testing::Test {
  protected:
    void SetUp() override {
        QString message;
        _movie = speech_media::movie(&message);
        if (_movie.isEmpty()) GTEST_SKIP() << message.toStdString();
        _lines = speech_media::lines();
        ASSERT_GE(_lines.size(), 20u);
        ASSERT_GT(_lines.back().end - _lines.front().start, 180);
    }
    QString write(const QString& name, const QByteArray& text) {
        const QString path = _dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        return path;
    }

    QTemporaryDir _dir;
    QString _movie;
    std::vector<speech_media::Line> _lines;
};

struct Release {
    const char* name;
    double scale;  // the file's times are the speech's t x scale + shift
    double shift;
};

TEST_F(SpeechSync, OtherReleasesSubtitlesComeBackToTheSpeech) {
    for (const Release& r :
         {Release{"late", 1, 2.7}, Release{"early", 1, -11.3}, Release{"pal", 25 / kFilm, 0}}) {
        const QString in =
            write(QStringLiteral("%1.srt").arg(r.name), speech_media::subRip(_lines, r.scale, r.shift));
        const QString out = _dir.filePath(QStringLiteral("%1.out.srt").arg(r.name));
        const SyncRun run = sync({_movie, in, "--write", out});
        ASSERT_EQ(run.exitCode, 0) << r.name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.answer.value("matched").toBool()) << r.name;
        EXPECT_NEAR(run.answer.value("ratio").toDouble(), 1 / r.scale, 1e-6) << r.name;
        EXPECT_NEAR(run.answer.value("offset").toDouble(), -r.shift / r.scale, 0.15) << r.name;
        EXPECT_GT(run.answer.value("score").toDouble(), 0.35) << r.name;

        QFile written(out);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << r.name;
        const CNSubtitleRetimer back(written.readAll(), 0);
        ASSERT_EQ(back.format(), CNSubtitleRetimer::Format::SubRip) << r.name;
        const auto entries = back.entries();
        ASSERT_EQ(entries.size(), _lines.size()) << r.name;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_NEAR(entries[i].start, _lines[i].start, 0.15) << r.name << " entry " << i;
            EXPECT_NEAR(entries[i].end, _lines[i].end, 0.15) << r.name << " entry " << i;
        }
    }
}

TEST_F(SpeechSync, AMicroDVDFileIsWrittenInFramesAgain) {
    // Frames of the movie's 25 a second, 2.7 s late.
    QByteArray text;
    for (const auto& line : _lines) {
        text += QStringLiteral("{%1}{%2}%3\n")
                    .arg(std::llround((line.start + 2.7) * 25))
                    .arg(std::llround((line.end + 2.7) * 25))
                    .arg(line.text)
                    .toUtf8();
    }
    const QString out = _dir.filePath("late.out.sub");
    const SyncRun run = sync({_movie, write("late.sub", text), "--write", out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const CNSubtitleRetimer back(written.readAll(), 25);
    ASSERT_EQ(back.format(), CNSubtitleRetimer::Format::MicroDVD);
    const auto entries = back.entries();
    ASSERT_EQ(entries.size(), _lines.size());
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_NEAR(entries[i].start, _lines[i].start, 0.15) << i;
}

TEST_F(SpeechSync, AnotherFilmsLinesDoNotMatchAndNothingIsWritten) {
    std::mt19937 random(27);
    std::uniform_real_distribution<double> at(0, 220), length(1, 3.5);
    std::vector<speech_media::Line> other;
    for (int i = 0; i < 24; ++i) {
        const double start = at(random);
        other.push_back({start, start + length(random), QStringLiteral("Another film, line %1").arg(i)});
    }
    std::sort(other.begin(), other.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    const QString out = _dir.filePath("other.out.srt");
    const SyncRun run = sync({_movie, write("other.srt", speech_media::subRip(other, 1, 0)), "--write", out});
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_FALSE(run.answer.value("matched").toBool(true));
    EXPECT_TRUE(run.answer.contains("score"));
    EXPECT_FALSE(QFile::exists(out));
}

TEST(SpeechSyncUsage, TheHelpAndAWrongCallNameTheCommand) {
    QProcess help;
    help.start(QStringLiteral(CINELLE_BINARY_DIR "/cinelle-subtool"), {"--help"});
    ASSERT_TRUE(help.waitForFinished(30000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().contains("cinelle-subtool sync MOVIE SUBTITLE [--write OUT]"));
    const SyncRun wrong = sync({"movie.mkv", "a.srt", "--output", "b.srt"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.contains("sync takes a movie")) << wrong.err.toStdString();
}

TEST_F(SpeechSync, UnreadableFilesAreReported) {
    const QString subtitles = write("late.srt", speech_media::subRip(_lines, 1, 2.7));
    const SyncRun noMovie = sync({_dir.filePath("none.mkv"), subtitles});
    EXPECT_EQ(noMovie.exitCode, 1);
    EXPECT_TRUE(noMovie.err.contains("none.mkv")) << noMovie.err.toStdString();
    const SyncRun notAMovie = sync({subtitles, subtitles});
    EXPECT_EQ(notAMovie.exitCode, 1);
    EXPECT_EQ(sync({_movie, _dir.filePath("none.srt")}).exitCode, 1);
    EXPECT_EQ(sync({_movie, write("text.srt", "no times in here\n")}).exitCode, 1);
}

}  // namespace
