// Another user of the settings, for the settings dialog's tests: saves a
// transmittal form, holds the settings header's lock, or prints the stored
// settings, in a data folder.
//
//   fieldcore_settingspeer save <data folder> <transmittal form>
//   fieldcore_settingspeer hold <data folder>     (until standard input ends)
//   fieldcore_settingspeer read <data folder>     (one "COLUMN=value" a line)

#include "core/dialogs/qzsettingsheader.h"
#include "vycommon/datafile.h"
#include "vycommon/paths.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

void HoldUntilInputEnds() {
  char buffer[64];
  while (std::fgets(buffer, sizeof buffer, stdin)) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() < 3) return 2;
  vyPath::SetDataFolder(arguments[2]);
  vyioDataFile master;
  if (master.OpenPrenamed(QStringLiteral("QZM")) != vyioStatus::Success) return 3;
  qzSettingsValues values;
  qzSettingsHeader header(master, values);
  QTextStream out(stdout);
  const QString command = arguments[1];
  if (command == QStringLiteral("read")) {
    if (header.Get(false) != vyioStatus::Success) return 4;
    for (const auto& [id, value] : header.Columns()) out << id << '=' << value->Format() << Qt::endl;
    return 0;
  }
  const vyioStatus::Status locked = header.Get(true);
  if (command == QStringLiteral("hold")) {
    out << locked << Qt::endl;
    HoldUntilInputEnds();
    return 0;
  }
  if (command == QStringLiteral("save") && arguments.size() == 4 && locked == vyioStatus::Success) {
    values.transmittalForm = vyText(arguments[3]);
    qzSettingsHeader::Stamp(values);
    out << header.Update() << Qt::endl;
    return 0;
  }
  return 2;
}
