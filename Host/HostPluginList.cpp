/*
 * Fills the list with the address of the object's own module.
 */
#include "HostPluginList.h"

HostPluginList::HostPluginList()
{
    m_list.append(&m_module);
}
