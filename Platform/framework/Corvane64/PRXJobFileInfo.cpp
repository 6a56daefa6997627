/*
 * Holds a job number and two file names as given; the two-argument constructor leaves the source
 * file name empty until setSourceFile is called.
 */
#include "PRXJobFileInfo.h"

PRXJobFileInfo::PRXJobFileInfo(int jobID, const QString &fileName)
    : m_jobID(jobID)
    , m_file(fileName)
{
}

int PRXJobFileInfo::getJobID() const { return m_jobID; }
void PRXJobFileInfo::setJobID(int jobID) { m_jobID = jobID; }
QString PRXJobFileInfo::getPRXFile() const { return m_file; }
void PRXJobFileInfo::setPRXFile(const QString &fileName) { m_file = fileName; }
QString PRXJobFileInfo::getSourceFile() const { return m_sourceFile; }
void PRXJobFileInfo::setSourceFile(const QString &fileName) { m_sourceFile = fileName; }
