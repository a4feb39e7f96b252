// A small company's job-cost data and address book, as a fixture, for the
// tests of the suite's look-up servers and of the business objects that use
// them.
#pragma once

#include <QString>

namespace suitetest {

// The fixture text (see suite/jobcostdata/fixture.h).
extern const char kSampleJobCost[];
// Loads the sample into a data folder; the test fails when it does not load.
void LoadSampleJobCost(const QString& folder);

}  // namespace suitetest
