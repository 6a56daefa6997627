#pragma once

#include "IPRXBidService.h"
#include "ITKWServiceFacade.h"
#include "VNOList.h"

#include <QList>
#include <QString>
#include <QTextStream>

#include <memory>

class IPRXBidProjectService;
class IPRXContextService;
class IPRXProgressForm;
class IVNOServicePluginFacade;

/// What the steps of the demo share: what the host gives them, and what earlier steps made for later
/// ones. A step reads what it needs and adds what it makes.
struct DemoSession
{
    // given by the host
    IPRXContextService *context = nullptr;
    VNOList<IVNOServicePluginFacade *> *plugins = nullptr;
    IPRXProgressForm *progress = nullptr;
    QTextStream *out = nullptr;
    /// The sample project that the demo works on a copy of.
    QString sampleFolder;
    /// The fresh folder the copy goes to.
    QString workFolder;
    /// The work folder is the host's own and goes at the end.
    bool isWorkFolderTemporary = false;

    /// The path to show the user for a path of the work folder: a temporary folder is gone when the
    /// user reads the message, so its files are named by the sample files they are copies of.
    QString shownPath(const QString &path) const
    {
        if (!isWorkFolderTemporary || !path.startsWith(workFolder + QLatin1Char('/')))
            return path;
        return sampleFolder + path.mid(workFolder.size());
    }

    /// The plug-in's facade; it goes last, after everything made from it.
    std::unique_ptr<ITKWServiceFacade> facade;

    // made by the steps
    /// The copy's bid file.
    QString bidFile;
    /// The bid service the bid is opened in, and its bid project service.
    std::unique_ptr<IPRXBidService> bidService;
    IPRXBidProjectService *bidProjectService = nullptr;
    /// The bid node ids of the unit projects, in the order of the bid tree.
    QList<int> unitIDs;
};
