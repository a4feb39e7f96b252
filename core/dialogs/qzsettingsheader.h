// The module's company-wide settings: header 1 of the master file "QZM",
// shared by every user of the data folder.
#pragma once

#include "vycommon/datetime.h"
#include "vycommon/header.h"
#include "vycommon/textvalues.h"
#include "vycommon/values.h"

// The settings as values: the default forms of the documents (report file
// names with ".rpt"), the general flags, the default categories of the cost
// types, the items field reports track, and the stamps of the last save.
struct qzSettingsValues {
  vyText transmittalForm;            // "STFORM"
  vyText rfiForm;                    // "SRFORM"
  vyText submittalForm;              // "SSFORM"
  vyText meetingMinutesForm;         // "SMFORM"
  vyText drawingHistoryForm;         // "SDFORM"
  vyText fieldReportForm;            // "SFRFORM"
  vyText changeEventForm;            // "SCEFORM"
  vyText changeOrderForm;            // "SCOFORM"
  vyText purchaseOrderCOForm;        // "SPCFORM"
  vyText subcontractCOForm;          // "SSCFORM"
  vyBool showContractAmounts;        // "SSHOWCN"
  vyBool usePreferredJob;            // "SPREJOB"
  vyBool includeAttachmentsSending;  // "SINCASD"
  vyBool includeAttachmentsOnTransmittals;  // "SINCATR"
  vyBool autoAssignContractItem;     // "SACITEM"
  vyAlpha laborCategory;             // "SLCAT"
  vyAlpha materialCategory;          // "SMCAT"
  vyAlpha equipmentCategory;         // "SECAT"
  vyAlpha subcontractCategory;       // "SSCAT"
  vyAlpha otherCategory;             // "SOTCAT"
  vyAlpha overheadCategory;          // "SOVCAT"
  vyBool trackWeather;               // "SFRIWSC"
  vyBool trackLabor;                 // "SFRILBR"
  vyBool trackSubcontractors;        // "SFRISUB"
  vyBool trackEquipment;             // "SFRIEQP"
  vyBool trackMaterials;             // "SFRIMAT"
  vyBool trackWorkActivities;        // "SFRIWAP"
  vyBool trackExtras;                // "SFRIXWC"
  vyBool trackEvents;                // "SFRIEVT"
  vyBool trackVisitors;              // "SFRIVST"
  vyBool trackJournal;               // "SFRIJRN"
  vyBool trackPayrollTime;           // "SFRIPR"
  vyBool archive;                    // "SARCHIV"
  vyAlpha operatorStamp;             // "SOPSTMP"
  vyDate dateStamp;                  // "SDTSTMP"
  vyTime timeStamp;                  // "STMSTMP"
};

// The settings header of an open master file, bound to a values structure:
// Get reads the header into it, Update writes it back.
class qzSettingsHeader : public vyioHeader {
 public:
  qzSettingsHeader(const vyioDataFile& file, qzSettingsValues& values);
  // Stamps values about to be written with the user, date and time, so that
  // a dialog that read the settings before can tell another save.
  static void Stamp(qzSettingsValues& values);
};
