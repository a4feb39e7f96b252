// The folder the saving peer works in: the change-event fixture with the
// address book that knows the peer's contact, and the job-cost
// transaction managers registered.
#pragma once

#include "changeeventfixture.h"

namespace changeeventtest {

class SavingFolder : public ChangeEventFixture {
 protected:
  void SetUp() override;
};

}  // namespace changeeventtest
