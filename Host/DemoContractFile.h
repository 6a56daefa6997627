#pragma once

#include <QString>

struct DemoSession;

/// The contract file of the unit of the bid node, as the bid's data provider names it, with '/'
/// separators; a HostException when the bid names none.
QString demoContractFileOf(DemoSession &session, int unitID);
