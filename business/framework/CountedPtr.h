// The framework's shared holder of property descriptions, domain properties and
// validators: copies share one object, and the last holder to let go
// destroys it through its virtual destructor.
#pragma once

#include <memory>

template <class V>
class CCountedPtr {
 public:
  CCountedPtr() = default;
  // Takes ownership of `object`; a null pointer gives an empty holder.
  explicit CCountedPtr(V* object) : shared_(object) {}

  V* Get() const { return shared_.get(); }
  V* operator->() const { return shared_.get(); }
  V& operator*() const { return *shared_; }
  explicit operator bool() const { return shared_ != nullptr; }
  // How many holders share the object (0 for an empty holder).
  long UseCount() const { return shared_.use_count(); }
  void Release() { shared_.reset(); }

 private:
  std::shared_ptr<V> shared_;
};
