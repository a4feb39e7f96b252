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
