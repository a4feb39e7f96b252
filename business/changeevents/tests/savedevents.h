// What a data folder holds of each change event, read straight from the
// files: its row in table 18, its details, its contacts, its report totals
// and the job-cost transactions sent for it.  A save is whole when either
// all of these are there or none is.
#pragma once

#include <QString>
#include <map>
#include <optional>

namespace changeeventtest {

struct SavedEvent {
  bool row = false;
  QString number;
  QString description;
  long status = 0;
  long changeOrder = 0;
  int details = 0;
  int contacts = 0;
  std::optional<double> totalPrice;
  std::optional<double> totalEstimate;
  int transactions = 0;
  double transactionAmount = 0.0;
};

// Every change event any of the files names, by its id.
std::map<long, SavedEvent> ReadSavedEvents(const QString& folder);

}  // namespace changeeventtest
