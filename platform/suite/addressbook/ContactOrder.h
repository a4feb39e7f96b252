// The order in which the address book lists contacts to a person: by name,
// letters of either case together, contacts of one name as they were found.
#pragma once

#include "suite/jobcostdata/store.h"

#include <QString>
#include <algorithm>
#include <vector>

namespace vysuite::addressbook {

inline void SortByName(std::vector<jc::Row>& contacts) {
  std::stable_sort(contacts.begin(), contacts.end(), [](const jc::Row& a, const jc::Row& b) {
    return QString::compare(a.Text(QStringLiteral("Name")), b.Text(QStringLiteral("Name")), Qt::CaseInsensitive) < 0;
  });
}

}  // namespace vysuite::addressbook
