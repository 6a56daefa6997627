#include "TKWJobDataProvider.h"

#include "PRXConfigIniUtils.h"
#include "PRXException.h"
#include "PRXIniFile.h"
#include "PRXNameConsts.h"

namespace {

// built once, when the library loads (the framework, which holds CConfigIniName, is loaded before it)
const QString c_sHTConfigIniName = QStringLiteral("HT") + CConfigIniName;

} // namespace

TKWJobDataProvider::TKWJobDataProvider(const QString &fileName, bool isReadOnly, int jobID)
    : PRXJobDataProvider(fileName, isReadOnly, jobID)
{
}

TKWJobDataProvider::~TKWJobDataProvider() = default;

QString TKWJobDataProvider::htConfigIniPath()
{
    const QString folder = getKDSFilesPath();
    return folder.isEmpty() ? QString() : folder + c_sHTConfigIniName;
}

PRXIniFile *TKWJobDataProvider::getHTConfigIniFile()
{
    const QString path = htConfigIniPath();
    // a job moved to another folder keeps its hash beside its new file, not the old one
    if (path != m_htConfigIniPath) {
        m_htConfigIni.reset();
        m_htConfigIniPath = path;
    }
    if (!m_htConfigIni && !path.isEmpty())
        m_htConfigIni = PRXConfigIniUtils::open(path);
    return m_htConfigIni.get();
}

void TKWJobDataProvider::setINPRXHash(const QString &hash)
{
    PRXIniFile *ini = getHTConfigIniFile();
    if (!ini)
        throw PRXException(QStringLiteral("The contract job has no file to keep its template hash beside."), -1);
    ini->writeString(getSection(), c_sINPRXHash, hash);
}

QString TKWJobDataProvider::getINPRXHash()
{
    PRXIniFile *ini = getHTConfigIniFile();
    return ini ? ini->readString(getSection(), c_sINPRXHash, QString()) : QString();
}
