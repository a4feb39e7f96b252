// The record base of the module: every record buffer and key buffer of the
// document file "QZD" and the master file "QZM" is a qzData.
#pragma once

#include "ccledger/recdata.h"

// The codes of the files that the records belong to: functions, not
// namespace-scope constants, as records may be made while the library loads.
inline QString qzDocumentFileCode() { return QStringLiteral("QZD"); }
inline QString qzMasterFileCode() { return QStringLiteral("QZM"); }

class qzData : public ccRecData {
 public:
  // A copy of any record of the module (it owns copies of the values).
  qzData(const ccRecData& record) : ccRecData(record) {}  // NOLINT: a record converts to its base
  ~qzData() override = default;

 protected:
  // File code ("QZD" or "QZM"), table id and id columns ("JCLJID;JCLID").
  qzData(const QString& fileCode, short tableId, const QString& idColumns) : ccRecData(fileCode, tableId, idColumns) {}
  qzData(const QString& fileCode, short tableId) : ccRecData(fileCode, tableId) {}
  qzData(const qzData&) = default;
  qzData& operator=(const qzData&) = default;
};
