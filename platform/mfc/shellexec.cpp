/*
 * Turns a request to open something into a URL for a replaceable opener and answers with a
 * shell-style code. Web and mail links go to the opener as they are. A file link comes back
 * through ShellExecute as a path, so that it meets the same existence and executable checks as a
 * plain path.
 */
#include "mfc/shellexec.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// A link with a scheme of its own; a drive letter ("C:") is no scheme.
bool IsLink(const QString& file) {
  const QUrl url(file, QUrl::StrictMode);
  // "C:/a.txt" parses with the one-letter scheme "c" and is no link; "mailto:" has six letters and
  // is one.
  return url.isValid() && url.scheme().size() > 1 && !QFileInfo(file).isAbsolute();
}

vyUrlOpener& Opener() {
  static vyUrlOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return opener;
}

std::intptr_t Opened(const QUrl& url) { return Opener() && Opener()(url) ? kShellOpened : SE_ERR_NOASSOC; }

}  // namespace

std::intptr_t ShellExecute(HWND, const QString& operation, const QString& file, const QString& parameters,
                           const QString& directory, int) {
  if ((!operation.isEmpty() && operation.compare(u"open", Qt::CaseInsensitive) != 0) || !parameters.isEmpty()) {
    return SE_ERR_ACCESSDENIED;
  }
  if (file.trimmed().isEmpty()) return SE_ERR_FNF;
  if (IsLink(file)) {
    const QUrl url(file, QUrl::StrictMode);
    if (url.isLocalFile()) return ShellExecute(nullptr, operation, url.toLocalFile(), {}, {}, 0);
    return Opened(url);
  }
  const QFileInfo item(directory.isEmpty() ? file : QDir(directory).filePath(file));
  if (!item.exists()) return item.absoluteDir().exists() ? SE_ERR_FNF : SE_ERR_PNF;
  // Folders usually carry the execute permission too, so isFile() keeps them openable.
  if (item.isFile() && item.isExecutable()) return SE_ERR_ACCESSDENIED;  // never run a program
  return Opened(QUrl::fromLocalFile(item.absoluteFilePath()));
}

vyUrlOpener vySetUrlOpener(vyUrlOpener opener) {
  vyUrlOpener before = std::move(Opener());
  Opener() = std::move(opener);
  return before;
}
