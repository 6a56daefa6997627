/*
 * Counts the command's journal entries here, where their layout is known.
 */
#include "KDSCommand.h"

#include "journal/KDSJournal_p.h"

int KDSCommand::changeCount() const
{
    return d ? static_cast<int>(d->entries.size()) : 0;
}
