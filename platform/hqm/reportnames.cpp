/*
 * Finds the company's report folder, shortens form file names relative to it, and puts the user's
 * terms into a dialog's visible texts. Paths are compared in one normal form, with forward slashes
 * and redundant parts removed.
 */
#include "hqm/reportnames.h"

#include "hqm/customdescriptions.h"
#include "mfc/afxwin.h"
#include "vycommon/controlfile.h"
#include "vycommon/paths.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QWidget>

QString vyPath::Reports() { return Join(DataFolder(), QStringLiteral("reports")); }

QString hqmReportPath() {
  xc_file_control_def control;
  // The order matters: `control` is read only after the lookup has returned 0.
  if (xc_get_file_control_def(QStringLiteral("RPT"), control) == 0 && QDir(control.folder) != QDir(vyPath::DataFolder()) &&
      QDir(control.folder).exists())
    return control.folder;
  return vyPath::Reports();
}

namespace {
QString Normal(const QString& path) { return QDir::cleanPath(QString(path).replace(u'\\', u'/')); }
}  // namespace

QString hqmStripReportPathFromFilename(const QString& fileName, int maxLength) {
  const QString name = Normal(fileName);
  // The closing slash keeps a sibling such as "reports2" from matching "reports". A stripped name
  // comes back with forward slashes, while a name outside the folder keeps its own separators.
  const QString folder = Normal(hqmReportPath()) + u'/';
  QString stripped = name.startsWith(folder, Qt::CaseInsensitive) ? name.mid(folder.size()) : fileName;
  return stripped.left(maxLength);
}

QString hqmValidateDesignName(const QString& name) { return QDir::toNativeSeparators(Normal(name.trimmed())); }

void ccReplaceCustomDescriptions(CWnd* dialog) {
  QWidget* window = dialog ? dialog->GetSafeHwnd() : nullptr;
  if (!window) return;
  if (window->isWindow()) window->setWindowTitle(vyString::ReplaceCustomDescriptions(window->windowTitle()));
  // findChildren searches the whole widget tree, so labels inside nested panels are reached too.
  for (auto* label : window->findChildren<QLabel*>()) label->setText(vyString::ReplaceCustomDescriptions(label->text()));
  for (auto* button : window->findChildren<QAbstractButton*>())
    button->setText(vyString::ReplaceCustomDescriptions(button->text()));
}
