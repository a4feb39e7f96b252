// The specification sections of a data connection's master file, for the
// change-management business objects: SpecSectionWrapper opens a
// SpecSection cursor (table 4), JobSpecSectionWrapper a JobSpecSection
// cursor (table 6), both on index 0 of "master.qzm" in the connection's data
// folder.  The cursor exists only when the file opened; its user tests
// Cursor() first.
#pragma once

#include "core/records/sectionrecords.h"

#include <memory>

namespace vyDataConnection {
struct IDataConnection;
}
using vyDataConnection::IDataConnection;

template <class SectionCursor>
class qzSectionWrapper {
 public:
  explicit qzSectionWrapper(IDataConnection* connection);
  ~qzSectionWrapper();
  qzSectionWrapper(const qzSectionWrapper&) = delete;
  qzSectionWrapper& operator=(const qzSectionWrapper&) = delete;

  // The cursor on index 0; null when the file did not open.
  SectionCursor* Cursor() const { return cursor_.get(); }
  const vyioDataFile& File() const { return file_; }

 private:
  vyioDataFile file_{0, 0, 0, 0};
  std::unique_ptr<SectionCursor> cursor_;
};

class SpecSectionWrapper : public qzSectionWrapper<SpecSection> {
 public:
  using qzSectionWrapper::qzSectionWrapper;
};

class JobSpecSectionWrapper : public qzSectionWrapper<JobSpecSection> {
 public:
  using qzSectionWrapper::qzSectionWrapper;
};

extern template class qzSectionWrapper<SpecSection>;
extern template class qzSectionWrapper<JobSpecSection>;
