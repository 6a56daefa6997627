/*
 * Converts between item texts and hashes, and compares or merges the results. toText writes
 * escapes that getFieldHash undoes, so a hash survives the round trip as long as its keys are not
 * empty and have no blanks at their ends. deleteSameHash parses both of its texts with
 * getFieldHash before comparing.
 */
#include "PRXStrKeyStrValue.h"

#include <QStringList>

#include <algorithm>

namespace {

QString escaped(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // The value a;b=c becomes a\;b\=c and so stays one item.
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char('='))
            result += QLatin1Char('\\');
        result += c;
    }
    return result;
}

} // namespace

QHash<QString, QString> PRXStrKeyStrValue::getFieldHash(const QString &text)
{
    QHash<QString, QString> result;
    QString key;
    QString value;
    bool inValue = false;
    const auto closeItem = [&]() {
        // Only the key is trimmed: " a = b" gives the key "a" and the value " b".
        key = key.trimmed();
        if (!key.isEmpty())
            result.insert(key, value);
        key.clear();
        value.clear();
        inValue = false;
    };
    for (int i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        // A backslash at the very end has nothing to escape and is kept as a character.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            c = text.at(++i);
        } else if (c == QLatin1Char(';')) {
            closeItem();
            continue;
        } else if (c == QLatin1Char('=') && !inValue) {
            // Only the first plain "=" splits an item, so "a=b=c" gives "a" the value "b=c".
            inValue = true;
            continue;
        }
        (inValue ? value : key) += c;
    }
    // The last item has no ";" after it to close it.
    closeItem();
    return result;
}

// Current "a=1;b=2" against original "a=1;b=3;c=4" leaves only b=2; a key that only the original
// has is not reported.
QHash<QString, QString> PRXStrKeyStrValue::deleteSameHash(const QString &current, const QString &original)
{
    QHash<QString, QString> result = getFieldHash(current);
    const QHash<QString, QString> before = getFieldHash(original);
    for (auto it = result.begin(); it != result.end();) {
        const auto old = before.constFind(it.key());
        if (old != before.constEnd() && old.value() == it.value())
            it = result.erase(it);
        else
            ++it;
    }
    return result;
}

void PRXStrKeyStrValue::addHash(QHash<QString, QString> &into, const QHash<QString, QString> &from)
{
    // On equal keys the entry of from replaces the one in into.
    for (auto it = from.constBegin(); it != from.constEnd(); ++it)
        into.insert(it.key(), it.value());
}

QString PRXStrKeyStrValue::toText(const QHash<QString, QString> &hash)
{
    QStringList keys = hash.keys();
    // QHash has no defined order, so the keys must be sorted.
    std::sort(keys.begin(), keys.end());
    QStringList items;
    for (const QString &key : qAsConst(keys))
        items << escaped(key) + QLatin1Char('=') + escaped(hash.value(key));
    return items.join(QLatin1Char(';'));
}
