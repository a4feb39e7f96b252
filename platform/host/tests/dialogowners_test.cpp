// Every dialog, message box and pop-up that a task window opens belongs to
// that window, whether the window opens it itself or through the suite's
// services: it opens over the window with the program's icon, and once the
// person has closed it the window is the active one again and the next key
// the person types lands in the control they see focused, never in the
// desktop (whose task list would take it as a choice of task).

#include "desktopsession.h"

#include "customlogs/logentrydlg.h"
#include "customlogs/tests/customlogtesting.h"
#include "hqm/messagebox.h"
#include "mfc/afxwin.h"
#include "mfc/helpviewer.h"
#include "mfc/vygetapp.h"
#include "testsupport/readiness.h"
#include "testsupport/testenv.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTableView>
#include <QWindow>

#include <functional>
#include <vector>

namespace {

using vytest::DesktopSession;
namespace user = vytest::user;

QWidget* Control(QWidget* window, UINT id) {
  CWnd* control = window ? CWnd::FromHandle(window)->GetDlgItem(id) : nullptr;
  return control ? control->GetSafeHwnd() : nullptr;
}

// The widget that receives the next key the person presses (before any
// widget passes it on); null when none does.  Shift is pressed: a key that
// lands wherever the keyboard is and changes nothing there.
class KeyWatch : public QObject {
 public:
  KeyWatch() { qApp->installEventFilter(this); }
  QPointer<QWidget> receiver;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && !receiver && watched->isWidgetType())
      receiver = static_cast<QWidget*>(watched);
    return false;
  }
};

QWidget* WhereAKeyLands() {
  const KeyWatch watch;
  user::Key(Qt::Key_Shift);
  return watch.receiver;
}

std::string Named(const QWidget* widget) {
  if (!widget) return "nothing";
  return std::string(widget->metaObject()->className()) + " in " + user::Describe(widget->window());
}

// What a dialog showed as it opened: its title, the window it stood over
// and its title bar's icon.
struct Opened {
  QString title;
  QPointer<QWidget> over;
  QImage icon;
};

constexpr int kTitleBarIcon = 16;

Opened Seen(QWidget* dialog) {
  QWindow* transientParent = dialog->windowHandle() ? dialog->windowHandle()->transientParent() : nullptr;
  QWidget* over = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (transientParent && window->windowHandle() == transientParent) over = window;
  return {dialog->windowTitle(), over, dialog->windowIcon().pixmap(kTitleBarIcon).toImage()};
}

class DialogOwners : public ::testing::Test {
 protected:
  void SetUp() override {
    // The user's first day: nothing printed yet.
    RegDeleteTree(HKEY_CURRENT_USER, VYGetApp()->RegistryPath() + QStringLiteral("\\Task Options"));
    host_ = std::make_unique<DesktopSession>(DesktopSession::AsTheHost{});
    ASSERT_TRUE(host_->Started()) << host_->Error().toStdString();
  }
  void TearDown() override {
    host_.reset();
    EXPECT_EQ(unanswered_.Texts(), QStringList()) << "boxes no step answered";
  }

  QWidget* Desktop() { return host_->Desktop().MainWindow(); }

  // Opens a task from the desktop and waits for its window to be active.
  QWidget* OpenTask(const QString& task, const QString& title) {
    if (!host_->ChooseTask(task)) return nullptr;
    QWidget* window = user::WaitForWindow(title);
    return window && user::ShowActive(window) ? window : nullptr;
  }

  // "Permits Entry" on job J-100, which holds one permit: the grid shows it
  // and the new row.
  QWidget* OpenPermitsOnAJob() {
    QWidget* entry = OpenTask(QStringLiteral("Permits Entry"), QStringLiteral("Permits Entry"));
    // (The log's data is there once its entry window first opened.)
    if (entry && !permitAdded_) customlogtest::AddEntry(QStringLiteral("Permits"), QStringLiteral("BP-2291"));
    permitAdded_ = true;
    auto* job = entry ? Control(entry, kLogEntryJobSelector)->findChild<QLineEdit*>() : nullptr;
    if (!job) return nullptr;
    user::Click(job);
    user::Type(QStringLiteral("J-100"));
    user::Key(Qt::Key_Tab);
    const bool chosen = user::WaitFor([job] { return job->text() == QStringLiteral("Harbour Offices (J-100)"); });
    return chosen ? entry : nullptr;
  }

