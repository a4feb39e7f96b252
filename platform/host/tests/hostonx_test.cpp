// The host program itself on an X server, where how it ends counts: the X
// server going away under its desktop, as when a person logs out, ends it
// with the lost display's exit status, without a crash.

#include "hostonx.h"

#include "testsupport/testenv.h"

#include <gtest/gtest.h>

namespace {

using hosttest::HostOnX;

const QString kDesktop = QStringLiteral("Corvell (QZ)");

QStringList OnAFolderOfItsOwn() {
  return {QStringLiteral("--data-folder"), vytest::MakeTestFolder(QStringLiteral("host-data"))};
}

TEST(HostOnX, TheDisplayGoingAwayUnderTheDesktopEndsTheHostWithItsStatusAndNoCrash) {
  hosttest::OwnXServer server;
  ASSERT_FALSE(server.Display().isEmpty()) << server.Error().toStdString();
  HostOnX host(server.Display(), OnAFolderOfItsOwn());
  ASSERT_TRUE(host.WaitForWindow(kDesktop));
  server.End();
  const HostOnX::End end = host.WaitForEnd();
  ASSERT_TRUE(end.ended);
  EXPECT_FALSE(end.crashed) << end.errors.toStdString();
  EXPECT_EQ(end.exitCode, 1) << end.errors.toStdString();  // Qt's own for a lost X server
  EXPECT_FALSE(hosttest::HoldsSanitizerReport(end.errors)) << end.errors.toStdString();
}

}  // namespace
