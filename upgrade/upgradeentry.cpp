// The exports the suite's upgrade run calls: the module's conversion steps
// by file code, the oldest data version the module can upgrade from, and
// the library's version.
#include "DllVersionEntry.h"
#include "upgrade/documentfileupgrade.h"
#include "upgrade/masterfileupgrade.h"
#include "upgrade/upgradecall.h"
#include "upgrade/viewfileupgrade.h"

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

extern "C" void x_min_data_version(char* buffer, short size) {
  if (!buffer || size <= 0) return;
  const size_t length = std::min(std::strlen(kMinimumDataVersion), static_cast<size_t>(size - 1));
  std::memcpy(buffer, kMinimumDataVersion, length);
  buffer[length] = '\0';
}

extern "C" void x_dll_version(char* name, short nameSize, char* version, short versionSize) {
  vyDllVersion::Fill(&anchor, "Corvell Common Functions", name, nameSize, version, versionSize);
}
