// The translation tables in resources/translations against the program's sources, as the
// translation tools see them: lupdate run afresh over the sources finds exactly the keys the
// tables hold, every key has its French and German text, the keys that are names have their
// English sentence, and every text fills the arguments its key fills. A key handed to
// CNLocalizedString as a bare literal (not marked with QT_TRANSLATE_NOOP) is one lupdate never
// sees, and fails too.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString kTableFolder = QStringLiteral(CINELLE_SOURCE_DIR "/resources/translations");
const QString kContext = QStringLiteral("Localizable");

struct Message {
    QString context;
    QString translation;
    QString type;  // "unfinished", "vanished", "obsolete" or empty (finished)
};

// The messages of a .ts file by source text; false when the file cannot be read.
bool readTable(const QString& path, QMap<QString, Message>* messages) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            source.clear();
            message = Message{context, {}, {}};
        } else if (name == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            message.translation = xml.readElementText();
            messages->insert(source, message);
        }
    }
    return !xml.hasError();
}

QString lupdate() {
    const QString bundled = QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/lupdate");
    if (QFile::exists(bundled)) return bundled;
    return QStandardPaths::findExecutable(QStringLiteral("lupdate"));
}

// The program's sources (not its tests, tools or benchmarks).
QStringList programSources() {
    QStringList files;
    for (const char* folder :
         {"app", "control", "overlays", "platform", "playback", "playlist", "settings", "subtitles", "subtitling"}) {
        QDirIterator it(QStringLiteral(CINELLE_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
    }
    files.sort();
    return files;
}

// Runs lupdate over the program's sources into `tables`; its output when it fails.
bool runLupdate(const QStringList& options, const QStringList& tables, QString* output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(lupdate(), options + programSources() + QStringList{QStringLiteral("-ts")} + tables);
    const bool finished = process.waitForFinished(120000);
    *output = QString::fromUtf8(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The arguments a text fills, in CNStringWithFormat's terms: each "%@", "%d" or "%s" the next
// one, "%1" ... "%9" that one ("%%" is a percent sign). Sorted, so that a translation may take
// them in its own order.
QList<int> argumentsFilled(const QString& text) {
    QList<int> arguments;
    int next = 1;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'%') continue;
        const QChar kind = text.at(i + 1);
        if (kind == u'%') {
            ++i;
        } else if (kind == u'@' || kind == u'd' || kind == u's') {
            arguments << next++;
            ++i;
        } else if (kind.isDigit() && kind != u'0') {
            arguments << kind.digitValue();
            ++i;
        }
    }
    std::sort(arguments.begin(), arguments.end());
    return arguments;
}

// A key that is a name rather than English text: one word in camel case ("AskDonationMessage").
bool isNameKey(const QString& key) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z]*[a-z][A-Z][A-Za-z]*$"));
    return name.match(key).hasMatch();
}

class TranslationTables : public ::testing::Test {
  protected:
    void SetUp() override {
        if (lupdate().isEmpty()) FAIL() << "lupdate is not installed (Debian: qt6-l10n-tools)";
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

TEST_F(TranslationTables, HoldEveryKeyOfTheSourcesTranslatedIntoFrenchAndGerman) {
    const QStringList languages = {QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("de")};
    QMap<QString, QMap<QString, Message>> committed;
    QStringList copies;
    for (const QString& language : languages) {
        const QString name = QStringLiteral("cinelle_%1.ts").arg(language);
        ASSERT_TRUE(readTable(QDir(kTableFolder).filePath(name), &committed[language])) << qPrintable(name);
        ASSERT_TRUE(QFile::copy(QDir(kTableFolder).filePath(name), dir.filePath(name)));
        QFile::setPermissions(dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
        copies << dir.filePath(name);
    }
    // The same options as the build's update_translations target.
    QString output;
    ASSERT_TRUE(
        runLupdate({QStringLiteral("-no-obsolete"), QStringLiteral("-locations"), QStringLiteral("none")},
                   copies, &output))
        << qPrintable(output);

    const QMap<QString, Message>& english = committed[QStringLiteral("en")];
    for (const QString& language : languages) {
        QMap<QString, Message> fresh;
        ASSERT_TRUE(readTable(dir.filePath(QStringLiteral("cinelle_%1.ts").arg(language)), &fresh));
        const QMap<QString, Message>& table = committed[language];
        // In step with the sources: no key the sources gained, none they lost.
        for (auto it = fresh.constBegin(); it != fresh.constEnd(); ++it) {
            EXPECT_TRUE(table.contains(it.key()))
                << "cinelle_" << qPrintable(language) << ".ts lacks the key \"" << qPrintable(it.key())
                << "\" of the sources (update the tables: cmake --build build --target update_translations)";
            EXPECT_EQ(it->context, kContext) << qPrintable(it.key());
        }
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            EXPECT_TRUE(fresh.contains(it.key()))
                << "cinelle_" << qPrintable(language) << ".ts holds \"" << qPrintable(it.key())
                << "\", which no source has any more";
            if (!it->type.isEmpty() || it->translation.isEmpty()) {
                // English: only the keys that are names need a text; the others are their own.
                EXPECT_TRUE(language == QLatin1String("en") && !isNameKey(it.key()))
                    << "cinelle_" << qPrintable(language) << ".ts: \"" << qPrintable(it.key()) << "\" is "
                    << qPrintable(it->type.isEmpty() ? QStringLiteral("empty") : it->type);
                continue;
            }
            const Message englishText = english.value(it.key());
            const QString reference = englishText.type.isEmpty() && !englishText.translation.isEmpty()
                                          ? englishText.translation
                                          : it.key();
            EXPECT_EQ(argumentsFilled(it->translation), argumentsFilled(reference))
                << "cinelle_" << qPrintable(language) << ".ts: \"" << qPrintable(it->translation)
                << "\" does not fill the arguments of \"" << qPrintable(reference) << "\"";
            // Menu and button titles that open a window say so in every language.
            EXPECT_EQ(it->translation.endsWith(QLatin1String("...")), it.key().endsWith(QLatin1String("...")))
                << qPrintable(it.key()) << " -> " << qPrintable(it->translation);
        }
    }
}

// CNLocalizedString("text") compiles and shows "text", but lupdate knows only the marked form
// CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "text")): read as an identifier lookup, the
// bare literals are the only calls it finds.
TEST_F(TranslationTables, SeeEveryLiteralKeyOfTheSources) {
    const QString table = dir.filePath(QStringLiteral("bare.ts"));
    QString output;
    ASSERT_TRUE(runLupdate(
        {QStringLiteral("-locations"), QStringLiteral("absolute"), QStringLiteral("-tr-function-alias"),
         QStringLiteral("qtTrId+=CNLocalizedString,QT_TRANSLATE_NOOP=CN_NOT_A_MARK")},
        {table}, &output))
        << qPrintable(output);
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList bare;
    QString where;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("message")) {
            bare << xml.attributes().value(QLatin1String("id")).toString();
        } else if (xml.name() == QLatin1String("location")) {
            bare.last() += QStringLiteral(" (%1:%2)")
                               .arg(xml.attributes().value(QLatin1String("filename")),
                                    xml.attributes().value(QLatin1String("line")));
        }
    }
    EXPECT_TRUE(bare.isEmpty()) << "keys lupdate cannot see: " << qPrintable(bare.join(QStringLiteral(", ")));
}

}  // namespace
