#pragma once

#include "IPRXBidProjectReader.h"
#include "TKWService_export.h"

#include <QString>

class IPRXBidDataProvider;
class IPRXUpdateProgressPlugin;

/// The bid project reader of the measurement product.
class TKW_EXPORT ITKWBidProjectReader : public virtual IPRXBidProjectReader
{
public:
    /// A product bid data provider loaded from the bid file found in the folder; null when the folder
    /// holds none. It belongs to the caller. The plug-in is not used.
    virtual IPRXBidDataProvider *loadBidDataProviderFromPath(const QString &path, IPRXUpdateProgressPlugin *plugin) = 0;
};
