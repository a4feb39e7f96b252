/*
 * Builds the host's version string and the closing part of its help text. The help is one growing
 * string: a heading, three folder entries that set the rule for a place beside the path in force
 * now, then fixed text on components, older folders and exit codes. The paths are asked for as the
 * help is built, not written into the text.
 */
#include "host/hostusage.h"

#include "vycommon/paths.h"
#include "win/eventlog.h"
#include "win/registry.h"
#include "win/resources.h"
#include "win/userfolders.h"

#include <QDir>

namespace {

// The label is padded to 14 characters ("settings" gets six spaces) so that the rules line up. One
// arg call fills all three places, so a %1 in a folder's path stays as it is.
QString folderLine(const char* what, const QString& rule, const QString& now) {
  return QStringLiteral("  %1 %2\n      now: %3\n").arg(QString::fromLatin1(what).leftJustified(14), rule, now);
}

}  // namespace

QString HostVersion() {
  const auto version = GetModuleVersionInfo(nullptr);
  // No version information gives an empty string, not 0.0.0.0.
  if (!version) return {};
  const WORD* parts = version->fileVersion;
  return QStringLiteral("%1.%2.%3.%4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]);
}

QString HostHelpEpilogue() {
  const QString name = QString::fromLatin1(kUserFolderName);
  QString text = QStringLiteral("\nFolders (the XDG_* variables are used when they hold an absolute path):\n");
  text += folderLine("data folder", QStringLiteral("$VY_DATA_ROOT, else $XDG_DATA_HOME/%1/data "
                                                   "(~/.local/share/%1/data)").arg(name),
                     vyPath::DataFolder());
  text += folderLine("settings", QStringLiteral("$VY_REGISTRY_ROOT, else $XDG_CONFIG_HOME/%1/registry "
                                                "(~/.config/%1/registry)").arg(name),
                     RegistryRootFolder());
  text += folderLine("event log", QStringLiteral("$VY_STATE_DIR/eventlog.txt, else $XDG_STATE_HOME/%1/eventlog.txt "
                                                 "(~/.local/state/%1/eventlog.txt)").arg(name),
                     QDir(UserStateFolderPath()).filePath(QStringLiteral("eventlog.txt")));
  // Fixed text: the codes repeat the HostExit constants by hand and must change with them. Code 1
  // stands once for both kUsage and kSessionEnded.
  text += QStringLiteral(
      "  components     --components, else the folder of qzhost; components loaded by name are\n"
      "                 looked for in the folders of $VY_MODULE_PATH (':'-separated) first\n"
      "  While a data folder or the settings are not in the place above yet, those an earlier\n"
      "  version kept ($XDG_DATA_HOME/qzhost/data, ~/.config/Brackwater/registry) stay in use.\n"
      "\n"
      "A data folder named with --data-folder must exist.  An empty folder is made a data\n"
      "folder; a file, an unwritable folder or a folder of other files is refused.\n"
      "\n"
      "Exit codes:\n"
      "  0  the host ran (or printed what was asked)\n"
      "  1  an option, argument or environment variable cannot be used, or the session ended\n"
      "     while the host ran: its display went away (the window system's own exit code) or\n"
      "     SIGTERM came, as at a logout (the windows closed without asking, unsaved changes\n"
      "     dropped)\n"
      "  2  the data folder named cannot be a data folder\n"
      "  3  the data folder could not be made or opened, or the suite could not start\n");
  return text;
}
