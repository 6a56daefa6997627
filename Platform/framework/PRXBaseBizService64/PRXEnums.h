#pragma once

// Enumerations of the cost framework. The values are what services store and compare; only the
// values named here carry a meaning in the framework.

/// Which bid node getCurBidNode answers.
enum PRXCurType {
    ctCurBidNode = 0  ///< the node the user works on
};

/// What a job project service is being used for while an operation runs. The framework keeps the
/// mode for the operation; it does not act on it.
enum PRXJobServiceMode {
    jsmNormal = 0,
    jsmBidResourceEdit = 16,  ///< the bid's resource editing writes into the job
    jsmAddPRXJob = 22,        ///< a converted pricing job is being added to the bid
    jsmApplyContract = 55     ///< a contract job applies its edits to the job
};

/// Kinds of pause of the job-to-bid synchronisation (flags).
enum PRXPauseSyncType {
    pstNone = 0,
    pstResource = 2
};

/// How a job service came to be open.
enum PRXJobServiceType {
    jstBackground = 0,  ///< opened by an operation; closed again when the operation is done
    jstForeground = 1   ///< opened for the user; stays open
};

/// The kind of a bid project.
enum PRXBidType {
    btBid = 0
};
