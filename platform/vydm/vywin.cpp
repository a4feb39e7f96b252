#include "vydm/vywin.h"
#include "vydm/beep.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <optional>

bool vyNumberEditFormatter::IsValid(const QString& text) const {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return true;
  bool number = false;
  trimmed.toLongLong(&number);
  return number;
}

QString vyEditFormatter::Refusal(const QString& text) const {
  return IsValid(text) ? QString() : QStringLiteral("The value is not valid.");
}

vyEdit::vyEdit() {
  OnMessage(vyWM_VERIFY, [this](WPARAM wParam, LPARAM lParam) { return OnVerify(wParam, lParam); });
}

BOOL vyEdit::Create(DWORD style, const QRect& rect, CWnd* parent, UINT id) { return CEdit::Create(style, rect, parent, id); }

void vyEdit::SetFormatter(vyEditFormatter* formatter) {
  oldFormatter_ = formatter_;
  formatter_ = formatter;
}

QString vyEdit::CtrlValue() const {
  const QString text = GetWindowText();
  return formatter_ ? formatter_->Unformat(text) : text;
}

QString vyEdit::InvalidReason() const { return formatter_ ? formatter_->Refusal(GetWindowText()) : QString(); }

void vySetVerifyReason(LPARAM lParam, const QString& reason) {
  if (auto* out = reinterpret_cast<QString*>(lParam)) *out = reason;
}

LRESULT vyEdit::OnVerify(WPARAM, LPARAM lParam) {
  const QString reason = InvalidReason();
  if (reason.isEmpty()) return 0;
  vydmGlobalData::DisplayStatus(reason, true);
  vySetVerifyReason(lParam, reason);
  return 1;
}

namespace {

// The suite's button bitmaps by button kind (20000 + kind) that the desktop
// style draws alike (and the general library's list button): new, find, save, cancel, delete, close, previous, next,
// open and help.
std::optional<QStyle::StandardPixmap> StandardButtonPixmap(UINT id) {
  switch (id) {
    case 153:  // the suite's own "new" bitmap
    case 20000: return QStyle::SP_FileIcon;
    case 1:  // the general library's list button (contacts, lookups)
    case 20001: return QStyle::SP_FileDialogContentsView;
    case 20002: return QStyle::SP_DialogSaveButton;
    case 20003: return QStyle::SP_DialogCancelButton;
    case 20004: return QStyle::SP_TrashIcon;
    case 20005: return QStyle::SP_DialogCloseButton;
    case 20007: return QStyle::SP_ArrowBack;
    case 20008: return QStyle::SP_ArrowForward;
    case 20010: return QStyle::SP_DirOpenIcon;
    case 20012: return QStyle::SP_DialogHelpButton;
    default: return std::nullopt;
  }
}

}  // namespace

