#pragma once

#include "KDSCustomMacroDef.h"

namespace kdsp { struct TableSchemaData; }

/// The custom macros of a table schema, in order. Codes are compared case-sensitively.
class KDS_EXPORT KDSCustomMacroDefs
{
public:
    KDSCustomMacroDefs() = default;
    explicit KDSCustomMacroDefs(const QSharedPointer<kdsp::TableSchemaData> &data) : d(data) {}

    bool isNull() const { return !d; }
    int count() const;
    KDSCustomMacroDef item(int index) const;
    KDSCustomMacroDef find(const QString &code) const;
    int indexOf(const QString &code) const;
    /// A new empty macro at the position (clamped to 0..count()).
    KDSCustomMacroDef insert(int position);
    KDSCustomMacroDef append();
    void remove(int index);

private:
    QSharedPointer<kdsp::TableSchemaData> d;
};
