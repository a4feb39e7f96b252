// The fixed answers of the transmittal prefill (see transmittalrecords.h)
// that most documents share: the kinds of enclosure of a document that is
// not a submittal, no urgency, and a record that a transmittal leaves as it
// is.
#pragma once

#include "core/records/documentrecordfwd.h"
#include "vycommon/textvalues.h"

// A document that goes on a transmittal as a change order (IsChangeOrder)
// or else as "other"; never as drawings, plans, prints, a sample or a "Spec".
template <bool IsChangeOrder>
class qzFixedEnclosurePrefill {
 public:
  bool GetTransmittalPrefillChangeOrder() const { return IsChangeOrder; }
  bool GetTransmittalPrefillOther() const { return !IsChangeOrder; }
  bool GetTransmittalPrefillDrawings() const { return false; }
  bool GetTransmittalPrefillPlan() const { return false; }
  bool GetTransmittalPrefillPrints() const { return false; }
  bool GetTransmittalPrefillSample() const { return false; }
  bool GetTransmittalPrefillSpec() const { return false; }
  vyAlpha GetTransmittalPrefillUrgency() const { return vyAlpha(); }
};

using qzOtherEnclosurePrefill = qzFixedEnclosurePrefill<false>;
using qzChangeOrderEnclosurePrefill = qzFixedEnclosurePrefill<true>;

// The cursor of a document that a transmittal changes nothing of.
class qzUnchangedByTransmittal {
 public:
  bool ModifyMainRecordBasedOnTransmittal(vydmBufferedFileDataSource*, qzDocContactDataSource*, vydmFileManager*) {
    return true;
  }
};
