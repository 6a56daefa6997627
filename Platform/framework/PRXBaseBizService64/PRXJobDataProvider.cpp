/*
 * Ties a job to its file: loads and saves its model, and keeps its template hash in an ini in the
 * same folder. Both hash methods go through configIni, which opens the ini on first use from the
 * current m_jobFile, and use the section built from the job id. The password and classification id
 * are only held here; loadModel and saveModel do not pass them on.
 */
#include "PRXJobDataProvider.h"

#include "PRXConfigIniUtils.h"
#include "PRXException.h"
#include "PRXIniFile.h"
#include "PRXKDSUtils.h"
#include "PRXNameConsts.h"
#include "PRXShareKDSUtils.h"
#include "VNOFileUtils.h"

#include <QFileInfo>

PRXJobDataProvider::PRXJobDataProvider(const QString &fileName, bool isReadOnly, int jobID)
    : m_jobFile(normalizePath(fileName))
    , m_isReadOnly(isReadOnly)
    , m_jobID(jobID)
{
}

PRXJobDataProvider::~PRXJobDataProvider() = default;

QString PRXJobDataProvider::getPassWord() { return m_password; }
void PRXJobDataProvider::setPassWord(const QString &password) { m_password = password; }
QString PRXJobDataProvider::getClassificationID() { return m_classificationID; }
void PRXJobDataProvider::setClassificationID(const QString &classificationID) { m_classificationID = classificationID; }
QString PRXJobDataProvider::getJobKDSFile() { return m_jobFile; }
int PRXJobDataProvider::getJobID() { return m_jobID; }
void PRXJobDataProvider::setJobID(int jobID) { m_jobID = jobID; }
bool PRXJobDataProvider::isReadOnly() const { return m_isReadOnly; }

QString PRXJobDataProvider::getKDSFilesPath()
{
    // The trailing delimiter lets configIni append the ini's name directly.
    return m_jobFile.isEmpty() ? QString() : includeTrailingPathDelimiter(QFileInfo(m_jobFile).absolutePath());
}

void PRXJobDataProvider::setJobKDSFile(const QString &fileName)
{
    const QString path = normalizePath(fileName);
    // The open ini belongs to the old file's folder, so a new path drops it and the next configIni
    // call opens the one beside the new file. Both paths are normalized, so they compare in the
    // same form.
    if (path != m_jobFile)
        m_configIni.reset();
    m_jobFile = path;
}

QString PRXJobDataProvider::getSection()
{
    // Built at each call: after setJobID(7) the hash is read and written under "Job7", and what
    // was stored under the earlier id stays there.
    return PRXConfigIniUtils::jobSection(m_jobID);
}

PRXIniFile *PRXJobDataProvider::configIni()
{
    // Without a job file nothing is opened and the result is null; getTemplateHash then answers
    // empty, and setTemplateHash throws.
    if (!m_configIni && !m_jobFile.isEmpty())
        m_configIni = PRXConfigIniUtils::open(getKDSFilesPath() + CConfigIniName);
    return m_configIni.get();
}

QString PRXJobDataProvider::getTemplateHash()
{
    PRXIniFile *ini = configIni();
    return ini ? ini->readString(getSection(), PRXConfigIniUtils::templateHashKey(), QString()) : QString();
}

void PRXJobDataProvider::setTemplateHash(const QString &hash)
{
    PRXIniFile *ini = configIni();
    if (!ini)
        throw PRXException(QStringLiteral("the job has no file to keep its template hash beside"), -1);
    ini->writeString(getSection(), PRXConfigIniUtils::templateHashKey(), hash);
}

KDSModel PRXJobDataProvider::loadModel()
{
    return PRXShareKDSUtils::loadKDSModel(m_jobFile, false, m_isReadOnly, false, false);
}

void PRXJobDataProvider::saveModel(KDSModel model)
{
    PRXKDSUtils::saveModelToFile(model, m_jobFile, false, nullptr);
}
