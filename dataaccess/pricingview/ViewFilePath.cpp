/*
 * Checks the name first, then resolves both folders on disk, so that different spellings of one
 * directory compare equal before the path is joined.
 */
#include "dataaccess/pricingview/ViewFilePath.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool IsPlainFileName(const QString& name) {
  if (name.isEmpty() || name == u"." || name == u"..") return false;
  for (const QChar c : name) {
    // The colon test also rules out drive prefixes such as "C:".
    if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20) return false;
  }
  return true;
}

// The folder as it is on disk, every link and ".." resolved; empty when it
// is not there.
QString CanonicalFolder(const QString& folder) {
  if (folder.isEmpty()) return {};
  const QFileInfo info(QString(folder).replace(u'\\', u'/'));
  return info.isDir() ? info.canonicalFilePath() : QString();
}

}  // namespace

std::optional<QString> MakeViewFilePath(const QString& connectionFolder, const QString& name,
                                        const QString& dataFolder) {
  if (!IsPlainFileName(name)) return std::nullopt;
  const QString folder = CanonicalFolder(connectionFolder);
  // Two missing folders both resolve to empty and would compare equal, hence the separate empty
  // test.
  if (folder.isEmpty() || folder != CanonicalFolder(dataFolder)) return std::nullopt;
  return QDir(folder).filePath(name + QStringLiteral(".qzv"));
}
