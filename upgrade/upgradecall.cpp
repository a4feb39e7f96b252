/*
 * Reads and writes the old version and file code in an upgrade call record, and passes custom-log
 * calls to a function found at run time. The bound pointer is shared by all QZLUpgradeCallback
 * objects: the constructor fills it while it is null, and Call only reads it. A failed binding
 * therefore shows up as status 0 from Call, not as an error.
 */
#include "upgrade/upgradecall.h"

#include "suite/options.h"
#include "vycommon/suitedll.h"

#include <cstring>

namespace {

// The job-cost application's code in the suite's installed applications.
constexpr char kJobCostApplication[] = "JC";

using CustomLogUpgradeCall = short (*)(UpgradeCallInfo*);

// Bound once for the process: the library stays loaded from then on.
CustomLogUpgradeCall& BoundCustomLogCall() {
  static CustomLogUpgradeCall call = nullptr;
  return call;
}

}  // namespace

vyBase::Version OldVersionOf(const UpgradeCallInfo& info) {
  vyBase::Version::Parts parts{};
  std::memcpy(parts.data(), info.oldVersion, sizeof info.oldVersion);
  return vyBase::Version(parts);
}

void SetOldVersion(UpgradeCallInfo& info, const vyBase::Version& version) {
  static_assert(sizeof(vyBase::Version::Parts) == sizeof(UpgradeCallInfo::oldVersion));
  std::memcpy(info.oldVersion, version.AllParts().data(), sizeof info.oldVersion);
}

bool IsFileCode(const UpgradeCallInfo& info, const char* code) {
  // The code may fill its whole array with no terminating null, so the array size bounds the
  // length.
  const QByteArray own(info.code, static_cast<qsizetype>(strnlen(info.code, sizeof info.code)));
  return own.compare(code, Qt::CaseInsensitive) == 0;
}

bool JobCostInstalled() { return xa_appl_installed(kJobCostApplication) != 0; }

void ShowUpgradeMessage(UpgradeCallInfo& info, const char* text) {
  if (info.messageCallback && (info.context[0] || info.context[1])) info.messageCallback(info.context, text);
}

QZLUpgradeCallback::QZLUpgradeCallback(UpgradeCallInfo& info) : UpgradeCallback(info) {
  if (BoundCustomLogCall()) return;
  HMODULE library = xdll_load_dll(QStringLiteral("Tallykit"));
  if (!library) return;
  BoundCustomLogCall() = reinterpret_cast<CustomLogUpgradeCall>(xdll_get_function(library, "qzl_upgrade_callback"));
  // On success the library must stay loaded, because the kept pointer leads into its code.
  if (!BoundCustomLogCall()) (void)xdll_free_dll(library);
}

short QZLUpgradeCallback::Call() {
  CustomLogUpgradeCall call = BoundCustomLogCall();
  return call ? call(&info_) : short(0);
}