QPixmap vyButtonBitmap(UINT id, bool* placeholder) {
  if (placeholder) *placeholder = false;
  if (const auto standard = StandardButtonPixmap(id); standard && qApp) {
    return QApplication::style()->standardIcon(*standard).pixmap(16, 16);
  }
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0x30, 0x50, 0x90));
  painter.setPen(Qt::NoPen);
  // A few of the suite's bitmaps have shapes of their own: open/closed
  // section arrows, the open-record arrow, the four arrows of moving
  // buttons, the file links and the attachments of a log's rows; the others
  // are marked squares.
  switch (id) {
    case 13001:  // section open: arrow down
      painter.drawPolygon(QPolygon({QPoint(3, 5), QPoint(13, 5), QPoint(8, 11)}));
      break;
    case 13002:  // section closed: arrow right
      painter.drawPolygon(QPolygon({QPoint(5, 3), QPoint(11, 8), QPoint(5, 13)}));
      break;
    case 140:  // left arrow
      painter.drawPolygon(QPolygon({QPoint(11, 3), QPoint(4, 8), QPoint(11, 13)}));
      break;
    case 141:  // right arrow
      painter.drawPolygon(QPolygon({QPoint(5, 3), QPoint(12, 8), QPoint(5, 13)}));
      break;
    case 147:  // down arrow
      painter.drawPolygon(QPolygon({QPoint(3, 5), QPoint(13, 5), QPoint(8, 12)}));
      break;
    case 149:  // up arrow
      painter.drawPolygon(QPolygon({QPoint(3, 11), QPoint(13, 11), QPoint(8, 4)}));
      break;
    case 208: {  // an entry's file links: a page with an arrow out of it
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QPen(QColor(0x30, 0x50, 0x90), 1.2));
      painter.drawPolyline(QPolygon({QPoint(8, 14), QPoint(2, 14), QPoint(2, 2), QPoint(9, 2)}));
      painter.drawLine(QPoint(7, 9), QPoint(14, 2));
      painter.drawPolyline(QPolygon({QPoint(10, 2), QPoint(14, 2), QPoint(14, 6)}));
      break;
    }
    case 19906:  // attachments: a paper clip, outlined
    case 19907: {  // an entry with attachments: the clip filled in
      QPainterPath clip;
      clip.moveTo(10, 4);
      clip.lineTo(10, 11);
      clip.arcTo(QRectF(5, 9, 5, 5), 0, -180);
      clip.lineTo(5, 3);
      clip.arcTo(QRectF(5, 1, 7, 5), 180, -180);
      clip.lineTo(12, 12);
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QPen(id == 19907 ? QColor(0x30, 0x50, 0x90) : QColor(0x70, 0x70, 0x70), 1.5));
      painter.drawPath(clip);
      break;
    }
    default:
      if (placeholder) *placeholder = true;
      painter.drawRoundedRect(QRect(2, 2, 12, 12), 2, 2);
      painter.setPen(Qt::white);
      painter.drawText(QRect(2, 2, 12, 12), Qt::AlignCenter, QString::number(id % 10));
      break;
  }
  return pixmap;
}

BOOL vyBmpButton::Create(const QString& text, DWORD style, const QRect& rect, CWnd* parent, UINT id) {
  return CButton::Create(text, style, rect, parent, id);
}

BOOL vyBmpButton::LoadBitmaps(UINT id, unsigned) {
  auto* button = qobject_cast<QPushButton*>(GetSafeHwnd());
  if (!button) return FALSE;
  bitmapId_ = id;
  // A bitmap with no picture of its own is shown as a numbered square only
  // on a button that has no text to say what it does.
  bool placeholder = false;
  const QPixmap pixmap = vyButtonBitmap(id, &placeholder);
  button->setIcon(placeholder && !button->text().isEmpty() ? QIcon() : QIcon(pixmap));
  button->setProperty("vyBitmapId", id);
  return TRUE;
}

void vyBmpButton::SetToolTipText(const QString& text) {
  if (QWidget* button = GetSafeHwnd()) button->setToolTip(text);
}

QString vyBmpButton::ToolTipText() const { return GetSafeHwnd() ? GetSafeHwnd()->toolTip() : QString(); }

vyStatusItem::vyStatusItem(CStatusBarPanes* bar, int, const QString& label, UINT id, int, int width)
    : bar_(bar), label_(label), id_(id) {
  if (!bar_) return;
  QLabel* pane = bar_->AddPane(id_, width, label_);
  pane->setToolTip(label_);
  pane->setObjectName(label_);
}

vyStatusItem::~vyStatusItem() = default;

void vyStatusItem::SetText(const QString& text) {
  if (bar_) bar_->SetPaneText(id_, text);
}

QString vyStatusItem::Text() const { return bar_ ? bar_->GetPaneText(id_) : QString(); }

namespace {
QString& StatusStore() {
  static QString text;
  return text;
}
}  // namespace

void vydmGlobalData::DisplayStatus(const QString& text, bool) {
  StatusStore() = text;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* frame = qobject_cast<QMainWindow*>(window); frame && frame->isActiveWindow()) {
      frame->statusBar()->showMessage(text);
    }
  }
}

QString vydmGlobalData::StatusText() { return StatusStore(); }

void xw_beep() { QApplication::beep(); }
