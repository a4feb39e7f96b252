// The view file of the pricing views: made when the data folder has none,
// at the name the name file gives it, and never outside the data folder.
#include "addonfixture.h"

#include "dataaccess/pricingview/ViewFilePath.h"
#include "testsupport/testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

using addontest::AddonTest;

// The path rule is checked twice: directly, by calling MakeViewFilePath over a table of folders
// and names, and as a whole, by opening the pricing views under a chosen file name. The second way
// needs a separate process, since the name must be declared before the module's library is loaded.
// OpenWithName starts that process and returns the HRESULT it prints, as hexadecimal text, and the
// tests then look for the file on disk.
TEST(ViewFilePath, IsMadeOnlyForAPlainNameInTheDataFolder) {
  const QString folder = vytest::MakeTestFolder(QStringLiteral("viewpath"));
  const QString inside = QDir(folder).filePath(QStringLiteral("inner"));
  ASSERT_TRUE(QDir().mkpath(inside));
  const QString expected = QDir(folder).filePath(QStringLiteral("views.qzv"));
  struct Case {
    QString connectionFolder;
    QString name;
    std::optional<QString> path;
  };
  // The first four rows spell the data folder in different ways and must give one path. The next
  // seven have names that are empty, dots only, or carry a folder or drive. In the last three the
  // name is fine but the connection folder is another, missing or empty.
  const Case cases[] = {
      {folder, QStringLiteral("views"), expected},
      {folder + u'/', QStringLiteral("views"), expected},
      {inside + QStringLiteral("/.."), QStringLiteral("views"), expected},
      {QString(folder).replace(u'/', u'\\'), QStringLiteral("views"), expected},
      {folder, QStringLiteral("../views"), std::nullopt},
      {folder, QStringLiteral("..\\views"), std::nullopt},
      {folder, QStringLiteral("sub/views"), std::nullopt},
      {folder, QStringLiteral(".."), std::nullopt},
      {folder, QStringLiteral("."), std::nullopt},
      {folder, QString(), std::nullopt},
      {folder, QStringLiteral("c:views"), std::nullopt},
      {inside, QStringLiteral("views"), std::nullopt},
      {QDir(folder).filePath(QStringLiteral("missing")), QStringLiteral("views"), std::nullopt},
      {QString(), QStringLiteral("views"), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.path, MakeViewFilePath(c.connectionFolder, c.name, folder))
        << c.connectionFolder.toStdString() << " " << c.name.toStdString();
  }
}

class ViewFile : public AddonTest {
 protected:
  // Opens the pricing views in a process whose name file calls the view
  // file `name`; the HRESULT of the open.
  QString OpenWithName(const QString& name) {
    QProcess peer;
    peer.setProgram(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("alterstore_viewpeer")));
    peer.setArguments({Folder(), name});
    peer.start();
    EXPECT_TRUE(peer.waitForFinished(60000));
    // Exit code 0 says only that the peer ran through; a failed open shows in the printed text.
    EXPECT_EQ(0, peer.exitCode()) << peer.readAllStandardError().toStdString();
    return QString::fromUtf8(peer.readAllStandardOutput()).trimmed();
  }
};

TEST_F(ViewFile, IsMadeUnderTheNameOfTheNameFile) {
  EXPECT_EQ(QStringLiteral("0"), OpenWithName(QStringLiteral("layouts")));
  EXPECT_TRUE(QFileInfo::exists(QDir(Folder()).filePath(QStringLiteral("layouts.qzv"))));
}

TEST_F(ViewFile, IsNotMadeWhenItsNameLeavesTheDataFolder) {
  const QString escaped = QDir(Folder()).filePath(QStringLiteral("../escaped.qzv"));
  // E_FAIL reads 80004005 here.
  EXPECT_EQ(QString::number(static_cast<quint32>(E_FAIL), 16), OpenWithName(QStringLiteral("../escaped")));
  EXPECT_FALSE(QFileInfo::exists(escaped));
  const QString absolute = QDir(Folder()).absoluteFilePath(QStringLiteral("../absolute"));
  EXPECT_EQ(QString::number(static_cast<quint32>(E_FAIL), 16), OpenWithName(absolute));
  // The extension is added to the declared name, so the check adds it too.
  EXPECT_FALSE(QFileInfo::exists(absolute + QStringLiteral(".qzv")));
}

}  // namespace
