#pragma once

#include "Demo.h"

#include <QString>
#include <QTextStream>

class IPRXProgressForm;
class ITKWServiceFacade;

/// Copies the pricing project of pricingFolder into outFolder (which must be empty or new) and converts
/// the copy there into a measurement project, with the conversion's progress on the form; then prints
/// the converted bid tree and a line per unit. The pricing project itself is only read. Throws
/// HostException or the plug-in's exceptions (a refused or failed conversion among them). shownOutFolder
/// names outFolder in what is printed (a temporary folder is gone when the user reads it); empty: its path.
void convertPricingProject(ITKWServiceFacade &facade, IPRXProgressForm *progress, QTextStream &out,
                           const QString &pricingFolder, const QString &outFolder,
                           const QString &shownOutFolder = QString());

/// `tkwhost convert PRICING-FOLDER OUT-FOLDER`: loads the plug-in as the demo does and converts.
void runConvert(const DemoOptions &options, const QString &pricingFolder, const QString &outFolder, QTextStream &out);