  // The Correspondence Log on job J-100, the keyboard in its new row.
  QWidget* OpenLogOnAJob() {
    QWidget* log = OpenTask(QStringLiteral("Correspondence Log"), QStringLiteral("Correspondence Log"));
    auto* grid = log ? log->findChild<QTableView*>() : nullptr;
    if (!grid) return nullptr;
    user::Type(QStringLiteral("J-100"));  // into its job field, which has the focus
    user::Key(Qt::Key_Tab);
    return user::WaitFor([grid] { return grid->isAncestorOf(user::FocusWidget()); }) ? log : nullptr;
  }

  // The module's messages as boxes the person answers.
  hqmMessageBoxSink boxes_;
  hqmScopedMessageSink scope_{boxes_};
  user::UnansweredBoxes unanswered_;
  std::unique_ptr<DesktopSession> host_;
  bool permitAdded_ = false;
};

// One dialog of a task window: the window it is opened from, and what the
// person does to open it there and close it again (each window that opens
// noted as it opens).
struct Case {
  const char* dialog;
  std::function<QWidget*()> window;
  std::function<void(QWidget* window, std::vector<Opened>& opened)> use;
};

// Notes the next modal window as it opens and lets `act` close it.
void OnNextDialog(std::vector<Opened>& opened, std::function<void(QWidget*)> act) {
  user::OnNextModal([&opened, act = std::move(act)](QWidget* dialog) {
    opened.push_back(Seen(dialog));
    act(dialog);
  });
}

// The button of `window` whose tool tip is `tip` (the picture buttons have
// no text).
QAbstractButton* ButtonTipped(QWidget* window, const QString& tip) {
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    if (button->isVisible() && button->toolTip() == tip) return button;
  ADD_FAILURE() << user::Describe(window) << " shows no button \"" << tip.toStdString() << "\"";
  return nullptr;
}

