#include "customlogs/logmessages.h"

#include "hqm/rcstring.h"
#include "hqm/terminology.h"
#include "vycommon/paths.h"

#include <QSet>

namespace {

// Tallykit: a log name, a column heading, a list item holding a character
// a name cannot keep.
constexpr UINT kStringBadNameCharacters = 1162;
constexpr UINT kStringBadHeadingCharacters = 1163;
constexpr UINT kStringBadItemCharacters = 1164;
constexpr UINT kStringDefaultLogsNotInstalled = 1170;  // Tallykit

}  // namespace

namespace {

void SetMessage(hqmRCString& message, UINT id, const QStringList& values) {
  const auto value = [&values](int at) { return at < values.size() ? values[at] : hqmReplacementNotSet(); };
  message.Set(id, value(0), value(1), value(2), value(3), value(4), value(5), value(6), value(7));
}

}  // namespace

int ShowLogMessage(UINT id, UINT style, const QStringList& values, bool withHelp) {
  hqmRCString message("Phrasebank");
  SetMessage(message, id, values);
  if (!withHelp) return message.Display(style);
  return message.DisplayWithHelp(style, kCustomLogHelpMajor, static_cast<int>(id));
}

int ShowTallykitMessage(UINT id, UINT style, const QStringList& values) {
  hqmRCString message("Tallykit");
  SetMessage(message, id, values);
  return message.Display(style);
}

QString TallykitText(UINT id) { return hqmRepTermCode(hqmRCString("Tallykit").Get(id)); }

void ShowBadNameCharacters(RefusedName what) {
  const UINT ids[] = {kStringBadNameCharacters, kStringBadHeadingCharacters, kStringBadItemCharacters};
  hqmRCString message("Tallykit");
  message.Set(ids[static_cast<int>(what)]);
  (void)message.Display(hqmStyleError);
}

void ShowDefaultLogsNotInstalled(const QString& shipped, const QString& why) {
  // Each start of the desktop lists the tasks again and again (after every
  // change a task broadcasts): the reason is told once.
  static QSet<QString> told;
  const QString notice = vyPath::DataFolder() + u'\n' + shipped + u'\n' + why;
  if (told.contains(notice)) return;
  told.insert(notice);
  hqmRCString message("Tallykit");
  message.Set(kStringDefaultLogsNotInstalled, shipped, why);
  (void)message.Display(hqmStyleError);
}
