// The change-management records of the document file "QZD": change events
// (table 18), their details (table 19), change orders (table 22) and
// commitment change orders (table 24), each a narrow view binding only the
// columns below (the change-management data sources reach the rest through
// the dictionary), with its key buffer and cursor class.
#pragma once

#include "core/records/documentrecordfwd.h"
#include "core/records/qzcolumntable.h"
#include "core/records/qzcursor.h"
#include "core/records/qzdata.h"
#include "core/records/transmittalprefill.h"
#include "mfc/afxstr.h"
#include "qzfilespecs.h"
#include "vycommon/choice.h"
#include "vycommon/datetime.h"
#include "vycommon/textvalues.h"

class QZChangeEventKeyData;
class QZChangeEventDetailKeyData;
class QZChangeOrderKeyData;
class QZCommitmentChangeOrderKeyData;

class QZChangeEventData : public qzData {
 public:
  // The pricing methods of the change-management type library.
  enum EnumCEPricingMethodType : short {
    CE_PRICINGMETHODTYPE_UNKNOWN = 0,
    CE_PRICINGMETHODTYPE_LUMPSUM = 1,
    CE_PRICINGMETHODTYPE_TIMEANDMATERIAL = 2,
  };

  QZChangeEventData();
  QZChangeEventData(const QZChangeEventData& other);
  explicit QZChangeEventData(const QZChangeEventKeyData& key);
  QZChangeEventData& operator=(const QZChangeEventData& other);
  ~QZChangeEventData() override;

  static const qzColumnTable<QZChangeEventData>& ColumnTable();
  // Sets "CEID"; nothing else changes.
  void SetIndex(vyNum<long> id) { CEID = id; }

  vyNum<long> CEID;
  vyNum<long> CECOID;
  vyAlpha CENUM;
  vyAlpha CESORTN;
  hqmVYEnum<EnumCEPricingMethodType> CEPRMET;
};

class QZChangeEventKeyData : public qzData {
 public:
  explicit QZChangeEventKeyData(const vyNum<long>& ceid);
  QZChangeEventKeyData(const QZChangeEventKeyData& other);
  QZChangeEventKeyData& operator=(const QZChangeEventKeyData& other);

  static const qzColumnTable<QZChangeEventKeyData>& ColumnTable();

  vyNum<long> CEID;
};

class QZChangeEvent : public qzCursor<QZChangeEventData> {
 public:
  QZChangeEvent(const vyioDataFile& file, short indexId);
  QZChangeEvent(const QZChangeEvent&) = default;
  QZChangeEvent& operator=(const QZChangeEvent&) = default;
  ~QZChangeEvent() override;
  static constexpr short GetTableID() { return QZD_CHANGE_EVENT; }
};

class QZChangeEventDetailData : public qzData {
 public:
  QZChangeEventDetailData();
  QZChangeEventDetailData(const QZChangeEventDetailData& other);
  explicit QZChangeEventDetailData(const QZChangeEventDetailKeyData& key);
  QZChangeEventDetailData& operator=(const QZChangeEventDetailData& other);
  ~QZChangeEventDetailData() override;

  static const qzColumnTable<QZChangeEventDetailData>& ColumnTable();
  // Sets "CDID"; nothing else changes.
  void SetIndex(vyNum<long> id) { CDID = id; }

  vyNum<long> CDID;
  vyNum<long> CDCEID;
  vyDouble CDSEQ;
  vyNum<long> CDJOBID;
  vyAlpha CDJOB;
  vyText CDDESC;
  vyAlpha CDCMNUM;
  vyAlpha CDEXTRA;
  vyAlpha CDCTCD;
  vyAlpha CDCAT;
  vyAlpha CDMCAT;
  vyCurrency CDMCAMT;
  vyCurrency CDMPAMT;
  vyAlpha CDSCAT;
  vyCurrency CDSCAMT;
  vyCurrency CDSPAMT;
  vyAlpha CDVEND;
  vyCurrency CDAMT;
  vyCurrency CDCSTAM;
  vyCurrency CDQAMT;
  vyNum<long> CDCCOID;
  vyNum<long> CDCCODI;
};

class QZChangeEventDetailKeyData : public qzData {
 public:
  explicit QZChangeEventDetailKeyData(const vyNum<long>& cdid);
  QZChangeEventDetailKeyData(const QZChangeEventDetailKeyData& other);
  QZChangeEventDetailKeyData& operator=(const QZChangeEventDetailKeyData& other);

  static const qzColumnTable<QZChangeEventDetailKeyData>& ColumnTable();

  vyNum<long> CDID;
};

class QZChangeEventDetail : public qzCursor<QZChangeEventDetailData> {
 public:
  QZChangeEventDetail(const vyioDataFile& file, short indexId);
  QZChangeEventDetail(const QZChangeEventDetail&) = default;
  QZChangeEventDetail& operator=(const QZChangeEventDetail&) = default;
  ~QZChangeEventDetail() override;
  static constexpr short GetTableID() { return QZD_CHANGE_EVENT_DETAIL; }
};

