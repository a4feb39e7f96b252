/*
 * Draws the program's icon in code, registers it under a fixed id and sets it as the application's
 * window icon.
 */
#include "host/programicon.h"

#include "win/module.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr UINT kAppIconId = 1;

QIcon DrawProgramIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0x1f, 0x4e, 0x8c));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRect(1, 1, 30, 30), 6, 6);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(14);
  painter.setFont(font);
  painter.drawText(QRect(1, 1, 30, 30), Qt::AlignCenter, QStringLiteral("QZ"));
  return QIcon(pixmap);
}

}  // namespace

HICON UseProgramIcon() {
  HMODULE program = GetModuleHandleA(nullptr);
  HICON icon = LoadIconA(program, kAppIconId);
  // Drawn only when the id yields no icon yet, so later calls can find the registered one; the
  // second load fetches the handle for it.
  if (!icon) {
    vyRegisterIcon(program, kAppIconId, DrawProgramIcon());
    icon = LoadIconA(program, kAppIconId);
  }
  if (icon) QApplication::setWindowIcon(*icon);
  return icon;
}
