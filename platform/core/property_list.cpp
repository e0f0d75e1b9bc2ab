#include "platform/core/property_list.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringList>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cerrno>
#include <charconv>
#include <cstdlib>

#include <unistd.h>

namespace platform {
namespace {

// The double a single-precision value stands for: the shortest decimal that reads back as the
// same float (0.9f is 0.9, not 0.89999997615814209), so that its text form stays short.
double doubleFromFloat(float value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    if (result.ec != std::errc()) return static_cast<double>(value);
    *result.ptr = '\0';
    return std::strtod(text, nullptr);
}

QVariant parseValue(QXmlStreamReader& xml, int depth);

// Reads the text of the current element up to its end tag.
QString elementText(QXmlStreamReader& xml) {
    return xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
}

QVariant parseDict(QXmlStreamReader& xml, int depth) {
    QVariantMap map;
    while (xml.readNextStartElement()) {
        if (xml.name() != u"key") {
            xml.raiseError(QStringLiteral("expected <key> in <dict>, found <%1>").arg(xml.name()));
            return {};
        }
        const QString key = elementText(xml);
        if (xml.hasError()) return {};
        if (!xml.readNextStartElement()) {
            xml.raiseError(QStringLiteral("missing value for key \"%1\"").arg(key));
            return {};
        }
        QVariant value = parseValue(xml, depth + 1);
        if (xml.hasError()) return {};
        map.insert(key, value);
    }
    return map;
}

QVariant parseArray(QXmlStreamReader& xml, int depth) {
    QVariantList list;
    while (xml.readNextStartElement()) {
        QVariant value = parseValue(xml, depth + 1);
        if (xml.hasError()) return {};
        list.append(value);
    }
    return list;
}

// Parses the element the reader stands on (a start element) and leaves it on its end.
QVariant parseValue(QXmlStreamReader& xml, int depth) {
    if (depth > 256) {
        xml.raiseError(QStringLiteral("nesting too deep"));
        return {};
    }
    const auto name = xml.name();
    if (name == u"dict") return parseDict(xml, depth);
    if (name == u"array") return parseArray(xml, depth);
    if (name == u"string") {
        QString s = elementText(xml);
        return xml.hasError() ? QVariant() : QVariant(s);
    }
    if (name == u"integer") {
        const QString s = elementText(xml).trimmed();
        bool ok = false;
        qint64 v = s.toLongLong(&ok);
        if (!ok) {
            // Unsigned values above the signed range are kept as the nearest signed value.
            const quint64 u = s.toULongLong(&ok);
            v = ok ? static_cast<qint64>(std::min<quint64>(u, quint64(INT64_MAX))) : 0;
        }
        if (!ok) {
            xml.raiseError(QStringLiteral("bad <integer> \"%1\"").arg(s));
            return {};
        }
        return QVariant::fromValue<qint64>(v);
    }
    if (name == u"real") {
        const QString s = elementText(xml).trimmed();
        bool ok = false;
        double v = s.toDouble(&ok);
        if (!ok) {
            const QString lower = s.toLower();
            if (lower == u"nan")
                v = qQNaN(), ok = true;
            else if (lower == u"inf" || lower == u"+inf" || lower == u"infinity")
                v = qInf(), ok = true;
            else if (lower == u"-inf" || lower == u"-infinity")
                v = -qInf(), ok = true;
        }
        if (!ok) {
            xml.raiseError(QStringLiteral("bad <real> \"%1\"").arg(s));
            return {};
        }
        return v;
    }
    if (name == u"true" || name == u"false") {
        const bool v = name == u"true";
        xml.skipCurrentElement();
        return v;
    }
    if (name == u"date") {
        const QString s = elementText(xml).trimmed();
        QDateTime d = QDateTime::fromString(s, Qt::ISODate);
        if (!d.isValid()) {
            xml.raiseError(QStringLiteral("bad <date> \"%1\"").arg(s));
            return {};
        }
        return d.toUTC();
    }
    if (name == u"data") {
        const QString s = elementText(xml);
        return QByteArray::fromBase64(s.toLatin1());
    }
    xml.raiseError(QStringLiteral("unknown element <%1>").arg(name));
    return {};
}

void writeValue(QXmlStreamWriter& xml, const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QVariantMap: {
            const QVariantMap map = value.toMap();
            xml.writeStartElement(QStringLiteral("dict"));
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                xml.writeTextElement(QStringLiteral("key"), it.key());
                writeValue(xml, it.value());
            }
            xml.writeEndElement();
            return;
        }
        case QMetaType::QVariantHash: {
            QVariantMap map;
            const QVariantHash hash = value.toHash();
            for (auto it = hash.constBegin(); it != hash.constEnd(); ++it) map.insert(it.key(), it.value());
            writeValue(xml, map);
            return;
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            const QVariantList list = value.toList();
            xml.writeStartElement(QStringLiteral("array"));
            for (const QVariant& item : list) writeValue(xml, item);
            xml.writeEndElement();
            return;
        }
        case QMetaType::Bool:
            xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
            return;
        case QMetaType::ULongLong:
            xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toULongLong()));
            return;
        case QMetaType::Double:
        case QMetaType::Float: {
            // Shortest text that reads back as the same value; QString::number is locale-free.
            const double real =
                value.typeId() == QMetaType::Float ? doubleFromFloat(value.toFloat()) : value.toDouble();
            xml.writeTextElement(QStringLiteral("real"),
                                 QString::number(real, 'g', QLocale::FloatingPointShortest));
            return;
        }
        case QMetaType::QDateTime:
            xml.writeTextElement(QStringLiteral("date"), value.toDateTime().toUTC().toString(Qt::ISODate));
            return;
        case QMetaType::QByteArray:
            xml.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
            return;
        default:
            xml.writeTextElement(QStringLiteral("string"), value.toString());
            return;
    }
}

}  // namespace

