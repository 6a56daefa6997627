#pragma once

#include "IPRXJobFileInfo.h"

/// A file of a bid project that belongs to a bid node.
class PRX_EXPORT PRXJobFileInfo : public IPRXJobFileInfo
{
public:
    PRXJobFileInfo() = default;
    PRXJobFileInfo(int jobID, const QString &fileName);

    int getJobID() const override;
    void setJobID(int jobID) override;
    QString getPRXFile() const override;
    void setPRXFile(const QString &fileName) override;
    QString getSourceFile() const override;
    void setSourceFile(const QString &fileName) override;

private:
    int m_jobID = -1;
    QString m_file;
    QString m_sourceFile;
};
