#pragma once

#include "IPRXMultiCommandLog.h"

/// The command log of a project service under a file name. It keeps its state (the mark points set,
/// whether steps are recorded) and writes no file.
class PRX_EXPORT PRXMultiCommandLog : public IPRXMultiCommandLog
{
public:
    explicit PRXMultiCommandLog(const QString &fileName);
    ~PRXMultiCommandLog() override;

    void markPoint() override;
    void setNeedAddCommandLog(bool isNeed) override;
    bool getNeedAddCommandLog() override;
    QString getFileName() override;
    void clear() override;

    int markPointCount() const;

private:
    QString m_fileName;
    bool m_needAddCommandLog = false;
    int m_markPointCount = 0;
};
