#include "PRXStrKeyStrValue.h"

#include <QStringList>

#include <algorithm>

QHash<QString, QString> PRXStrKeyStrValue::getFieldHash(const QString &text)
{
    QHash<QString, QString> result;
    const QStringList items = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        const int equals = item.indexOf(QLatin1Char('='));
        const QString key = (equals < 0 ? item : item.left(equals)).trimmed();
        if (!key.isEmpty())
            result.insert(key, equals < 0 ? QString() : item.mid(equals + 1));
    }
    return result;
}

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
    for (auto it = from.constBegin(); it != from.constEnd(); ++it)
        into.insert(it.key(), it.value());
}

QString PRXStrKeyStrValue::toText(const QHash<QString, QString> &hash)
{
    QStringList keys = hash.keys();
    std::sort(keys.begin(), keys.end());
    QStringList items;
    for (const QString &key : qAsConst(keys))
        items << key + QLatin1Char('=') + hash.value(key);
    return items.join(QLatin1Char(';'));
}
