// Header records: single records of a data file, by header number, with
// named columns (the master file's settings are header 1).  A header that
// was never written reads as empty values.
#pragma once

#include "vycommon/cursor.h"

class vyioHeader : public vyioDataTable {
 public:
  vyioHeader(const vyioDataFile& file, short number);
  ~vyioHeader() override;

  // Reads the attached columns (empty values for columns never written);
  // with lock also locks the header (9 when another user holds it).
  vyioStatus::Status Get(bool lock = false);
  // Writes the attached columns, holding the header's lock for the write.
  vyioStatus::Status Update();
  void Unlock();
  bool IsLocked() const { return locked_; }

 private:
  vyioStatus::Status Usable() const;
  vyioStatus::Status TakeLock();

  bool locked_ = false;
};
