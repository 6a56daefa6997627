#pragma once

#include "KDSCustomMacroDef.h"

#include <QExplicitlySharedDataPointer>

namespace kdsp {
struct TableSchemaData;
// a schema carries its own count of references, so that a record holds it in one pointer
using SchemaPtr = QExplicitlySharedDataPointer<TableSchemaData>;
}

/// The custom macros of a table schema, in order. Codes are compared case-sensitively.
class KDS_EXPORT KDSCustomMacroDefs
{
public:
    // out of line: the count they move lives in the private schema
    KDSCustomMacroDefs() noexcept;
    explicit KDSCustomMacroDefs(const kdsp::SchemaPtr &data);
    KDSCustomMacroDefs(const KDSCustomMacroDefs &other);
    KDSCustomMacroDefs(KDSCustomMacroDefs &&other) noexcept;
    KDSCustomMacroDefs &operator=(const KDSCustomMacroDefs &other);
    KDSCustomMacroDefs &operator=(KDSCustomMacroDefs &&other) noexcept;
    ~KDSCustomMacroDefs();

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
    kdsp::SchemaPtr d;
};
