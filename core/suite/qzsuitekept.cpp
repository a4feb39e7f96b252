#include "core/suite/qzsuitekept.h"

#include <mutex>
#include <vector>

// The kept values of the process, the last made first.  Made and dropped
// with the values (a function's static is made at its first call, on any
// thread), read where the suite ends.
class qzSuiteKeptList {
 public:
  static void Add(qzSuiteKeptBase* kept) {
    const std::lock_guard lock(mutex_);
    kept->next_ = first_;
    first_ = kept;
  }

  static void Remove(qzSuiteKeptBase* kept) {
    const std::lock_guard lock(mutex_);
    for (qzSuiteKeptBase** link = &first_; *link; link = &(*link)->next_) {
      if (*link == kept) {
        *link = kept->next_;
        return;
      }
    }
  }

  static std::vector<qzSuiteKeptBase*> All() {
    const std::lock_guard lock(mutex_);
    std::vector<qzSuiteKeptBase*> all;
    for (qzSuiteKeptBase* kept = first_; kept; kept = kept->next_) all.push_back(kept);
    return all;
  }

 private:
  // Both have no destructor that does anything: a value dropped by the
  // exit handlers after them still finds them.
  static constinit inline std::mutex mutex_{};
  static constinit inline qzSuiteKeptBase* first_ = nullptr;
};

qzSuiteKeptBase::qzSuiteKeptBase() { qzSuiteKeptList::Add(this); }

qzSuiteKeptBase::~qzSuiteKeptBase() { qzSuiteKeptList::Remove(this); }

// A release may run a server's code that uses a kept value again (or makes
// one, a function's static): the values are reset one by one, the list not
// locked meanwhile.
void qzSuiteKeptBase::ReleaseAll() {
  for (qzSuiteKeptBase* kept : qzSuiteKeptList::All()) kept->Reset();
}
