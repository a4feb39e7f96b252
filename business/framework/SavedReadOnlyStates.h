// The read-only flags of an object's properties, saved while one of its
// recalculations opens every property and put back after it.  Each saved
// flag is kept beside its property, so that putting it back looks nothing
// up.  The entries are made on the first save, in the order the owner
// wants the flags put back, and reused: an object's properties are made
// once and never change.
#pragma once

#include "business/framework/DomainProperty.h"
#include "com/bstrorder.h"

#include <algorithm>
#include <vector>

class CSavedReadOnlyStates {
 public:
  // Records every property's flag and clears it without a notice.  On the
  // first save `announced(name)` says whether putting a flag back is
  // announced, and `before(a, b)` whether name `a` is put back before `b`
  // (null: in the order of the property map).
  template <class Announced>
  void SaveAndAllowWrite(CDomainPropertyMap& properties, Announced&& announced,
                         bool (*before)(QStringView, QStringView) = nullptr) {
    if (entries_.size() != properties.size()) Make(properties, announced, before);
    for (Entry& entry : entries_) {
      entry.readOnly = entry.property->IsReadOnly();
      entry.property->SetReadOnly(false);
    }
  }

  // Gives every saved property its flag back without a notice and calls
  // `announce(name, flag)` for those that are announced, in order.
  template <class Announce>
  void Restore(Announce&& announce) const {
    for (const Entry& entry : entries_) {
      entry.property->SetReadOnly(entry.readOnly);
      if (entry.announced) announce(entry.name, entry.readOnly);
    }
  }

 private:
  struct Entry {
    BSTR name;  // the property map's own key
    CDomainPropertyBase* property;
    bool announced;
    bool readOnly;
  };

  template <class Announced>
  void Make(CDomainPropertyMap& properties, Announced& announced, bool (*before)(QStringView, QStringView)) {
    entries_.clear();
    entries_.reserve(properties.size());
    for (auto& [name, property] : properties) {
      entries_.push_back({name.m_str, property.Get(), announced(BstrView(name.m_str)), false});
    }
    if (!before) return;
    std::stable_sort(entries_.begin(), entries_.end(), [before](const Entry& left, const Entry& right) {
      return before(BstrView(left.name), BstrView(right.name));
    });
  }

  std::vector<Entry> entries_;
};
