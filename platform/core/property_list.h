#pragma once
// Property lists: the value model of the settings store, the information list and the
// registered defaults. A value is a QVariant holding one of: QVariantMap (dictionary),
// QVariantList (array), QString, qint64 (integer), double (real), bool, QDateTime (date, UTC)
// or QByteArray (data). The text form is the XML property-list format.

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform {

// Parses an XML property list. On failure returns an invalid QVariant and, when `error` is
// given, a one-line description with the line number.
QVariant parsePropertyList(const QByteArray& xml, QString* error = nullptr);

// Serialises a value as an XML property list (UTF-8, indented with tabs). Values of types
// outside the model are written through their string form.
QByteArray serializePropertyList(const QVariant& value);

// Reads and parses a file. `exists` (when given) tells a missing file from a broken one, and
// `opened` one that exists but cannot be read (no permission) from one that was read and is broken.
QVariant readPropertyListFile(const QString& path, QString* error = nullptr, bool* exists = nullptr,
                              bool* opened = nullptr);

// Writes atomically: the data goes to a temporary file in the same folder which then replaces
// the target, so a reader (or a crash at any moment) sees the old file or the new one, whole.
// The data is flushed and synced before the replacement: a write that failed (a full disk)
// leaves the old file as it was, and `error` says "no space left" for a full disk.
bool writePropertyListFile(const QString& path, const QVariant& value, QString* error = nullptr);

// Normalises a value into the model above (ints of any width become qint64, a float becomes the
// double of its shortest decimal, QStringList becomes a list of strings, nested containers
// recursively). Returns an invalid QVariant for
// values the model cannot hold.
QVariant normalizedPropertyListValue(const QVariant& value);

}  // namespace platform
