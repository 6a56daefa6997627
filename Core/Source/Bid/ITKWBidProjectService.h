#pragma once

#include "IPRXBidProjectService.h"
#include "KDSModel.h"
#include "KDSRecord.h"
#include "TKWService_export.h"

#include <QString>

class IPRXJobService;
class IPRXQueryPasswordPlugin;
class ITKWBidProjectServicePlugin;
class ITKWBidService;
class ITKWHTJobService;

/// The working object of an opened measurement bid.
class TKW_EXPORT ITKWBidProjectService : public virtual IPRXBidProjectService
{
public:
    /// The contract job of the bid node: the node's contract file, read anew with the contract job
    /// reader and opened as a contract job named after the node and linked to this bid. The caller owns
    /// it. Throws PRXException (-1) when the bid names no contract file for the node or the file cannot
    /// be read; nothing is left behind then.
    virtual ITKWHTJobService *getHTJobService(KDSRecord bidNode) = 0;
    /// A new bid service on a copy of the bid in a new temporary folder, which is written into folder
    /// (with a trailing delimiter); the bid's own files are only read. The caller owns the service and
    /// the folder. A copy that does not open throws VNOException (-1).
    virtual ITKWBidService *cloneBidService(QString &folder) = 0;
    /// The service's plug-in as the product's plug-in; null before the service has its plug-in.
    virtual ITKWBidProjectServicePlugin *getTKWServicePlugin() = 0;
    /// A new building node (node type 1) under the parent, behind the parent's subtree, with its report
    /// attributes, the quantity when the bid node table has the field, and its default building
    /// information naming it.
    virtual KDSRecord addBuildingNode(QString &name, KDSRecord parent, int quantity) = 0;
    /// Converts the pricing job file into a job outside the contract and adds it as a unit under the
    /// parent; its pricing model becomes the unit's contract file. A null record when the file does
    /// not exist or a region plug-in refuses the job. The pricing file is only read; a failure leaves
    /// the bid and its files as they were.
    virtual KDSRecord addBuildingJobFromPRX(QString &file, int parentID, bool flag, int argument,
                                            IPRXQueryPasswordPlugin *queryPassword) = 0;
    /// The pricing job file converted into a job outside the contract, opened but not in the bid;
    /// model receives the pricing job model. The caller owns the answer; null when the file does not
    /// exist.
    virtual IPRXJobService *createAloneJobServiceFromPRX(QString &file, KDSModel &model, bool flag,
                                                         IPRXQueryPasswordPlugin *queryPassword, bool isRead) = 0;
    /// Whether the rates of the bid go into its jobs with tax (the bid's JL_Option); false when the bid
    /// offers no load-rate options.
    virtual bool isLoadTaxRate() = 0;
    /// Whether the rates of the bid go into its jobs; true when the bid offers no load-rate options.
    virtual bool isLoadRate() = 0;
    /// Whether the tax ratios of the bid go into its jobs; false when the bid offers no load-rate options.
    virtual bool isLoadTaxRatio() = 0;
    virtual void setisLoadTaxRate(bool value) = 0;
    virtual void setisLoadRate(bool value) = 0;
    virtual void setisLoadTaxRatio(bool value) = 0;
    virtual void setFlag(bool flag) = 0;
    virtual bool getFlag() = 0;
};
