// The transmittals of the document file "QZD" (table 1), their items
// (table 2) and the key of their custom fields (table 3), with the cursor
// classes Transmittal and TransmittalItem.
//
// Transmittal prefill: every document record that a transmittal can carry
// (RFIData, RequestData, SubmittalData, MeetingMinutesData, DrawingData,
// QZChangeOrderData, QZCommitmentChangeOrderData) answers the same named
// operations, without a common base class:
//   GetTransmittalPrefillItem(files, item)  fills the item's "TDOCTPE",
//       "TIDOCID", "TITMID", "TIDATE", "TICOPY", "TIPRINT", "TIDESC" and
//       "TITUDOC" from the document; "TIID" and "TITMNUM" are the caller's;
//   GetTransmittalPrefillChangeOrder/Drawings/Plan/Prints/Sample/Spec/Other()
//       whether the document counts as that kind of enclosure;
//   GetTransmittalPrefillOtherDescription() and GetTransmittalPrefillUrgency();
// and on its cursor class ModifyMainRecordBasedOnTransmittal(source,
// contacts, files), which changes the document on account of the transmittal
// (only a submittal changes anything).
#pragma once

#include "core/records/documentrecordfwd.h"
#include "core/records/qzcolumntable.h"
#include "core/records/qzcursor.h"
#include "core/records/qzdata.h"
#include "mfc/afxstr.h"
#include "qzfilespecs.h"
#include "vycommon/attachments.h"
#include "vycommon/choice.h"
#include "vycommon/datetime.h"
#include "vycommon/textvalues.h"

#include <vector>

class TransmittalKeyData;
class TransmittalItemKeyData;

class TransmittalData : public qzData {
 public:
  TransmittalData();
  TransmittalData(const TransmittalData& other);
  explicit TransmittalData(const TransmittalKeyData& key);
  TransmittalData& operator=(const TransmittalData& other);
  ~TransmittalData() override;

  static const qzColumnTable<TransmittalData>& ColumnTable();
  // Resets the buffer for a new transmittal: no id, no number, today's
  // date, every flag off and every count 0; the job, urgency, via, To and
  // Cc stay.  Nothing is written.
  void Prefill();

  vyNum<long> TID;
  vyNum<long> TJOB;
  vyAlpha TNUM;
  vyDate TTDATE;
  vyAlpha TURGEN;
  vyText TSUB;
  vyBool TATTACH;
  vyBool TCOVER;
  vyAlpha TVIA;
  vyBool TSHOP;
  vyBool TPRINT;
  vyBool TPLANS;
  vyBool TSAMPLE;
  vyBool TSPEC;
  vyBool TLETTER;
  vyBool TCO;
  vyBool TOTHR;
  vyAlpha TOTHER;
  vyBool TFORAPP;
  vyBool TAPPAS;
  vyBool TRESUB;
  vyNum<short> TCOPIES;
  vyBool TFORUSE;
  vyBool TAPPNOT;
  vyBool TASREQ;
  vyBool TRET;
  vyBool TSUBMIT;
  vyNum<short> TCDIST;
  vyBool TREVCOM;
  vyBool TPRRET;
  vyBool TRETN;
  vyNum<short> TRETPNT;
  vyBool TFBIDS;
  vyDate TBIDDUE;
  vyBool TOTHRD;
  vyAlpha TOTHRES;
  vyAlpha TREMARK;
  vyText TTO;
  vyText TCC;
};

class TransmittalKeyData : public qzData {
 public:
  explicit TransmittalKeyData(const vyNum<long>& tid);
  explicit TransmittalKeyData(const TransmittalData& record);
  TransmittalKeyData(const TransmittalKeyData& other);
  TransmittalKeyData& operator=(const TransmittalKeyData& other);

  static const qzColumnTable<TransmittalKeyData>& ColumnTable();

  vyNum<long> TID;
};

class TransmittalCFKeyData : public qzData {
 public:
  explicit TransmittalCFKeyData(const vyNum<long>& tcid);
  explicit TransmittalCFKeyData(const TransmittalData& record);
  TransmittalCFKeyData(const TransmittalCFKeyData& other);
  TransmittalCFKeyData& operator=(const TransmittalCFKeyData& other);

  static const qzColumnTable<TransmittalCFKeyData>& ColumnTable();

  vyNum<long> TCID;
};

class Transmittal : public qzCursor<TransmittalData> {
 public:
  Transmittal(const vyioDataFile& file, short indexId);
  Transmittal(const Transmittal&) = default;
  Transmittal& operator=(const Transmittal&) = default;
  ~Transmittal() override;
};

class TransmittalItemData : public qzData {
 public:
  // The kinds of document an item carries ("TDOCTPE").
  enum DocTypeEnum : short {
    NewItem = 1,
    RFIDoc = 2,
    SubmittalDoc = 3,
    MeetingMinutesDoc = 7,
    DrawingDoc = 8,
    ChangeOrderDoc = 9,
    ChangeEventRequestDoc = 10,
    CommitmentChangeOrderDoc = 12,
  };
  // The id that marks an item carrying an attachment.
  static const vyNum<long> ATTACHMENT_ID;

  TransmittalItemData();
  TransmittalItemData(const TransmittalItemData& other);
  explicit TransmittalItemData(const TransmittalItemKeyData& key);
  TransmittalItemData& operator=(const TransmittalItemData& other);
  ~TransmittalItemData() override;

  static const qzColumnTable<TransmittalItemData>& ColumnTable();
  // Keeps the text without the white space at its ends.
  void SetSourceDocument(const CString& text);
  // "Re: <text> - "; empty when no source document is set.
  CString FormatSourceDocument() const;
  // The files sent with the item; not a column.
  std::vector<_vyioFileLink>& FileLinks() { return m_FileLinks; }
  const std::vector<_vyioFileLink>& FileLinks() const { return m_FileLinks; }

  vyNum<long> TIID;
  vyNum<long> TITMNUM;
  hqmVYEnum<DocTypeEnum> TDOCTPE;
  vyAlpha TITMID;
  vyNum<short> TICOPY;
  vyDate TIDATE;
  vyBool TIPRINT;
  vyText TIDESC;
  vyNum<long> TIDOCID;
  vyAlpha TITUDOC;

 private:
  std::vector<_vyioFileLink> m_FileLinks;
  // Not copied: a copy starts without one, an assignment keeps its own.
  CString m_SourceDocument;
};

class TransmittalItemKeyData : public qzData {
 public:
  TransmittalItemKeyData(const vyNum<long>& tiid, const vyNum<long>& titmnum);
  explicit TransmittalItemKeyData(const TransmittalItemData& record);
  TransmittalItemKeyData(const TransmittalItemKeyData& other);
  TransmittalItemKeyData& operator=(const TransmittalItemKeyData& other);

  static const qzColumnTable<TransmittalItemKeyData>& ColumnTable();

  vyNum<long> TIID;
  vyNum<long> TITMNUM;
};

class TransmittalItem : public qzCursor<TransmittalItemData> {
 public:
  TransmittalItem(const vyioDataFile& file, short indexId);
  TransmittalItem(const TransmittalItem&) = default;
  TransmittalItem& operator=(const TransmittalItem&) = default;
  ~TransmittalItem() override;
};

template <>
const vyChoiceItems* hqmVYEnumItems<TransmittalItemData::DocTypeEnum>();