class QZChangeOrderData : public qzData, public qzChangeOrderEnclosurePrefill {
 public:
  QZChangeOrderData();
  QZChangeOrderData(const QZChangeOrderData& other);
  explicit QZChangeOrderData(const QZChangeOrderKeyData& key);
  QZChangeOrderData& operator=(const QZChangeOrderData& other);
  ~QZChangeOrderData() override;

  static const qzColumnTable<QZChangeOrderData>& ColumnTable();
  // Sets "COID"; nothing else changes.
  void SetIndex(vyNum<long> id) { COID = id; }

  // What a transmittal takes from a change order (see transmittalrecords.h).
  void GetTransmittalPrefillItem(vydmFileManager* files, TransmittalItemData* item) const;
  CString GetTransmittalPrefillOtherDescription() const { return CString(); }

  vyNum<long> COID;
  vyNum<long> COJOBID;
  vyAlpha CONUM;
  vyAlpha COSORTN;
  vyText CODESC;
  vyDate CODATE;
};

class QZChangeOrderKeyData : public qzData {
 public:
  explicit QZChangeOrderKeyData(const vyNum<long>& coid);
  QZChangeOrderKeyData(const QZChangeOrderKeyData& other);
  QZChangeOrderKeyData& operator=(const QZChangeOrderKeyData& other);

  static const qzColumnTable<QZChangeOrderKeyData>& ColumnTable();

  vyNum<long> COID;
};

class QZChangeOrder : public qzCursor<QZChangeOrderData>, public qzUnchangedByTransmittal {
 public:
  QZChangeOrder(const vyioDataFile& file, short indexId);
  QZChangeOrder(const QZChangeOrder&) = default;
  QZChangeOrder& operator=(const QZChangeOrder&) = default;
  ~QZChangeOrder() override;
  static constexpr short GetTableID() { return QZD_CHANGE_ORDER; }
};

class QZCommitmentChangeOrderData : public qzData, public qzOtherEnclosurePrefill {
 public:
  QZCommitmentChangeOrderData();
  QZCommitmentChangeOrderData(const QZCommitmentChangeOrderData& other);
  explicit QZCommitmentChangeOrderData(const QZCommitmentChangeOrderKeyData& key);
  QZCommitmentChangeOrderData& operator=(const QZCommitmentChangeOrderData& other);
  ~QZCommitmentChangeOrderData() override;

  static const qzColumnTable<QZCommitmentChangeOrderData>& ColumnTable();
  // Sets "CCID"; nothing else changes.
  void SetIndex(vyNum<long> id) { CCID = id; }

  // What a transmittal takes from a commitment change order (see
  // transmittalrecords.h).
  void GetTransmittalPrefillItem(vydmFileManager* files, TransmittalItemData* item) const;
  // The commitment-type text that the cursor's FetchEQ() worked out.
  vyAlpha GetTransmittalPrefillOtherDescription() const { return m_CommitmentType; }

  vyNum<long> CCID;
  vyNum<long> CCJOB;
  vyAlpha CCNUM;
  vyText CCDESC;
  vyDate CCDATE;
  vyAlpha CCCVEND;
  vyAlpha CCC;

  // Not a column: "Subcontract <term>" or "Purchase Order <term>", null
  // until the cursor's FetchEQ() fills it.  Copies start with it null; an
  // assignment keeps the target's.
  vyAlpha m_CommitmentType;
};

class QZCommitmentChangeOrderKeyData : public qzData {
 public:
  explicit QZCommitmentChangeOrderKeyData(const vyNum<long>& ccid);
  QZCommitmentChangeOrderKeyData(const QZCommitmentChangeOrderKeyData& other);
  QZCommitmentChangeOrderKeyData& operator=(const QZCommitmentChangeOrderKeyData& other);

  static const qzColumnTable<QZCommitmentChangeOrderKeyData>& ColumnTable();

  vyNum<long> CCID;
};

class QZCommitmentChangeOrder : public qzCursor<QZCommitmentChangeOrderData>, public qzUnchangedByTransmittal {
 public:
  QZCommitmentChangeOrder(const vyioDataFile& file, short indexId);
  QZCommitmentChangeOrder(const QZCommitmentChangeOrder&) = default;
  QZCommitmentChangeOrder& operator=(const QZCommitmentChangeOrder&) = default;
  ~QZCommitmentChangeOrder() override;
  static constexpr short GetTableID() { return QZD_COMMITMENT_CHANGE_ORDER; }
  using qzCursor<QZCommitmentChangeOrderData>::FetchEQ;
  // Fetch-equal without lock; on success the commitment-type text is worked
  // out from "CCC" (asked of the job-cost application).  A failed fetch
  // answers its status and leaves the text null: the buffer then holds no
  // stored commitment whose type could be told.
  vyioStatus::Status FetchEQ();

 private:
  // True when the job-cost application reports the commitment as a
  // subcontract; false when it cannot be asked or does not know it.
  bool _IsSubCommitmentType(const QString& commitmentId) const;
};

template <>
const vyChoiceItems* hqmVYEnumItems<QZChangeEventData::EnumCEPricingMethodType>();
