#include "platform/core/property_list.h"
#include "platform/core/defaults_store.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::parsePropertyList;
using platform::serializePropertyList;

TEST(PropertyList, RoundTripsEveryType) {
    QVariantMap nested{{QStringLiteral("inner"), QVariantList{1, QStringLiteral("two"), 3.5}}};
    QVariantMap value{
        {QStringLiteral("string"), QStringLiteral("A <b> & \"quoted\" ünïcode")},
        {QStringLiteral("integer"), QVariant::fromValue<qint64>(-42)},
        {QStringLiteral("big"), QVariant::fromValue<qint64>(0x80000A02LL)},
        {QStringLiteral("real"), 0.30000001192092896},
        {QStringLiteral("true"), true},
        {QStringLiteral("false"), false},
        {QStringLiteral("date"), QDateTime(QDate(2026, 12, 18), QTime(9, 46, 49), Qt::UTC)},
        {QStringLiteral("data"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("empty dict"), QVariantMap()},
        {QStringLiteral("empty array"), QVariantList()},
        {QStringLiteral("nested"), nested},
    };
    QString error;
    const QVariant back = parsePropertyList(serializePropertyList(value), &error);
    ASSERT_TRUE(back.isValid()) << error.toStdString();
    const QVariantMap map = back.toMap();
    EXPECT_EQ(map.value(QStringLiteral("string")).toString(), value[QStringLiteral("string")].toString());
    EXPECT_EQ(map.value(QStringLiteral("integer")).toLongLong(), -42);
    // 0x80000A02 is 2147486210, just above the largest signed 32-bit value (2147483647), so a
    // parser that narrowed integers to 32 bits would fail here.
    EXPECT_EQ(map.value(QStringLiteral("big")).toLongLong(), 0x80000A02LL);
    // The comparison is exact. This is 0.3f widened to double, and it differs from 0.3 only from
    // the eighth decimal on, so rounding to float-like precision while writing would show.
    EXPECT_EQ(map.value(QStringLiteral("real")).toDouble(), 0.30000001192092896);
    // The type is checked as well because toBool() would also give true for the string "true" or a
    // nonzero number.
    EXPECT_EQ(map.value(QStringLiteral("true")).typeId(), QMetaType::Bool);
    EXPECT_TRUE(map.value(QStringLiteral("true")).toBool());
    EXPECT_FALSE(map.value(QStringLiteral("false")).toBool());
    EXPECT_EQ(map.value(QStringLiteral("date")).toDateTime(), value[QStringLiteral("date")].toDateTime());
    // The explicit length is needed: the data begins with a zero byte, and without it the
    // constructor would stop there and give an empty array.
    EXPECT_EQ(map.value(QStringLiteral("data")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_TRUE(map.value(QStringLiteral("empty dict")).toMap().isEmpty());
    // toMap() returns an empty map for a missing entry or another type, so the emptiness check
    // alone would pass even if the entry were lost.
    EXPECT_EQ(map.value(QStringLiteral("empty dict")).typeId(), QMetaType::QVariantMap);
    EXPECT_EQ(map.value(QStringLiteral("nested")).toMap().value(QStringLiteral("inner")).toList().size(), 3);
}

TEST(PropertyList, RejectsBrokenDocuments) {
    const char* broken[] = {
        "",
        "<plist><dict><key>a</key></dict></plist>",             // key without value
        "<plist><dict><string>x</string></dict></plist>",       // value without key
        "<plist><integer>12x</integer></plist>",                // not a number
        "<plist><dict><key>a</key><integer>1</integer>",        // truncated
        "<plist><frobnicate/></plist>",                         // unknown element
        "<plist><string>a</string><string>b</string></plist>",  // two top-level values
    };
    for (const char* doc : broken) {
        // Fresh for each document, so a message left by an earlier one cannot satisfy the check
        // below.
        QString error;
        EXPECT_FALSE(parsePropertyList(QByteArray(doc), &error).isValid()) << doc;
        EXPECT_FALSE(error.isEmpty()) << doc;
    }
}

TEST(PropertyList, ReadsDocumentsWithoutWrapperAndWithDoctype) {
    const QByteArray withDoctype =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//X//DTD PLIST 1.0//EN\" \"x.dtd\">\n"
        "<plist version=\"1.0\"><dict><key>k</key><real>2.5</real></dict></plist>";
    EXPECT_EQ(parsePropertyList(withDoctype).toMap().value(QStringLiteral("k")).toDouble(), 2.5);
}

TEST(PropertyList, SettingsFileKeepsNumbersInTheirShortestDecimals) {
    // What the player stores: volumes and scale factors as floats, other values as doubles.
    struct Case {
        const char* key;
        // The type held here, float or double, selects the setter and getter used below.
        QVariant value;
        const char* written;
    } cases[] = {
        {"volume", QVariant(0.9f), "<real>0.9</real>"},
        {"volume up", QVariant(1.1f), "<real>1.1</real>"},
        {"scale", QVariant(1.25f), "<real>1.25</real>"},
        {"tiny", QVariant(1e-7f), "<real>1e-07</real>"},
        {"double", QVariant(0.1 + 0.2), "<real>0.30000000000000004</real>"},
        {"third", QVariant(1.0 / 3.0), "<real>0.3333333333333333</real>"},
        {"whole", QVariant(2.0f), "<real>2</real>"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("org.cinelle.player.plist"));
    {
        // The scope destroys this store before the file is read and the second store is opened.
        platform::UserDefaults store(path);
        for (const Case& c : cases) {
            const QString key = QString::fromLatin1(c.key);
            // The setter matters for the text: 0.9f handed on as a double is 0.8999999761581421,
            // while as a float its shortest decimal is 0.9.
            if (c.value.typeId() == QMetaType::Float) {
                store.setFloat(c.value.toFloat(), key);
            } else {
                store.setDouble(c.value.toDouble(), key);
            }
        }
        ASSERT_TRUE(store.synchronize());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    platform::UserDefaults reread(path);
    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        // The \s* lets a line break and indentation stand between key and value. Including the
        // closing key tag keeps "volume" from matching the entry for "volume up".
        const QString entry = QStringLiteral("<key>%1</key>\\s*%2").arg(key, QString::fromLatin1(c.written));
        EXPECT_TRUE(QRegularExpression(entry).match(QString::fromUtf8(text)).hasMatch())
            << c.key << "\n"
            << text.toStdString();
        // Read back as the same number.
        if (c.value.typeId() == QMetaType::Float) {
            // Exact equality holds because the shortest decimals still identify one float: "0.9"
            // parses back to 0.9f.
            EXPECT_EQ(reread.floatForKey(key), c.value.toFloat()) << c.key;
        } else {
            EXPECT_EQ(reread.doubleForKey(key), c.value.toDouble()) << c.key;
        }
    }
}
