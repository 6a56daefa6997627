#pragma once

#include "TKWCopyPRXToVELD.h"

/// Converts the bid's bill-editor file, then brings the bid's nodes into the editor's summary.
class TKW_EXPORT TKWCopyBidEditorPRXToVELD : public TKWCopyPRXToVELD
{
public:
    using TKWCopyPRXToVELD::TKWCopyPRXToVELD;

    /// Worker thread. The conversion of the file, then the bid nodes into the summary; the read of the
    /// shared bid model holds the process-wide mutex.
    void execute() override;
};
