// One call of the suite's upgrade run as the conversion steps read it, the
// forwarding of the custom-log file's calls to the custom-log library, and
// what the conversion steps and the security call-backs ask of the suite.
#pragma once

#include "mfc/version.h"
#include "vycommon/upgradefile.h"

#include <QString>

// The stages of a call: before the records of its type are converted, and
// while they are.
inline constexpr short kBeforeCopying = 1;
inline constexpr short kWhileCopying = 2;

// The data version a call's file is coming from: four 16-bit parts (major,
// minor, build, revision) in the record's version bytes.
vyBase::Version OldVersionOf(const UpgradeCallInfo& info);
void SetOldVersion(UpgradeCallInfo& info, const vyBase::Version& version);

// Whether the call is for the file of that code (letter case ignored).
bool IsFileCode(const UpgradeCallInfo& info, const char* code);

// Whether the job-cost application is installed in the current data folder.
bool JobCostInstalled();

// Hands a message to the record's message call-back, when it has one and
// a context word is set; nothing is shown otherwise.
void ShowUpgradeMessage(UpgradeCallInfo& info, const char* text);

// The upgrade call of one record.
class UpgradeCallback {
 public:
  explicit UpgradeCallback(UpgradeCallInfo& info) : info_(info) {}
  virtual ~UpgradeCallback() = default;

 protected:
  UpgradeCallInfo& info_;
};

// Forwards a call of the custom-log file to the custom-log library's
// "qzl_upgrade_callback", bound by name on first use and kept bound for the
// process; while it cannot be bound, the next construction tries again.
class QZLUpgradeCallback : public UpgradeCallback {
 public:
  explicit QZLUpgradeCallback(UpgradeCallInfo& info);
  // The bound call-back's answer for the record; 0 when none is bound.
  [[nodiscard]] short Call();
};
