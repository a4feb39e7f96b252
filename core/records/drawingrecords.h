// The drawings of the document file "QZD" (table 17): one row per drawing
// of a job, with its key buffer and the cursor class Drawing.  A drawing
// goes on a transmittal as "other" (see transmittalrecords.h).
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

class DrawingKeyData;

class DrawingData : public qzData, public qzOtherEnclosurePrefill {
 public:
  DrawingData();
  DrawingData(const DrawingData& other);
  explicit DrawingData(const DrawingKeyData& key);
  DrawingData& operator=(const DrawingData& other);
  ~DrawingData() override;

  static const qzColumnTable<DrawingData>& ColumnTable();
  void SetIndex(vyNum<long> id) { DRID = id; }

  // What a transmittal takes from a drawing (see transmittalrecords.h): it
  // goes as "other", not as a drawing.
  void GetTransmittalPrefillItem(vydmFileManager* files, TransmittalItemData* item) const;
  CString GetTransmittalPrefillOtherDescription() const;
  vyBool GetTransmittalPrefillSendingOther() const { return vyBool(true); }
  vyAlpha GetTransmittalPrefillSendingOtherDescription() const;
  // Number, revision and sketch, each pair separated by one blank.
  QString ItemId() const;

  vyNum<long> DRID;
  vyNum<long> DRJOB;
  vyAlpha DRDISC;
  vyAlpha DRNUM;
  vyAlpha DRSORTN;
  vyAlpha DRREV;
  vyAlpha DRSORTR;
  vyAlpha DRSKTCH;
  vyAlpha DRSORTS;
  vyDate DRDATE;
  vyText DRTITLE;
  vyBool DRCUR;
  vyText DRCMNTS;
  vyBool DRCOST;
  vyAlpha DRAMT;
  vyBool DRSCHED;
  vyAlpha DRTIME;
  vyAlpha DRSRC;
  vyAlpha DRSRCN;
  vyDate DRSRCDT;
  vyDate DRRECDT;
  vyNum<short> DRPCT;
  vyAlpha DRSTAT;
  vyDate DRSTDT;
  vyBool DRAPRVD;
  vyDate DRAPDT;
  vyAlpha DRSIZE;
  vyAlpha DRSCALE;
  vyAlpha DRAREA;
  vyAlpha DRMISC1;
  vyAlpha DRMISC2;
};

class DrawingKeyData : public qzData {
 public:
  explicit DrawingKeyData(const vyNum<long>& drid);
  explicit DrawingKeyData(const DrawingData& record);
  DrawingKeyData(const DrawingKeyData& other);
  DrawingKeyData& operator=(const DrawingKeyData& other);

  static const qzColumnTable<DrawingKeyData>& ColumnTable();

  vyNum<long> DRID;
};

class Drawing : public qzCursor<DrawingData>, public qzUnchangedByTransmittal {
 public:
  Drawing(const vyioDataFile& file, short indexId);
  Drawing(const Drawing&) = default;
  Drawing& operator=(const Drawing&) = default;
  ~Drawing() override;
  static constexpr short GetTableID() { return QZD_DRAWING; }
};
