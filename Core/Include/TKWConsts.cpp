/*
 * Supplies the user-visible texts that the library shares by name.
 */
#include "TKWConsts.h"

const QString c_sProjectInfo = QStringLiteral("工程概况");
const QString c_sOpenBidFileFailed = QStringLiteral("打开文件失败,请检查文件合法性.");
const QString c_sHTJobUpdateFailed = QStringLiteral("工程文件数据升级失败!\r\n%1");
