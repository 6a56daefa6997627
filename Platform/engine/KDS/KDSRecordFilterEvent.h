#pragma once

#include "kds_export.h"

class KDSRecord;

/// A caller's own test on top of a filter, for record lists and views: called for every record that
/// the filter passed, in table order.
class KDS_EXPORT KDSRecordFilterEvent
{
public:
    virtual ~KDSRecordFilterEvent();
    /// False leaves the record out.
    virtual bool accept(const KDSRecord &record) = 0;
};
