// The module's data files: the document file "QZD" ("document.qzd"), the
// master file "QZM" ("master.qzm") and the custom-log file "QZL"
// ("log.qzl"), each in the data folder.  Defined in the general library.
#pragma once

#include "vycommon/datafile.h"

extern const vyioFileSpec QZD;
extern const vyioFileSpec QZM;
extern const vyioFileSpec QZL;

// The tables of the master file.
enum qzmTables : short {
  QZM_JOB = 1,
  QZM_JOB_CONTACT = 2,
  QZM_JOB_CUSTOM_FIELDS = 3,
  QZM_SPEC_SECTION = 4,
  QZM_KEY_FACTORY = 5,
  QZM_JOB_SPEC_SECTION = 6,
  QZM_PROGRAM_LOCK = 7,
};

// The tables of the document file (its dictionary: core/records/qzddictionary.h).
enum qzdTables : short {
  QZD_TRANSMITTAL = 1,
  QZD_TRANSMITTAL_ITEM = 2,
  QZD_TRANSMITTAL_CUSTOM_FIELDS = 3,
  QZD_RFI = 4,
  QZD_RFI_CUSTOM_FIELDS = 5,
  QZD_SUBMITTAL = 6,
  QZD_SUBMITTAL_REVISION = 7,
  QZD_SUBMITTAL_BY_JOB = 8,
  QZD_SUBMITTAL_BY_SPEC = 9,
  QZD_SUBMITTAL_CUSTOM_FIELDS = 10,
  QZD_DOCUMENT_CONTACT = 11,
  QZD_MEETING_MINUTES = 12,
  QZD_MEETING_MINUTES_ITEM = 13,
  QZD_MEETING_MINUTES_ATTENDEE = 14,
  QZD_MEETING_MINUTES_CUSTOM_FIELDS = 15,
  QZD_MOST_RECENT_MEETING = 16,
  QZD_DRAWING = 17,
  QZD_CHANGE_EVENT = 18,
  QZD_CHANGE_EVENT_DETAIL = 19,
  QZD_ADDON = 20,
  QZD_CHANGE_EVENT_TOTALS = 21,
  QZD_CHANGE_ORDER = 22,
  QZD_CHANGE_ORDER_TOTALS = 23,
  QZD_COMMITMENT_CHANGE_ORDER = 24,
  QZD_COMMITMENT_CHANGE_ORDER_DETAIL = 25,
  QZD_CORRESPONDENCE_LOG = 26,
};
