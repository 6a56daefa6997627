/*
 * Works directly on the macro list inside the shared schema data, so an insert or removal is seen
 * through each handle on that schema. Lookups by code go through indexOf and then item, which
 * turns a bad index into a null handle. Only insert, and append through it, throws on a null
 * schema.
 */
#include "KDSCustomMacroDefs.h"

#include "KDSException.h"
#include "core/KDSData_p.h"

KDSCustomMacroDefs::KDSCustomMacroDefs() noexcept = default;
KDSCustomMacroDefs::KDSCustomMacroDefs(const kdsp::SchemaPtr &data) : d(data) {}
KDSCustomMacroDefs::KDSCustomMacroDefs(const KDSCustomMacroDefs &other) = default;
KDSCustomMacroDefs::KDSCustomMacroDefs(KDSCustomMacroDefs &&other) noexcept = default;
KDSCustomMacroDefs &KDSCustomMacroDefs::operator=(const KDSCustomMacroDefs &other) = default;
KDSCustomMacroDefs &KDSCustomMacroDefs::operator=(KDSCustomMacroDefs &&other) noexcept = default;
KDSCustomMacroDefs::~KDSCustomMacroDefs() = default;

int KDSCustomMacroDefs::count() const
{
    return d ? d->macros.size() : 0;
}

KDSCustomMacroDef KDSCustomMacroDefs::item(int index) const
{
    if (!d || index < 0 || index >= d->macros.size())
        return KDSCustomMacroDef();
    return KDSCustomMacroDef(d->macros.at(index));
}

int KDSCustomMacroDefs::indexOf(const QString &code) const
{
    if (!d)
        return -1;
    for (int i = 0; i < d->macros.size(); ++i) {
        if (d->macros.at(i)->code == code)
            return i;
    }
    return -1;
}

KDSCustomMacroDef KDSCustomMacroDefs::find(const QString &code) const
{
    // A code that is absent gives -1, which item answers with a null handle.
    return item(indexOf(code));
}

KDSCustomMacroDef KDSCustomMacroDefs::insert(int position)
{
    if (!d)
        throw KDSException(QStringLiteral("a macro cannot be added to a null schema"));
    auto macro = QSharedPointer<kdsp::MacroDefData>::create();
    // With 3 macros, position 10 becomes 3 (the end) and position -1 becomes 0. The list and the
    // returned handle share the macro, so the caller fills it in place.
    d->macros.insert(qBound(0, position, d->macros.size()), macro);
    return KDSCustomMacroDef(macro);
}

KDSCustomMacroDef KDSCustomMacroDefs::append()
{
    return insert(count());
}

void KDSCustomMacroDefs::remove(int index)
{
    if (d && index >= 0 && index < d->macros.size())
        d->macros.remove(index);
}
