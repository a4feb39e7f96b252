// The user actions on the windows a step opens: modal windows and pop-ups
// reached while they run, buttons found by their text, and windows waited
// for until they open or close (useractions.h).
#include "useractions.h"

#include "readiness.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <vector>

namespace vytest::user {
namespace {

constexpr int kWatchMs = 10;

// The watches for a window armed and not yet answered, with what they
// wait for.
struct Watch {
  QPointer<QTimer> poll;
  const char* what;
};
std::vector<Watch>& Watches() {
  static std::vector<Watch> watches;
  return watches;
}

// How many watches are acting on their window now.
int& Acting() {
  static int acting = 0;
  return acting;
}

// Polls for a window that `found` names, other than `before` (the one up
// when armed), and runs `act` on it once; fails the test after `timeoutMs`
// (the actions' patience when negative).  The poll, which ends itself once
// it acted or failed.
QPointer<QTimer> OnNextWindow(QWidget* up, const std::function<QWidget*()>& found, std::function<void(QWidget*)> act,
                              int timeoutMs, const char* what) {
  if (timeoutMs < 0) timeoutMs = Patience::Milliseconds();
  const QPointer<QWidget> before = up;
  auto* poll = new QTimer(qApp);
  auto waited = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, poll, [=] {
    QWidget* window = found();
    if (window && window != before.data()) {
      poll->stop();
      poll->deleteLater();
      ++Acting();
      act(window);
      --Acting();
      return;
    }
    if ((*waited += poll->interval()) >= timeoutMs) {
      poll->stop();
      poll->deleteLater();
      ADD_FAILURE() << "no " << what << " opened within " << timeoutMs << " ms; the active modal window: "
                    << Describe(QApplication::activeModalWidget())
                    << "; the keyboard focus: " << Describe(QGuiApplication::focusWindow());
    }
  });
  poll->start(kWatchMs);
  auto& watches = Watches();
  watches.erase(std::remove_if(watches.begin(), watches.end(), [](const Watch& w) { return !w.poll || !w.poll->isActive(); }),
                watches.end());
  watches.push_back({poll, what});
  return poll;
}

// The active modal window that opened since `before` was and that `is`
// accepts, once it has the keyboard focus.
QWidget* ActiveModalOtherThan(const QPointer<QWidget>& before, const std::function<bool(QWidget*)>& is) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || modal == before.data() || !modal->isVisible() || (is && !is(modal))) return nullptr;
  const bool focused = modal->windowHandle() == QGuiApplication::focusWindow();
  // Offscreen, no window system hands the new window the focus.
  if (!focused && QGuiApplication::platformName() == QLatin1String("offscreen")) modal->activateWindow();
  return focused ? modal : nullptr;
}

int FailuresSoFar() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  int failures = 0;
  if (test)
    for (int n = 0; n < test->result()->total_part_count(); ++n) failures += test->result()->GetTestPartResult(n).failed();
  return failures;
}

// Runs `act` on a modal window; a step of it that failed and left the
// window open closes the window, so that the test goes on to its end
// instead of waiting on a window no step will answer.
void ActOnModal(QWidget* modal, const std::function<void(QWidget*)>& act) {
  const int failures = FailuresSoFar();
  const QPointer<QWidget> window = modal;
  act(modal);
  if (FailuresSoFar() == failures || !window || !window->isVisible()) return;
  if (auto* dialog = qobject_cast<QDialog*>(window.data())) {
    dialog->done(QDialog::Rejected);
  } else {
    window->close();
  }
}

QPointer<QTimer> WatchForModal(std::function<bool(QWidget*)> is, std::function<void(QWidget* modal)> act,
                               int timeoutMs) {
  const QPointer<QWidget> before = QApplication::activeModalWidget();
  return OnNextWindow(
      before.data(), [before, is = std::move(is)] { return ActiveModalOtherThan(before, is); },
      [act = std::move(act)](QWidget* modal) { ActOnModal(modal, act); }, timeoutMs, "modal window");
}

// The texts of the visible buttons of `window`, for a failure.
QString ButtonTexts(QWidget* window) {
  QStringList texts;
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    if (button->isVisible()) texts << QStringLiteral("\"%1\"").arg(button->text());
  return texts.join(QStringLiteral(", "));
}

// Notes what a modal window shows, and saves its picture when asked.
void See(QWidget* modal, ModalSeen* seen, const QString& screenshot) {
  if (seen) {
    ++seen->shown;
    seen->title = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      seen->text = box->text();
      seen->details = box->informativeText();
    }
  }
  if (!screenshot.isEmpty()) EXPECT_TRUE(SaveScreenshot(modal, screenshot));
}

}  // namespace