TEST_F(DialogOwners, EachDialogOfATaskWindowOpensOverItAndGivesTheKeyboardBackToIt) {
  const QImage programsIcon = Desktop()->windowIcon().pixmap(kTitleBarIcon).toImage();
  const auto setup = [this] { return OpenTask(QStringLiteral("Custom Log Setup"), QStringLiteral("Custom Log Setup")); };
  const auto permits = [this] { return OpenPermitsOnAJob(); };
  const auto log = [this] { return OpenLogOnAJob(); };
  const Case cases[] = {
      {"the address book's Setup Company after \"Create a contact?\"", log,
       [](QWidget*, std::vector<Opened>& opened) {
         user::Type(QStringLiteral("03/02/2026"));
         user::Key(Qt::Key_Tab);
         user::Type(QStringLiteral("Clara Vance"));  // From: no contact of that name
         OnNextDialog(opened, [&opened](QWidget*) {  // Create a contact? A new company.
           OnNextDialog(opened, [](QWidget* company) { user::ClickButton(company, QStringLiteral("OK")); });
           user::Key(Qt::Key_Return);
         });
         user::Key(Qt::Key_Return);
       }},
      {"the address book's selector", log,
       [](QWidget* window, std::vector<Opened>& opened) {
         user::Type(QStringLiteral("03/02/2026"));
         user::Key(Qt::Key_Tab);
         OnNextDialog(opened, [](QWidget* selector) { user::ClickButton(selector, QStringLiteral("Cancel")); });
         user::Click(ButtonTipped(window, QStringLiteral("List Contacts")));
       }},
      {"the attachments dialog", permits,
       [](QWidget* window, std::vector<Opened>& opened) {
         // A click in the permit's attachments cell opens it.
         auto* grid = window->findChild<QTableView*>();
         OnNextDialog(opened, [](QWidget* attachments) { user::ClickButton(attachments, QStringLiteral("Cancel")); });
         user::Click(grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center());
         ASSERT_TRUE(user::WaitFor([&opened] { return !opened.empty(); }));
       }},
      {"message box (Custom Log Setup's question before a delete)", setup,
       [](QWidget* window, std::vector<Opened>& opened) {
         OnNextDialog(opened, [](QWidget* box) { user::ClickButton(box, QStringLiteral("No")); });
         user::ClickButton(window, QStringLiteral("Delete"));
       }},
      {"the column designer of Custom Log Setup", setup,
       [](QWidget* window, std::vector<Opened>& opened) {
         OnNextDialog(opened, [](QWidget* designer) { user::ClickButton(designer, QStringLiteral("Cancel")); });
         user::ClickButton(window, QStringLiteral("Change Columns..."));
       }},
      {"Find Job", permits,
       [](QWidget* window, std::vector<Opened>& opened) {
         OnNextDialog(opened, [](QWidget* find) { user::ClickButton(find, QStringLiteral("Cancel")); });
         user::Click(ButtonTipped(window, QStringLiteral("List Jobs")));
       }},
      {"Print to PDF and the print's result", permits,
       [](QWidget* window, std::vector<Opened>& opened) {
         OnNextDialog(opened, [&opened](QWidget*) {
           OnNextDialog(opened, [](QWidget*) { user::Key(Qt::Key_Return); });
           user::Key(Qt::Key_Return);
         });
         user::Click(Control(window, kLogEntryPrint));
       }},
      {"Help", permits,
       [](QWidget*, std::vector<Opened>& opened) {
         user::Key(Qt::Key_F1);
         ASSERT_TRUE(user::WaitFor([] { return vyHelpViewer::Window() && vyHelpViewer::Window()->isVisible(); }));
         opened.push_back(Seen(vyHelpViewer::Window()));
         user::Key(Qt::Key_Escape);
         ASSERT_TRUE(user::WaitFor([] { return !vyHelpViewer::Window(); }));
       }},
      {"\"Nothing to print yet.\"", [this] { return Desktop(); },
       [this](QWidget*, std::vector<Opened>& opened) {
         OnNextDialog(opened, [](QWidget*) { user::Key(Qt::Key_Return); });
         ASSERT_TRUE(host_->ChooseTask(QStringLiteral("Inspections Print")));
       }},
      {"the custom-log upgrade question (QZ0106) as Custom Log Setup closes after a change",
       [this] { return Desktop(); },
       [this](QWidget*, std::vector<Opened>& opened) {
         QWidget* setup = OpenTask(QStringLiteral("Custom Log Setup"), QStringLiteral("Custom Log Setup"));
         ASSERT_NE(setup, nullptr);
         bool designed = false;
         user::OnNextModal([&designed](QWidget*) {  // the new log's name
           user::OnNextModal([&designed](QWidget* designer) {
             user::Type(QStringLiteral("Topic"));
             user::ClickButton(designer, QStringLiteral("OK"));
             designed = true;
           });
           user::Type(QStringLiteral("Safety Meetings"));
           user::Key(Qt::Key_Return);
         });
         user::ClickButton(setup, QStringLiteral("New..."));
         ASSERT_TRUE(user::WaitFor([&designed] { return designed; }));
         ASSERT_TRUE(user::WaitForNoModal());
         OnNextDialog(opened, [](QWidget* question) { user::ClickButton(question, QStringLiteral("No")); });
         user::ClickButton(setup, QStringLiteral("Close"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    QWidget* window = c.window();
    ASSERT_NE(window, nullptr);
    std::vector<Opened> opened;
    c.use(window, opened);
    ASSERT_TRUE(user::WaitForNoModal());
    EXPECT_FALSE(opened.empty());
    for (const Opened& dialog : opened) {
      EXPECT_EQ(dialog.over, window) << dialog.title.toStdString() << " opened over " << user::Describe(dialog.over);
      EXPECT_EQ(dialog.icon, programsIcon) << dialog.title.toStdString() << " shows another icon";
    }
    EXPECT_TRUE(user::WaitFor([window] { return QApplication::activeWindow() == window; }))
        << "the active window is " << user::Describe(QApplication::activeWindow());
    QWidget* focused = window->focusWidget();
    EXPECT_NE(focused, nullptr) << "no control of " << user::Describe(window) << " has the focus";
    QWidget* landed = WhereAKeyLands();
    EXPECT_EQ(landed, focused) << "a key landed in " << Named(landed) << ", not in " << Named(focused);
    host_->CloseTaskWindows();
    user::EndWatchesOfTheTest();  // a window a row waited for in vain is not the next row's
  }
}

}  // namespace
