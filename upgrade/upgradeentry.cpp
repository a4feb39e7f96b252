// The exports the suite's upgrade run calls: the module's conversion steps
// by file code, the oldest data version the module can upgrade from, and
// the library's version.  The conversion entry is also registered with the
// data-file layer for as long as the library is loaded.
#include "DllVersionEntry.h"
#include "upgrade/documentfileupgrade.h"
#include "upgrade/masterfileupgrade.h"
#include "upgrade/upgradecall.h"
#include "upgrade/viewfileupgrade.h"
#include "vycommon/upgradefile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kMinimumDataVersion[] = "18.1.0";

const char anchor = 0;

bool IsFilePass(const UpgradeCallInfo& info) { return info.filePass != 0; }

short UpgradeMasterFile(UpgradeCallInfo& info) {
  if (const short status = UpgradeQZMJobCost(info)) return status;
  return IsFilePass(info) ? UpgradeDocumentTypeList(info) : UpgradeQZMRecord(info);
}

}  // namespace

extern "C" short x_upgrade_dllcall(UpgradeCallInfo* info) {
  if (!info) return 0;
  if (IsFileCode(*info, "QZL")) return QZLUpgradeCallback(*info).Call();
  if (IsFileCode(*info, "QZD")) return IsFilePass(*info) ? short(0) : UpgradeQZDRecord(*info);
  if (IsFileCode(*info, "QZM")) return UpgradeMasterFile(*info);
  if (IsFileCode(*info, "QZV")) return IsFilePass(*info) ? UpgradeQZVFile(*info) : short(0);
  return 0;
}

namespace {

// While the library is loaded its entry takes part in every conversion of a
// data file to its kind's dictionary (x_upgrade_file), as the custom logs'
// design changes need; unloading takes it out again.
class UpgradeEntryRegistration {
 public:
  UpgradeEntryRegistration() { x_add_upgrade_call(&x_upgrade_dllcall); }
  ~UpgradeEntryRegistration() { x_remove_upgrade_call(&x_upgrade_dllcall); }
  UpgradeEntryRegistration(const UpgradeEntryRegistration&) = delete;
  UpgradeEntryRegistration& operator=(const UpgradeEntryRegistration&) = delete;
};

const UpgradeEntryRegistration upgradeEntryRegistration;

}  // namespace

extern "C" void x_min_data_version(char* buffer, short size) {
  if (!buffer || size <= 0) return;
  const size_t length = std::min(std::strlen(kMinimumDataVersion), static_cast<size_t>(size - 1));
  std::memcpy(buffer, kMinimumDataVersion, length);
  buffer[length] = '\0';
}

extern "C" void x_dll_version(char* name, short nameSize, char* version, short versionSize) {
  vyDllVersion::Fill(&anchor, "Corvell Common Functions", name, nameSize, version, versionSize);
}
