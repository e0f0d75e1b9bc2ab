// Movies whose names are not UTF-8, or hold a newline, as the file system gives them: they play
// named on the command line, found in a folder (so named too), handed to the running player,
// and from the saved list at the next launch; the screen shows bytes it cannot read as U+FFFD.

#include "e2e/e2e_test.h"

#include "platform/core/file_names.h"
#include "settings/keys.h"

#include "support/native_files.h"
#include "support/test_support.h"

#include <QDir>

namespace e2e {
namespace {

namespace FileNames = platform::FileNames;

struct OddName {
    const char* what;
    QByteArray bytes;  // in each name
    QString shown;     // as the screen shows them
};

void PrintTo(const OddName& name, std::ostream* out) {
    *out << name.what;
}

const OddName kNames[] = {
    {"NotUTF8", QByteArray("\351\377"), QStringLiteral("\ufffd\ufffd")},
    {"Newline", QByteArray("new\nline"), QStringLiteral("new\nline")},
};

class OddNamesTest : public PlayerTest, public ::testing::WithParamInterface<OddName> {
  protected:
    // How the log writes the movie's turn to play.
    static QString nextMovieLine(const QByteArray& path) {
        return QStringLiteral("Next movie: ") +
               FileNames::forDisplay(QUrl::fromLocalFile(FileNames::decode(path)).toString());
    }

    testing_support::NativeFiles files;
};

TEST_P(OddNamesTest, PlayFromTheCommandLineAFolderAHandOverAndTheSavedList) {
    const QString red = colourClip(kRed, 2);
    const QString green = colourClip(kGreen, 3);
    const QString blue = colourClip(kBlue, 30);
    ASSERT_FALSE(red.isEmpty() || green.isEmpty() || blue.isEmpty());
    ASSERT_TRUE(QDir().mkpath(player->folder()));
    const QByteArray part = GetParam().bytes;
    const QByteArray base = FileNames::encode(player->folder());
    const QByteArray first = base + "/a-" + part + ".mp4";
    const QByteArray folder = base + "/more-" + part;
    const QByteArray inFolder = folder + "/b-" + part + ".mp4";
    const QByteArray handed = base + "/c-" + part + ".mp4";
    ASSERT_TRUE(files.copy(red, first));
    ASSERT_TRUE(files.makeFolder(folder));
    ASSERT_TRUE(files.copy(green, inFolder));
    ASSERT_TRUE(files.copy(blue, handed));
    player->setSetting(CNOnLaunchDefaultAction, 1);  // open the saved list at launch

    ASSERT_TRUE(player->launchWithBytes({first, folder}));
    for (QRgb colour : {kRed, kGreen}) {
        EXPECT_TRUE(
            PlayerProcess::waitForScreen([&](const QImage& shot) { return middleShows(shot, colour); }, 30))
            << std::hex << colour;
    }
    EXPECT_EQ(player->logCount(nextMovieLine(first)), 1);
    EXPECT_EQ(player->logCount(nextMovieLine(inFolder)), 1);
    EXPECT_EQ(player->logCount(QStringLiteral("No such file or folder")) +
                  player->logCount(QStringLiteral("QT failed to open")),
              0)
        << "no alert, no file left out";

    EXPECT_EQ(player->sendWithBytes({handed}), 0);
    EXPECT_TRUE(
        PlayerProcess::waitForScreen([&](const QImage& shot) { return middleShows(shot, kBlue); }, 30));
    EXPECT_EQ(player->logCount(nextMovieLine(handed)), 1);
    // The display names the movie (time, then movie), its unreadable bytes as U+FFFD.
    player->key(QStringLiteral("d"));
    ASSERT_TRUE(player->waitForLog(QStringLiteral("Set Text: Time: "), 30));
    player->key(QStringLiteral("d"));
    EXPECT_TRUE(player->waitForLog(
        QStringLiteral("Set Text: Movie: c-") + GetParam().shown + QStringLiteral(".mp4"), 30));
    EXPECT_TRUE(
        player->waitForText(kScreen, QStringLiteral("Movie: c-"), 30).contains(QStringLiteral("Movie: c-")));

    EXPECT_EQ(player->quitWithEscape(60), 0);
    const QStringList saved = player->savedSettings()
                                  .value(CNSavedState)
                                  .toMap()
                                  .value(QStringLiteral("CNSavedPlaylist"))
                                  .toStringList();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(FileNames::urlFromText(saved.first()).toLocalFile(), FileNames::decode(handed))
        << saved.first().toStdString();

    // Again, without files: the saved list, the handed movie in it.
    ASSERT_TRUE(player->launch({}));
    EXPECT_TRUE(
        PlayerProcess::waitForScreen([&](const QImage& shot) { return middleShows(shot, kBlue); }, 30));
    EXPECT_GE(player->logCount(nextMovieLine(handed)), 1);
    EXPECT_EQ(player->quitWithEscape(60), 0);
}

INSTANTIATE_TEST_SUITE_P(Names, OddNamesTest, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<OddName>& name) {
                             return std::string(name.param.what);
                         });

}  // namespace
}  // namespace e2e
