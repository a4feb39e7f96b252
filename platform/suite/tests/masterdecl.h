// The master file's kind for tests that run without the module.
#pragma once

namespace suitetest {

// Declares "QZM" ("master.qzm") with its key-factory table (5: "KFNAME",
// "KFID"), as the module declares it.
void DeclareMasterFile();

}  // namespace suitetest
