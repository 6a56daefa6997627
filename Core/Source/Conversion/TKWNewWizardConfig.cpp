/*
 * Turns a job's series id and BQDBID into a template or hash text by filtering the configuration
 * records. A public getter picks one of the static condition lists, findRecord fills in the
 * markers and runs up to two queries, and valueOf reduces the record to its Value text. The
 * getters for JL_HTType 2 can then fall back to those for JL_HTType 0. No state is kept here
 * between calls apart from the constant lists, which are built on first use.
 */
#include "TKWNewWizardConfig.h"

#include "IPRXBidDataProvider.h"
#include "IPRXContextService.h"
#include "KDSExprUtils.h"
#include "PRXInstallPathUtils.h"

namespace {

// The conditions of each lookup: without BQDBID, with it, with a null one. The series id comes from
// project files: it takes the place of %1 as a quoted text literal (KDSExprUtils::quotedText), filled
// in one pass with BQDBID (%2), so that neither a quote nor a place marker inside it changes what a
// condition selects.
using Lookup = QStringList;

// States the same tests as jobHashLookup. A change to one filter belongs in the other too, or the
// hash stored by initJobHashValue and the one returned by getConfigJobHash drift apart.
const Lookup &jobHashOfInitLookup()
{
    // findRecord picks the entries by position, so their order is fixed and all three must be
    // present.
    static const Lookup lookup{
        QStringLiteral("(Pos('Hash', Name) > 0) and (JL_HTType = 0) AND (~JobClassificationID.SeriesID = %1)"),
        QStringLiteral("(Pos('Hash', Name) > 0) and (JL_HTType = 0) AND (~JobClassificationID.SeriesID = %1) and (~JobClassificationID.BQDBID=%2)"),
        QStringLiteral("(Pos('Hash', Name) > 0) and (JL_HTType = 0) AND (~JobClassificationID.SeriesID = %1) AND (~JobClassificationID.BQDBID is Null)")};
    return lookup;
}

const Lookup &jobTemplateLookup()
{
    static const Lookup lookup{
        QStringLiteral("(~JobClassificationID.SeriesID = %1) and (JL_HTType = 0)"),
        QStringLiteral("(~JobClassificationID.SeriesID = %1) and (JL_HTType = 0) and (~JobClassificationID.BQDBID=%2)"),
        QStringLiteral("(~JobClassificationID.SeriesID = %1) and (JL_HTType = 0) AND (~JobClassificationID.BQDBID is Null)")};
    return lookup;
}

const Lookup &jobHashLookup()
{
    static const Lookup lookup{
        QStringLiteral("(Pos('Hash', Name) > 0) AND (JL_HTType = 0) AND (~JobClassificationID.SeriesID = %1)"),
        QStringLiteral("(Pos('Hash', Name) > 0) AND (JL_HTType = 0) AND (~JobClassificationID.SeriesID = %1) and (~JobClassificationID.BQDBID=%2)"),
        QStringLiteral("(Pos('Hash', Name) > 0) AND (JL_HTType = 0) AND (~JobClassificationID.SeriesID = %1) AND (~JobClassificationID.BQDBID is Null)")};
    return lookup;
}

const Lookup &htJobRecordLookup()
{
    static const Lookup lookup{
        QStringLiteral("(~JobClassificationID.SeriesID = %1) and (JL_HTType = 1)"),
        QStringLiteral("(~JobClassificationID.SeriesID = %1) and (JL_HTType = 1) and (~JobClassificationID.BQDBID=%2)"),
        QStringLiteral("(~JobClassificationID.SeriesID = %1) and (JL_HTType = 1) AND (~JobClassificationID.BQDBID is Null)")};
    return lookup;
}

const Lookup &htJobHashLookup()
{
    static const Lookup lookup{
        QStringLiteral("(Pos('Hash', Name) > 0) and (JL_HTType = 1) AND (~JobClassificationID.SeriesID = %1)"),
        QStringLiteral("(Pos('Hash', Name) > 0) and (JL_HTType = 1) AND (~JobClassificationID.SeriesID = %1) and (~JobClassificationID.BQDBID=%2)"),
        QStringLiteral("(Pos('Hash', Name) > 0) and (JL_HTType = 1) AND (~JobClassificationID.SeriesID = %1) AND (~JobClassificationID.BQDBID is Null)")};
    return lookup;
}

const Lookup &htwJobTemplateLookup()
{
    static const Lookup lookup{
        QStringLiteral("(~JobClassificationID.SeriesID = %1) and (JL_HTType = 2)"),
        QStringLiteral("(~JobClassificationID.SeriesID = %1) and (JL_HTType = 2) and (~JobClassificationID.BQDBID=%2)"),
        QStringLiteral("(~JobClassificationID.SeriesID = %1) and (JL_HTType = 2) AND (~JobClassificationID.BQDBID is Null)")};
    return lookup;
}

const Lookup &htwJobHashLookup()
{
    static const Lookup lookup{
        QStringLiteral("(Pos('Hash', Name) > 0) AND (JL_HTType = 2) AND (~JobClassificationID.SeriesID = %1)"),
        QStringLiteral("(Pos('Hash', Name) > 0) AND (JL_HTType = 2) AND (~JobClassificationID.SeriesID = %1) and (~JobClassificationID.BQDBID=%2)"),
        QStringLiteral("(Pos('Hash', Name) > 0) AND (JL_HTType = 2) AND (~JobClassificationID.SeriesID = %1) AND (~JobClassificationID.BQDBID is Null)")};
    return lookup;
}

// A null record and a record with an empty Value give the same empty text, so a caller that must
// tell them apart has to test the record first.
QString valueOf(const KDSRecord &record)
{
    return record.isNull() ? QString() : record.asString(QStringLiteral("Value"));
}

} // namespace

