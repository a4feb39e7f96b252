#include "mfc/msgbox.h"

#include "mfc/boxkeys.h"
#include "mfc/dialogowner.h"
#include "mfc/vygetapp.h"
#include "mfc/winapp.h"
#include "win/resources.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <utility>
#include <vector>

namespace {

AfxHelpHandler& HelpHandler() {
  static AfxHelpHandler handler;
  return handler;
}

// The dialog commands as the answers of a box.
constexpr int kOk = static_cast<int>(IDOK);
constexpr int kCancel = static_cast<int>(IDCANCEL);

struct ButtonSpec {
  QMessageBox::StandardButton button;
  int id;
};

std::vector<ButtonSpec> ButtonsOf(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, kOk}, {QMessageBox::Cancel, kCancel}};
    case MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, kCancel}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, kCancel}};
    default: return {{QMessageBox::Ok, kOk}};
  }
}

QMessageBox::Icon IconOf(UINT style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

size_t DefaultIndex(UINT style, size_t count) {
  const size_t index = (style & MB_DEFMASK) >> 8;
  return index < count ? index : 0;
}

}  // namespace

void KeepOpenOnClick(QAbstractButton* button, std::function<void()> act) {
  // A message box closes on a click of any of its buttons: the button loses
  // that connection and does `act` alone.
  QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
  QObject::connect(button, &QAbstractButton::clicked, button, [act = std::move(act)] { act(); });
}

void vyFitBoxToTitle(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  // Title bars show their text bold; the icon and the buttons beside it
  // take about a title bar's height each, and there are margins.
  QFont font = box.font();
  font.setBold(true);
  constexpr int kTitleBarPieces = 5;
  const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) +
                    kTitleBarPieces * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                grid->columnCount());
}

namespace {

// The keys of a box: characters typed into it are dropped.
class TypedCharacters : public QObject {
 public:
  explicit TypedCharacters(QWidget* box) : QObject(box), box_(box) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != box_) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    return !text.isEmpty() && text.front().isPrint();
  }

 private:
  QWidget* box_;
};

}  // namespace

void TakeNoTypedAnswer(QWidget* box) {
  if (box && qApp) qApp->installEventFilter(new TypedCharacters(box));
}

namespace {

// A box minimised by the window manager is shown again once the change has
// gone through.
class NeverMinimised : public QObject {
 public:
  explicit NeverMinimised(QWidget* box) : QObject(box), box_(box) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == box_ && event->type() == QEvent::WindowStateChange && box_->isMinimized()) {
      QTimer::singleShot(0, this, [box = box_] {
        box->setWindowState(box->windowState() & ~Qt::WindowMinimized);
        box->show();
        box->raise();
        box->activateWindow();
      });
    }
    return false;
  }

 private:
  QWidget* box_;
};

}  // namespace

void vyBoxFrame(QWidget* box) {
  if (!box) return;
  vyTakeAsBox(box);
  box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                      (box->windowFlags() & Qt::WindowStaysOnTopHint));
  box->installEventFilter(new NeverMinimised(box));
}

namespace {

// How long the window system is given to hand the keyboard on from a box
// that closed, before the program asks for the window the box was over.
constexpr int kHandOnPatienceMs = 2000;

// Whether the window system gave the keyboard to a window of the program
// other than `gone` (a box that closed, until the change reaches it).
bool KeyboardHandedOn(const QWindow* gone) {
  const QWindow* focus = QGuiApplication::focusWindow();
  return focus && focus != gone;
}

// Runs the event loop, but for what is typed and clicked, until the window
// system handed the keyboard on from `gone`, or the patience is out.
void WaitForKeyboardHandedOn(const QWindow* gone) {
  if (KeyboardHandedOn(gone)) return;
  QEventLoop loop;
  QTimer patience;
  patience.setSingleShot(true);
  QObject::connect(&patience, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &loop, [&loop, gone] {
    if (KeyboardHandedOn(gone)) loop.quit();
  });
  patience.start(kHandOnPatienceMs);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

void vyActivateAgainAfterBox(const QWidget& box, QWidget* back) {
  const QPointer<QWidget> window(back);
  // With no window to give the keyboard back to, there is nothing to wait
  // for: the program goes on at once.
  if (!window || !window->isVisible()) return;
  const QWindow* gone = box.windowHandle();
  // Only on an X server can a window manager hand the keyboard on.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) WaitForKeyboardHandedOn(gone);
  if (window && window->isVisible() && !KeyboardHandedOn(gone)) window->activateWindow();
}

namespace {

// A box without an owner belongs to the window the person works in.
int ShowBox(HWND owner, const QString& text, const QString& caption, UINT style, UINT helpContext) {
  const std::vector<ButtonSpec> buttons = ButtonsOf(style);
  const size_t defaultIndex = DefaultIndex(style, buttons.size());
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return buttons[defaultIndex].id;
  if (!owner) owner = vyDialogOwner();
  const QPointer<QWidget> back = owner ? owner->window() : nullptr;
  QMessageBox box(IconOf(style), caption, text, QMessageBox::NoButton, owner);
  box.setObjectName(QStringLiteral("afxMessageBox"));
  box.setProperty("afxStyle", style);
  box.setProperty("afxHelpContext", helpContext);
  if (style & MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  vyBoxFrame(&box);
  for (const ButtonSpec& spec : buttons) box.addButton(spec.button);
  box.setDefaultButton(buttons[defaultIndex].button);
  TakeNoTypedAnswer(&box);
  if (style & MB_HELP) {
    // Help asks for the box's context and leaves the box open.
    KeepOpenOnClick(box.addButton(QMessageBox::Help), [helpContext] {
      if (HelpHandler()) {
        HelpHandler()(helpContext);
      } else {
        VYGetApp()->HtmlHelp(helpContext, HH_HELP_CONTEXT);
      }
    });
  }
  vyFitBoxToTitle(box);
  const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  vyActivateAgainAfterBox(box, back);
  for (const ButtonSpec& spec : buttons) {
    if (spec.button == pressed) return spec.id;
  }
  // Closed from its frame: Cancel where there is one, else the only button.
  for (const ButtonSpec& spec : buttons) {
    if (spec.id == kCancel) return kCancel;
  }
  return buttons.size() == 1 ? buttons.front().id : buttons[defaultIndex].id;
}

}  // namespace

// Captioned with the name of the application whose module is current (the
// component's own), as the framework's boxes are; the program's name (as a
// person knows it) only where no application object is current.
int AfxMessageBox(const QString& text, UINT style, UINT helpContext) {
  const CWinApp* app = AfxGetApp();
  const QString caption = app && !app->m_pszAppName.isEmpty() ? QString(app->m_pszAppName) : ProgramName();
  return ShowBox(nullptr, text, caption, style, helpContext);
}

int MessageBoxW(HWND owner, const QString& text, const QString& caption, UINT style) {
  return ShowBox(owner, text, caption, style & ~MB_HELP, 0);
}

AfxHelpHandler AfxSetHelpHandler(AfxHelpHandler handler) { return std::exchange(HelpHandler(), std::move(handler)); }
