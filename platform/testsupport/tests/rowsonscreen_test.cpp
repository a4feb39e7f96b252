// A check of what the screen shows of a grid's rows keeps, when it fails,
// the picture it read, and names its file in the failure: the next failure
// that no rerun brings back shows what was on the screen.
#include "testsupport/inview.h"
#include "testsupport/useractions.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

#include <string>

namespace user = vytest::user;

namespace {

// The path a failure message names after "the picture read: ".
QString PicturePath(const std::string& message) {
  const std::string mark = "the picture read: ";
  const auto at = message.find(mark);
  return at == std::string::npos ? QString() : QString::fromStdString(message.substr(at + mark.size()));
}

TEST(RowsOnScreen, AFailedCheckKeepsThePictureItReadAndNamesItsFile) {
  // Rows that paint nothing on the rows area's background: blank rows.
  QStandardItemModel rows(4, 2);
  QTableView view;
  view.setModel(&rows);
  view.setShowGrid(false);
  view.setFocusPolicy(Qt::NoFocus);  // no current cell drawn
  view.resize(300, 200);
  ASSERT_TRUE(user::ShowActive(&view));
  ASSERT_TRUE(user::WaitFor([&view] { return vytest::ReadRowsOnScreen(&view, 3).picture.width() > 0; }));

  const ::testing::AssertionResult shown = vytest::ShowsRowsDownTo(&view, 3);
  ASSERT_FALSE(shown);
  EXPECT_NE(std::string(shown.message()).find("rows 0, 1, 2, 3 are blank"), std::string::npos) << shown.message();
  const QString path = PicturePath(shown.message());
  ASSERT_FALSE(path.isEmpty()) << shown.message();
  EXPECT_TRUE(QFileInfo(path).absolutePath().endsWith(QStringLiteral("screenshots/failed"))) << path.toStdString();
  EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("RowsOnScreen.AFailedCheck"))) << path.toStdString();
  // What the check read: the rows area, bare.
  const QImage kept(path);
  ASSERT_FALSE(kept.isNull()) << path.toStdString();
  EXPECT_EQ(kept.size(), view.viewport()->size() * kept.devicePixelRatio());
  const QRgb background = view.viewport()->palette().color(view.viewport()->backgroundRole()).rgb();
  EXPECT_EQ(kept.pixel(kept.width() / 2, kept.height() / 2), background);

  // Rows that show: nothing kept, nothing named.
  rows.setItem(0, 0, new QStandardItem(QStringLiteral("Harbour")));
  for (int row = 1; row < 4; ++row) rows.setItem(row, 0, new QStandardItem(QStringLiteral("Pier %1").arg(row)));
  const ::testing::AssertionResult drawn = vytest::DrawsRowsDownTo(&view, 3);
  EXPECT_TRUE(drawn) << drawn.message();
  EXPECT_TRUE(PicturePath(drawn.message()).isEmpty()) << drawn.message();
}

}  // namespace