// Without BQDBID in the records the argument is ignored. With it, a call for 7 first asks for
// BQDBID=7, then for a null BQDBID; a record that carries 8 is never returned, even if it is the
// sole one of the series.
KDSRecord TKWNewWizardConfig::findRecord(const QStringList &conditions, const QString &seriesID, int BQDBID) const
{
    const QString series = KDSExprUtils::quotedText(seriesID);
    if (!isExistBQDBID())
        return getJobConfigFileRecord(conditions.at(0).arg(series));
    // Both values go into one arg call: chained calls would let a %2 inside the series text be
    // replaced by the number.
    const KDSRecord exact = getJobConfigFileRecord(conditions.at(1).arg(series, QString::number(BQDBID)));
    if (!exact.isNull())
        return exact;
    return getJobConfigFileRecord(conditions.at(2).arg(series));
}

void TKWNewWizardConfig::initJobHashValue(IPRXBidDataProvider *provider, int jobIndex, const int &BQDBID)
{
    if (!provider)
        return;
    const QString seriesID = provider->getNodeClassificationID(jobIndex);
    // The store also happens when nothing was found, so a hash set earlier for this job is
    // overwritten with an empty text.
    provider->setNodeTemplateHash(jobIndex, valueOf(findRecord(jobHashOfInitLookup(), seriesID, BQDBID)));
}

QString TKWNewWizardConfig::getConfigJobBySeries(const QString &seriesID, const int &BQDBID)
{
    return valueOf(findRecord(jobTemplateLookup(), seriesID, BQDBID));
}

QString TKWNewWizardConfig::getConfigJob(IPRXBidDataProvider *provider, int jobIndex, const int &BQDBID)
{
    // The class qualifier is needed: without it the method would call itself without end.
    return PRXBaseNewWizardConfig::getConfigJob(provider, jobIndex, BQDBID);
}

QString TKWNewWizardConfig::getConfigJobHash(const QString &seriesID, const int &BQDBID)
{
    return valueOf(findRecord(jobHashLookup(), seriesID, BQDBID));
}

// The context must not be null, since it is used unchecked.
QString TKWNewWizardConfig::getRegionPath(IPRXContextService *context)
{
    return PRXInstallPathUtils::getYFMRegionPath(context->getRegionName(), context->getRegionSecondText());
}

// Returns the whole record, so a caller can tell a missing one from one with an empty Value, which
// getConfigHTJob cannot show.
KDSRecord TKWNewWizardConfig::findHTJobConfigRecord(const QString &seriesID, const int &BQDBID)
{
    return findRecord(htJobRecordLookup(), seriesID, BQDBID);
}

QString TKWNewWizardConfig::getConfigHTJob(const QString &seriesID, const int &BQDBID)
{
    return valueOf(findHTJobConfigRecord(seriesID, BQDBID));
}

QString TKWNewWizardConfig::getConfigHTWJob(const QString &seriesID, const int &BQDBID)
{
    const KDSRecord record = findRecord(htwJobTemplateLookup(), seriesID, BQDBID);
    // The fallback depends on the record, not its text: a JL_HTType 2 record with an empty Value
    // yields an empty template and stops the search. The null-BQDBID record of type 2 also wins
    // over an exact type 0 record.
    return record.isNull() ? getConfigJobBySeries(seriesID, BQDBID) : valueOf(record);
}

QString TKWNewWizardConfig::getConfigHTWJobHash(const QString &seriesID, const int &BQDBID)
{
    const KDSRecord record = findRecord(htwJobHashLookup(), seriesID, BQDBID);
    if (!record.isNull())
        return valueOf(record);
    // Unlike the template getter, this one borrows the type 0 hash just when the records carry
    // BQDBID, so template and hash can come from different types.
    return isExistBQDBID() ? getConfigJobHash(seriesID, BQDBID) : QString();
}

// Has no fallback to another JL_HTType, in contrast to getConfigHTWJobHash.
QString TKWNewWizardConfig::getConfigHTJobHash(const QString &seriesID, const int &BQDBID)
{
    return valueOf(findRecord(htJobHashLookup(), seriesID, BQDBID));
}