QAbstractButton* ButtonNamed(QWidget* window, const QString& text) {
  if (!window) return nullptr;
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    if (button->isVisible() && button->text().remove(u'&') == text) return button;
  return nullptr;
}

void ClickButton(QWidget* window, const QString& text) {
  if (QAbstractButton* button = ButtonNamed(window, text)) {
    Click(button);
    return;
  }
  ADD_FAILURE() << "no button \"" << text.toStdString() << "\" in " << Describe(window)
                << (window ? "; its buttons: " + ButtonTexts(window).toStdString() : std::string());
}

void OnNextModal(std::function<void(QWidget* modal)> act, int timeoutMs) {
  (void)WatchForModal({}, std::move(act), timeoutMs);
}

void OnNextModalThat(std::function<bool(QWidget* modal)> is, std::function<void(QWidget* modal)> act, int timeoutMs) {
  (void)WatchForModal(std::move(is), std::move(act), timeoutMs);
}

bool RunModal(const std::function<void()>& open, std::function<void(QWidget* modal)> act, int timeoutMs) {
  bool acted = false;
  const QPointer<QTimer> watch = WatchForModal(
      {},
      [&acted, act = std::move(act)](QWidget* modal) {
        acted = true;
        act(modal);
      },
      timeoutMs);
  open();
  if (!acted && watch && watch->isActive()) {
    // Nothing opened while `open` ran: nothing may act later either.
    watch->stop();
    watch->deleteLater();
    ADD_FAILURE() << "no modal window opened; the keyboard focus: " << Describe(QGuiApplication::focusWindow());
  }
  return acted;
}

void AnswerNextModal(const QString& button, ModalSeen* seen, const QString& screenshot) {
  OnNextModal([=](QWidget* modal) {
    See(modal, seen, screenshot);
    ClickButton(modal, button);
  });
}

void AnswerNextModal(Qt::Key key, ModalSeen* seen, const QString& screenshot) {
  OnNextModal([=](QWidget* modal) {
    See(modal, seen, screenshot);
    Key(key);
  });
}

bool WaitForNoModal(int timeoutMs) {
  if (WaitFor([] { return QApplication::activeModalWidget() == nullptr; }, timeoutMs)) return true;
  ADD_FAILURE() << "a modal window is still open after " << timeoutMs
                << " ms: " << Describe(QApplication::activeModalWidget());
  return false;
}

void OnNextPopup(std::function<void(QWidget* popup)> act, int timeoutMs) {
  const auto shown = []() -> QWidget* {
    QWidget* popup = QApplication::activePopupWidget();
    return popup && popup->isVisible() ? popup : nullptr;
  };
  OnNextWindow(QApplication::activePopupWidget(), shown, std::move(act), timeoutMs, "pop-up");
}

QWidget* WaitForWindow(const QString& title, int timeoutMs) {
  QWidget* found = nullptr;
  (void)WaitFor(
      [&] {
        found = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
          if (window->isVisible() && window->windowTitle() == title) found = window;
        return found && found->windowHandle() && found->windowHandle()->isExposed();
      },
      timeoutMs);
  if (found && found->windowHandle() && found->windowHandle()->isExposed()) return found;
  QStringList shown;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) shown << QString::fromStdString(Describe(window));
  ADD_FAILURE() << "no window \"" << title.toStdString() << "\" showed within " << timeoutMs
                << " ms; shown: " << shown.join(QStringLiteral(", ")).toStdString();
  return nullptr;
}

int TitleBarWidthNeeded(const QWidget* window) {
  QFont font = window->font();
  font.setBold(true);
  constexpr int kIconAndButtons = 4;
  return QFontMetrics(font).horizontalAdvance(window->windowTitle()) +
         kIconAndButtons * window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
}

bool AWatchIsArmedOrActing() {
  return Acting() > 0 ||
         std::any_of(Watches().begin(), Watches().end(), [](const Watch& w) { return w.poll && w.poll->isActive(); });
}

ArmedWatch::ArmedWatch() { ++Acting(); }
ArmedWatch::~ArmedWatch() { --Acting(); }

void EndWatchesOfTheTest() {
  for (const Watch& watch : Watches()) {
    if (!watch.poll || !watch.poll->isActive()) continue;
    watch.poll->stop();
    watch.poll->deleteLater();
    ADD_FAILURE() << "the test ended before the " << watch.what << " it waited for opened";
  }
  Watches().clear();
}

}  // namespace vytest::user
