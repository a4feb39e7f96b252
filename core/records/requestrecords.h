// Requests for information (table 4 of the document file "QZD", with the key
// of their custom fields, table 5) and RequestData, the narrow view of the
// change-event table 18 that carries a change event as a document a
// transmittal can send.  RequestData binds five columns of the table; the
// full change event is QZChangeEventData (changerecords.h).
#pragma once

#include "core/records/documentrecordfwd.h"
#include "core/records/qzcolumntable.h"
#include "core/records/qzcursor.h"
#include "core/records/qzdata.h"
#include "core/records/transmittalprefill.h"
#include "mfc/afxstr.h"
#include "qzfilespecs.h"
#include "vycommon/datetime.h"
#include "vycommon/textvalues.h"

class RFIKeyData;
class RequestKeyData;

class RFIData : public qzData, public qzOtherEnclosurePrefill {
 public:
  RFIData();
  RFIData(const RFIData& other);
  explicit RFIData(const RFIKeyData& key);
  RFIData& operator=(const RFIData& other);
  ~RFIData() override;

  static const qzColumnTable<RFIData>& ColumnTable();
  void SetIndex(vyNum<long> id) { RID = id; }

  // What a transmittal takes from an RFI (see transmittalrecords.h).
  void GetTransmittalPrefillItem(vydmFileManager* files, TransmittalItemData* item) const;
  CString GetTransmittalPrefillOtherDescription() const;

  vyNum<long> RID;
  vyNum<long> RJOB;
  vyAlpha RNUM;
  vyDate RDATE;
  vyBool RCLOSE;
  vyText RSUB;
  vyAlpha RURGEN;
  vyAlpha RDRAW;
  vyAlpha RSS;
  vyText RQUEST;
  vyDate RREQDT;
  vyAlpha RRECNUM;
  vyBool RSCHIMP;
  vyAlpha RTIME;
  vyBool RCOST;
  vyAlpha RAMT;
  vyText RANS;
  vyAlpha RSTAT;
  vyDate RANSDT;
  vyDate RRETDT;
  vyDate RFWDDT;
  vyAlpha RCC;
  vyAlpha RFRWD;
  vyAlpha RSRTNUM;
};

class RFIKeyData : public qzData {
 public:
  explicit RFIKeyData(const vyNum<long>& rid);
  explicit RFIKeyData(const RFIData& record);
  RFIKeyData(const RFIKeyData& other);
  RFIKeyData& operator=(const RFIKeyData& other);

  static const qzColumnTable<RFIKeyData>& ColumnTable();

  vyNum<long> RID;
};

class RFICFKeyData : public qzData {
 public:
  explicit RFICFKeyData(const vyNum<long>& rcid);
  explicit RFICFKeyData(const RFIData& record);
  RFICFKeyData(const RFICFKeyData& other);
  RFICFKeyData& operator=(const RFICFKeyData& other);

  static const qzColumnTable<RFICFKeyData>& ColumnTable();

  vyNum<long> RCID;
};

class RFI : public qzCursor<RFIData>, public qzUnchangedByTransmittal {
 public:
  RFI(const vyioDataFile& file, short indexId);
  RFI(const RFI&) = default;
  RFI& operator=(const RFI&) = default;
  ~RFI() override;
  static constexpr short GetTableID() { return QZD_RFI; }
};

class RequestData : public qzData, public qzOtherEnclosurePrefill {
 public:
  RequestData();
  RequestData(const RequestData& other);
  explicit RequestData(const RequestKeyData& key);
  RequestData& operator=(const RequestData& other);
  ~RequestData() override;

  static const qzColumnTable<RequestData>& ColumnTable();
  void SetIndex(vyNum<long> id) { CEID = id; }

  // What a transmittal takes from a change event (see transmittalrecords.h).
  void GetTransmittalPrefillItem(vydmFileManager* files, TransmittalItemData* item) const;
  CString GetTransmittalPrefillOtherDescription() const;

  vyNum<long> CEID;
  vyNum<long> CEJOBID;
  vyAlpha CENUM;
  vyText CEDESC;
  vyDate CEDATE;
};

class RequestKeyData : public qzData {
 public:
  explicit RequestKeyData(const vyNum<long>& ceid);
  RequestKeyData(const RequestKeyData& other);
  RequestKeyData& operator=(const RequestKeyData& other);

  static const qzColumnTable<RequestKeyData>& ColumnTable();

  vyNum<long> CEID;
};

class Request : public qzCursor<RequestData>, public qzUnchangedByTransmittal {
 public:
  Request(const vyioDataFile& file, short indexId);
  Request(const Request&) = default;
  Request& operator=(const Request&) = default;
  ~Request() override;
  static constexpr short GetTableID() { return QZD_CHANGE_EVENT; }
};
