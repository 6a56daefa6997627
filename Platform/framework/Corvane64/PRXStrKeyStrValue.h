#pragma once

#include "prx_export.h"

#include <QHash>
#include <QString>

/// Texts of "key=value" items joined by ";" (the synchronised-field lists of resources). A key without
/// "=" has an empty value; empty items are skipped; the last of two equal keys wins. A "\" takes the
/// character after it literally, so that a value typed by a user may hold ";", "=" or "\" without
/// making items of its own (toText writes them so).
class PRX_EXPORT PRXStrKeyStrValue
{
public:
    static QHash<QString, QString> getFieldHash(const QString &text);
    /// The entries of the current text whose value differs from the original text (or that it lacks).
    static QHash<QString, QString> deleteSameHash(const QString &current, const QString &original);
    static void addHash(QHash<QString, QString> &into, const QHash<QString, QString> &from);
    /// The inverse of getFieldHash, keys in ascending order so that equal hashes give equal texts.
    static QString toText(const QHash<QString, QString> &hash);
};
