// A check's answer kept for the rest of the job-cost look-ups' scope
// (LookupScope in store.h).  A check whose answer hangs on its key and on
// job-cost rows it reads through TableStore asks once per scope:
//
//   ScopedAnswer asked(key);
//   if (const auto known = asked.Known()) return *known;
//   ... the check ...
//   if (it succeeded) asked.Keep(answer);
//
// While an answer is asked, the tables its check reads are noted (also those
// of answers it is given from the scope).  A write through TableStore to one
// of them forgets the kept answer, and an answer whose tables were written
// before it was kept is not kept.  Outside a scope nothing is kept.
#pragma once

#include "suite/jobcostdata/store.h"

#include <QString>
#include <optional>
#include <set>

namespace vysuite::jc {

class ScopedAnswer {
 public:
  explicit ScopedAnswer(QString key);
  ~ScopedAnswer();
  ScopedAnswer(const ScopedAnswer&) = delete;
  ScopedAnswer& operator=(const ScopedAnswer&) = delete;

  // The answer kept under the key in the scope alive on this thread.
  [[nodiscard]] std::optional<long> Known() const;
  // Keeps the answer for the rest of the scope, with the tables read since
  // this was made.
  void Keep(long answer);

 private:
  friend struct LookupScope::Cache;

  LookupScope::Cache* scope_;  // the outermost scope alive when made; null outside one
  QString key_;
  std::set<QString> read_;     // names of the tables read while asked
  bool overwritten_ = false;   // one of them was written while asked
};

}  // namespace vysuite::jc
