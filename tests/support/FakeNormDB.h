#pragma once

#include "IPRXNormDBInfo.h"

namespace tkwtest {

/// An installed norm database of the fake context service.
class FakeNormDB : public IPRXNormDBInfo
{
public:
    FakeNormDB(int id, const QString &name) : m_id(id), m_name(name) {}
    int getNormDBID() override { return m_id; }
    QString getNormDBName() override { return m_name; }

private:
    int m_id;
    QString m_name;
};

} // namespace tkwtest