QVariant parsePropertyList(const QByteArray& data, QString* error) {
    QXmlStreamReader xml(data);
    QVariant result;
    bool sawPlist = false;
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (!sawPlist) {
            if (xml.name() == u"plist") {
                sawPlist = true;
                continue;
            }
        }
        result = parseValue(xml, 0);
        if (xml.hasError()) break;
        // Only one top-level value: skip to the end of <plist>.
        while (!xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            if (xml.isStartElement()) {
                xml.raiseError(QStringLiteral("more than one top-level value"));
                break;
            }
        }
        break;
    }
    if (xml.hasError() || !result.isValid()) {
        if (error) {
            *error = xml.hasError()
                         ? QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString())
                         : QStringLiteral("no property-list value");
        }
        return {};
    }
    return result;
}

QByteArray serializePropertyList(const QVariant& value) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(-1);  // one tab per level
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writeValue(xml, value);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QVariant readPropertyListFile(const QString& path, QString* error, bool* exists, bool* opened) {
    QFile file(path);
    if (exists) *exists = file.exists();
    const bool open = file.open(QIODevice::ReadOnly);
    if (opened) *opened = open;
    if (!open) {
        if (error) *error = file.errorString();
        return {};
    }
    return parsePropertyList(file.readAll(), error);
}

bool writePropertyListFile(const QString& path, const QVariant& value, QString* error) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error) *error = QStringLiteral("cannot create folder %1").arg(info.absolutePath());
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    const QByteArray data = serializePropertyList(value);
    // QSaveFile buffers: a write that fails only when the buffer goes to disk would still be
    // committed, putting a short file in place of the good one. Flush and sync first.
    errno = 0;
    const bool written = file.write(data) == data.size() && file.flush() && ::fsync(file.handle()) == 0;
    const int code = errno;
    if (!written || !file.commit()) {
        if (error) *error = code == ENOSPC ? QStringLiteral("no space left") : file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

QVariant normalizedPropertyListValue(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QVariantMap: {
            QVariantMap out;
            const QVariantMap in = value.toMap();
            for (auto it = in.constBegin(); it != in.constEnd(); ++it) {
                QVariant v = normalizedPropertyListValue(it.value());
                if (!v.isValid()) return {};
                out.insert(it.key(), v);
            }
            return out;
        }
        case QMetaType::QVariantHash: {
            QVariantMap map;
            const QVariantHash hash = value.toHash();
            for (auto it = hash.constBegin(); it != hash.constEnd(); ++it) map.insert(it.key(), it.value());
            return normalizedPropertyListValue(map);
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            QVariantList out;
            for (const QVariant& item : value.toList()) {
                QVariant v = normalizedPropertyListValue(item);
                if (!v.isValid()) return {};
                out.append(v);
            }
            return out;
        }
        case QMetaType::Bool:
        case QMetaType::QString:
        case QMetaType::QByteArray:
            return value;
        case QMetaType::Double:
            return value;
        case QMetaType::Float:
            return doubleFromFloat(value.toFloat());
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return QVariant::fromValue<qint64>(value.toLongLong());
        case QMetaType::QDateTime:
            return value.toDateTime().toUTC();
        default:
            return {};
    }
}

}  // namespace platform
