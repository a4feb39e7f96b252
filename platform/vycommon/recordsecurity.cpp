/*
 * Decides which secured records the process's user may read, and keeps that decision with the open
 * file. Apply looks in the control file, reads the user's rights once and puts a gate in the
 * file's extension slot; Of finds the gate again and MayRead asks it about one record's security
 * id. Rights changed later count only after Apply has run again.
 */
#include "vycommon/recordsecurity.h"

#include "vycommon/datafile.h"
#include "vycommon/openfile.h"
#include "vycommon/paths.h"
#include "vycommon/settingsfiles.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {

constexpr char kEnabledGroup[] = "rlsenabled";

QString RlsControlFile() {
  const QString folder = vyPath::DataFolder();
  if (folder.isEmpty()) return {};
  const QString path = vyPath::Join(folder, QStringLiteral("control.xcf"));
  // Without a control file the path is empty, and Enabled and EnabledAnywhere both answer false.
  return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace

QString vyioRecordGate::EnabledKey(const QString& code) {
  // Upper case makes the lookup independent of how the caller spells the code: "abc" gives
  // "rlsenabled/ABC".
  return QLatin1String(kEnabledGroup) + u'/' + code.toUpper();
}

bool vyioRecordGate::Enabled(const QString& code) {
  const QString path = RlsControlFile();
  const auto settings = path.isEmpty() ? nullptr : vyioSettingsFiles::Open(path);
  return settings && settings->value(EnabledKey(code), 0).toInt() != 0;
}

bool vyioRecordGate::EnabledAnywhere() {
  const QString path = RlsControlFile();
  const auto settings = path.isEmpty() ? nullptr : vyioSettingsFiles::Open(path);
  if (!settings) return false;
  settings->beginGroup(QLatin1String(kEnabledGroup));
  const QStringList codes = settings->childKeys();
  return std::any_of(codes.begin(), codes.end(),
                     [&](const QString& code) { return settings->value(code, 0).toInt() != 0; });
}

void vyioRecordGate::Apply(vyioOpenFile& file, short policy) {
  auto& slot = file.Extension(vyioOpenFile::kRecordSecurity);
  if (policy != RLS_AUTH_FILE || !Enabled(file.Code())) {
    // Any other policy, or a code that is not enabled, also takes away a gate set earlier.
    slot.reset();
    return;
  }
  // The constructor is private, so make_shared could not call it.
  slot = std::shared_ptr<vyioRecordGate>(new vyioRecordGate(vyioRights::Read(
      vyPath::DataFolder(), vyioRights::ProcessUser(), QLatin1String(vyioRights::kRecordSecurityKind))));
}

vyioRecordGate* vyioRecordGate::Of(vyioOpenFile& file) {
  auto& slot = file.Extension(vyioOpenFile::kRecordSecurity);
  // The cast is unchecked: this slot must hold nothing but the gate that Apply puts there.
  return static_cast<vyioRecordGate*>(slot.get());
}

bool vyioRecordGate::MayRead(const QString& securityId) const {
  if (securityId.isEmpty()) return true;
  return held_ && held_->Holds(securityId);
}
