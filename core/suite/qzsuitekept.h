// What the library keeps for the whole process of the objects of other
// modules (the suite's servers: the object factory, the key factory, the
// job-cost controls, the job fields' valid-job object, the estimating
// interface, the address book's contacts) is kept in a qzSuiteKept, which
// lets go of it in one of two ways only:
//  - where the suite ends (the last qzVYOrmoSuiteManager::DeleteFactory,
//    with which a host's session ends, before COM unloads the servers):
//    every kept value is put back to its default there, so that its objects
//    are released while their servers are loaded; the next use makes them
//    again;
//  - never by a destructor as the process exits or the library unloads: the
//    servers that made the objects may be unloaded by then, and a release
//    would run code that is gone.  A value still held then is left as it is,
//    where a leak check still finds it.
//
//   qzSuiteKept<CComPtr<IKeyFactory>> keyFactory;   // a static
//   keyFactory.Get() = made;                         // kept until the suite ends
#pragma once

#include <memory>
#include <new>
#include <utility>

class qzSuiteKeptBase {
 public:
  // Puts every kept value back to its default: where the suite ends.
  static void ReleaseAll();

  qzSuiteKeptBase(const qzSuiteKeptBase&) = delete;
  qzSuiteKeptBase& operator=(const qzSuiteKeptBase&) = delete;

 protected:
  qzSuiteKeptBase();
  ~qzSuiteKeptBase();

 private:
  virtual void Reset() = 0;

  qzSuiteKeptBase* next_ = nullptr;
  friend class qzSuiteKeptList;
};

template <class T>
class qzSuiteKept final : public qzSuiteKeptBase {
 public:
  qzSuiteKept() { new (std::addressof(value_)) T(); }
  // The value is left in place, never destroyed (see above).
  ~qzSuiteKept() {}

  T& Get() noexcept { return value_; }

 private:
  void Reset() override {
    T released = std::move(value_);
    value_ = T();
  }

  union {
    T value_;
  };
};
