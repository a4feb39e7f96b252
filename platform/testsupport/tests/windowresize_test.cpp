// A window sized as a person drags its edge is at that size on the screen
// once the action returns, not only in the program: what a test then reads
// from the screen is the window at its new size.
#include "testsupport/useractions.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace user = vytest::user;

namespace {

std::string Text(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

// The size the X server has the window at (empty where there is no X server).
QSize SizeOnTheServer(const QWidget& window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return {};
  xcb_get_geometry_reply_t* reply =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, static_cast<xcb_window_t>(window.winId())), nullptr);
  if (!reply) return {};
  const QSize size(reply->width, reply->height);
  std::free(reply);
  return size;
}

TEST(UserResize, TheWindowIsAtItsNewSizeOnTheScreenOnceTheActionReturns) {
  if (!qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) GTEST_SKIP() << "no X server";
  QWidget window;
  window.setWindowTitle(QStringLiteral("Sized"));
  window.resize(300, 200);
  ASSERT_TRUE(user::ShowActive(&window));
  const QSize sizes[] = {{300, 380}, {300, 260}, {420, 260}};
  for (const QSize& size : sizes) {
    SCOPED_TRACE(Text(size));
    ASSERT_TRUE(user::Resize(&window, size));
    EXPECT_EQ(Text(window.size()), Text(size));
    EXPECT_EQ(Text(SizeOnTheServer(window)), Text(size * window.devicePixelRatio()));
  }
}

}  // namespace
