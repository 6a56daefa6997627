#pragma once

#include "IPRXBeforeUpdatePlugin.h"
#include "TKWService_export.h"

/// The before-update plug-in of a contract job file: clears the invalid norm records of the first
/// model it is handed (the old contract job) before the upgrade decides and copies.
class TKW_EXPORT TKWHTJobBeforeUpdate : public IPRXBeforeUpdatePlugin
{
public:
    ~TKWHTJobBeforeUpdate() override;
    /// The data provider, the second model and the version are not used.
    void doBeforeUpdate(IPRXDataProvider *provider, KDSModel oldModel, KDSModel newModel, int version) override;
};
