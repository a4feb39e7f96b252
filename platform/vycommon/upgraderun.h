// The suite's upgrade run over a data folder: when the folder's data were
// written by an older data version, each data file of the module is
// converted by the upgrade entries ("x_upgrade_dllcall") of the components
// that take part, loaded by name:
//
//   for each record type: a stage-1 call, then a stage-2 call for every
//   record, which is written back as the call left it;
//   then one file pass (stage 1).
//
// Each file is converted in one transaction, which also records the data
// version it now has; a run that is stopped anywhere leaves every file
// either as it was or converted, and the next run converts those left.
// The folder records the new data version once every file is converted.
#pragma once

#include "vycommon/upgradefile.h"
#include "win/windef.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// A data version: major, minor, build, revision (compared in that order).
using x_data_version = std::array<std::uint16_t, 4>;
// "9.2.24" (one to four numbers); none for any other text.
std::optional<x_data_version> x_parse_data_version(const QString& text);
QString x_data_version_text(const x_data_version& version);

// The data version that wrote a data folder; none when the folder records
// none (made by the current version).
std::optional<x_data_version> x_folder_data_version(const QString& folder);
[[nodiscard]] bool x_set_folder_data_version(const QString& folder, const x_data_version& version);

struct x_upgrade_progress {
  QString code;      // the file being converted
  int step = 0;      // record types done in the whole run
  int steps = 0;     // record types of every file to convert
  QString message;   // a message of a component, when there is one
};

class vyUpgradeRun {
 public:
  using Progress = std::function<void(const x_upgrade_progress&)>;

  explicit vyUpgradeRun(const x_data_version& current);
  ~vyUpgradeRun();
  vyUpgradeRun(const vyUpgradeRun&) = delete;
  vyUpgradeRun& operator=(const vyUpgradeRun&) = delete;

  // Loads a component by name and binds its upgrade entry; false when the
  // component cannot be loaded or has none.
  bool AddComponent(const QString& name);

  // Whether the process's data folder holds data of an older version.
  bool FolderNeedsUpgrade() const;
  // Converts the data files of the codes (missing files are skipped) and
  // records the current version: 0, or the first failing status (that
  // file's conversion is undone; the folder keeps its old version).
  [[nodiscard]] short UpgradeFolder(const QStringList& codes, const Progress& progress = {});

  // The messages the components showed, in order.
  const QStringList& Messages() const { return messages_; }

 private:
  short UpgradeFile(const QString& code, const x_data_version& folderVersion, int& step, int steps,
                    const Progress& progress);
  // Stage 1 of a record type, then stage 2 of each of its records.
  short RecordPass(UpgradeCallInfo& info, short type);
  short CallAll(UpgradeCallInfo& info);

  x_data_version current_;
  std::vector<std::pair<HMODULE, x_upgrade_call>> entries_;
  QStringList messages_;
};
