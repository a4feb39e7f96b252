/*
 * Runs the host program and an Xvfb server as child processes and watches the host through a
 * separate xcb connection, the way a window manager or pager would. The tests find windows by
 * walking the server's window tree for viewable titles, and send keys as events to whichever
 * window has the focus at that moment. The waits share one polling loop that gives up as soon as
 * the host ends or the X connection breaks. Sending a key or a request does not wait for its
 * effect, so a caller follows it with one of the waits before relying on the result.
 */
#include "hostonx.h"

#include "testsupport/testenv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcessEnvironment>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace hosttest {

namespace {

// The pause between two looks at a condition; a wait can overrun its deadline by about this much.
constexpr int kPollMs = 50;

// An answer of the X server, freed with the C library's free() as xcb asks.
template <class Reply>
using XReply = std::unique_ptr<Reply, decltype(&std::free)>;
template <class Reply>
XReply<Reply> Take(Reply* reply) {
  // xcb answers a failed request with a null reply. That stays null here and frees nothing, so
  // callers test the result before use.
  return XReply<Reply>(reply, &std::free);
}

}  // namespace

// ---- the X server of a test's own

OwnXServer::OwnXServer() {
  // Xvfb writes the display it took on the descriptor -displayfd names.
  xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
  // With -displayfd the server picks a free display number itself, so servers started side by side
  // do not collide. Descriptor 1 is its standard output, which QProcess reads.
  xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                        QStringLiteral("0"), QStringLiteral("1024x768x24"),
                                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  if (!xvfb_.waitForStarted(kHostPatienceMs)) {
    error_ = QStringLiteral("Xvfb did not start (Debian: apt-get install xvfb): ") + xvfb_.errorString();
    return;
  }
  QDeadlineTimer deadline(kHostPatienceMs);
  // Waiting for a whole line keeps a number from being read half written. A server that ends early
  // stops the loop before the deadline.
  while (!xvfb_.canReadLine() && xvfb_.state() == QProcess::Running && !deadline.hasExpired())
    xvfb_.waitForReadyRead(kPollMs);
  // The line "99\n" is trimmed to "99" and makes the display ":99".
  const QString number = QString::fromLatin1(xvfb_.readLine()).trimmed();
  if (number.isEmpty()) {
    error_ = QStringLiteral("Xvfb named no display: ") + QString::fromLocal8Bit(xvfb_.readAllStandardError());
    End();
    return;
  }
  display_ = QLatin1Char(':') + number;
}

OwnXServer::~OwnXServer() { End(); }

// May be called more than once: the destructor calls it again after a test has, and then finds
// nothing running. A server that ignores the request to end is killed once the patience has run
// out.
void OwnXServer::End() {
  if (xvfb_.state() == QProcess::NotRunning) return;
  xvfb_.terminate();
  if (!xvfb_.waitForFinished(kHostPatienceMs)) {
    xvfb_.kill();
    xvfb_.waitForFinished();
  }
}

// ---- the host's windows as the X server shows them

class HostOnX::XConnection {
 public:
  explicit XConnection(const QString& display) {
    int screenNumber = 0;
    // xcb_connect returns a connection object even on failure, with its error set, so the
    // destructor disconnects in either case.
    connection_ = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    // root_ and the atoms stay zero here; Usable() is false, and the host's waits then return
    // without asking the server anything.
    if (xcb_connection_has_error(connection_)) return;
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    // The display name chooses the screen: ":5.1" gives 1, so the iterator moves one step to the
    // second screen.
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    root_ = screens.data->root;
    // Asked for once here, as Title() needs both atoms for each window it looks at.
    netWmName_ = Atom("_NET_WM_NAME");
    utf8String_ = Atom("UTF8_STRING");
  }
  ~XConnection() { xcb_disconnect(connection_); }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  bool Usable() const { return !xcb_connection_has_error(connection_); }

  // The title of the window that has the keyboard, or of the first window
  // around it that has one.
  QString KeyboardWindowTitle() {
    // The focus may be on an untitled inner window, so the walk goes outwards. It ends at the
    // root, or when Parent() gets no answer, as for a window that has just gone or a focus value
    // that names no real window.
    for (xcb_window_t window = Focus(); window != XCB_NONE && window != root_; window = Parent(window)) {
      const QString title = Title(window);
      if (!title.isEmpty()) return title;
    }
    return {};
  }

  // Whether a window titled `title` is on the screen.
  bool Shows(const QString& title) { return ShowsBelow(root_, title); }

  QStringList TitlesShown() {
    QStringList titles;
    TitlesBelow(root_, titles);
    return titles;
  }

  void SendKey(XKey key, unsigned short modifiers) { SendKeysym(static_cast<xcb_keysym_t>(key), modifiers); }

  // A printable ASCII character (its keysym is its code), with Shift where
  // the keyboard gives it shifted.
  void SendCharacter(char16_t character) {
    const auto keysym = static_cast<xcb_keysym_t>(character);
    // A character missing from the unshifted level is taken to need Shift. On a US keyboard "j" is
    // found at level 0 and goes plain, while "J" is not and goes with kShift.
    const bool shifted = KeyCode(keysym, 0) == 0;
    SendKeysym(keysym, shifted ? kShift : kNoModifier);
  }

  // Sends the window manager a request about the window titled `title`
  // (_NET_ACTIVE_WINDOW, _NET_CLOSE_WINDOW), as a pager does.
  bool AskWindowManager(const char* request, const QString& title) {
    // Only viewable windows are searched, so a minimised one counts as not there. True means that
    // the request was sent, not that the window manager acted on it.
    const xcb_window_t window = FindBelow(root_, title);
    if (window == XCB_NONE) return false;
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(request);
    event.data.data32[0] = 2;  // from a pager: the request is the person's
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Window managers listen on the root window with these masks, so the message goes there and
    // names its target in event.window.
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    // xcb keeps requests in a buffer; without the flush this one could stay there while the test
    // waits for its effect.
    xcb_flush(connection_);
    return true;
  }

 private:
  void SendKeysym(xcb_keysym_t keysym, unsigned short modifiers) {
    // The key is looked up at the level that Shift selects, so that the code and the state sent
    // with it give the same character.
    const xcb_keycode_t code = KeyCode(keysym, (modifiers & kShift) ? 1 : 0);
    const xcb_window_t window = Focus();
    // A keysym the keyboard lacks, or no focus, sends nothing and tells the caller nothing.
    if (code == 0 || window == XCB_NONE) return;
    for (const uint8_t type : {uint8_t{XCB_KEY_PRESS}, uint8_t{XCB_KEY_RELEASE}}) {
      xcb_key_press_event_t event;
      std::memset(&event, 0, sizeof event);
      event.response_type = type;
      event.detail = code;
      event.time = XCB_CURRENT_TIME;
      event.root = root_;
      event.event = window;
      event.child = XCB_NONE;
      // Modifiers travel only as state bits, with no events for the modifier keys themselves:
      // Ctrl+Q is a press and a release of Q, both with state 4.
      event.state = modifiers;
      event.same_screen = 1;
      const uint32_t mask = type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
      xcb_send_event(connection_, 0, window, mask, reinterpret_cast<const char*>(&event));
    }
    xcb_flush(connection_);
  }

  xcb_atom_t Atom(const char* name) {
    // The 0 has the server create an atom it does not know yet, so XCB_ATOM_NONE means the request
    // failed.
    const auto reply = Take(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_ATOM_NONE;
  }

  xcb_window_t Focus() {
    const auto reply = Take(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return reply ? reply->focus : XCB_NONE;
  }

  xcb_window_t Parent(xcb_window_t window) {
    const auto reply = Take(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    return reply ? reply->parent : XCB_NONE;
  }

  std::vector<xcb_window_t> Children(xcb_window_t window) {
    const auto reply = Take(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!reply) return {};
    const xcb_window_t* children = xcb_query_tree_children(reply.get());
    // Copied into the vector, because the array lies inside the reply, which is freed on return.
    return {children, children + xcb_query_tree_children_length(reply.get())};
  }

  QString Title(xcb_window_t window) {
    // The length is in units of four bytes, so up to 4096 bytes of a title are read. A property of
    // another type comes back with no value and counts as no title.
    const auto reply = Take(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, netWmName_, utf8String_, 0, 1024), nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) <= 0) return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
  }

  bool Viewable(xcb_window_t window) {
    const auto reply =
        Take(xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
    // Viewable means that the window and all its ancestors are mapped; one hidden behind others
    // still counts.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  }

  bool ShowsBelow(xcb_window_t parent, const QString& title) { return FindBelow(parent, title) != XCB_NONE; }

  void TitlesBelow(xcb_window_t parent, QStringList& titles) {
    // The server lists children from the bottom of the stack up, which gives the order of the
    // titles; a parent's title comes before those inside it.
    for (const xcb_window_t child : Children(parent)) {
      if (!Viewable(child)) continue;
      if (const QString title = Title(child); !title.isEmpty()) titles << title;
      TitlesBelow(child, titles);
    }
  }

  xcb_window_t FindBelow(xcb_window_t parent, const QString& title) {
    for (const xcb_window_t child : Children(parent)) {
      // Nothing below an unmapped window can be viewable, so its whole subtree is skipped.
      if (!Viewable(child)) continue;
      if (Title(child) == title) return child;
      // The search goes down because a window manager may put a program's window inside a frame of
      // its own.
      if (const xcb_window_t found = FindBelow(child, title); found != XCB_NONE) return found;
    }
    return XCB_NONE;
  }

  // The key that gives `keysym` on the server's keyboard, unshifted (level
  // 0) or shifted (level 1); 0 for none.
  xcb_keycode_t KeyCode(xcb_keysym_t keysym, int level = 0) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // Keycodes lie within 8 to 255, so the count is at most 248 and fits the byte.
    const uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    const auto reply = Take(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr));
    if (!reply || reply->keysyms_per_keycode == 0) return 0;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    // The table holds keysyms_per_keycode entries for each key in turn. With 7 per key and a
    // lowest keycode of 8, keycode 38 is key 30, and its shifted keysym is at 30 * 7 + 1 = 211.
    for (int key = 0; key < count; ++key)
      if (level < reply->keysyms_per_keycode && keysyms[key * reply->keysyms_per_keycode + level] == keysym) return static_cast<xcb_keycode_t>(setup->min_keycode + key);
    return 0;
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
  xcb_atom_t netWmName_ = XCB_ATOM_NONE;
  xcb_atom_t utf8String_ = XCB_ATOM_NONE;
};

// ---- the host

HostOnX::HostOnX(const QString& display, const QStringList& arguments, QProcessEnvironment environment)
    : x_(std::make_unique<XConnection>(display)) {
  // Set over whatever the caller's environment holds, so that the host opens its windows on the
  // server that x_ watches.
  environment.insert(QStringLiteral("DISPLAY"), display);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  host_.setProcessEnvironment(environment);
  // In files, so that what it writes never waits for the test to read it.
  const QDir output(vytest::MakeTestFolder(QStringLiteral("host-output")));
  errorFile_ = output.filePath(QStringLiteral("stderr.txt"));
  host_.setStandardOutputFile(output.filePath(QStringLiteral("stdout.txt")));
  host_.setStandardErrorFile(errorFile_);
  host_.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("qzhost")), arguments);
  // The result is not needed: a host that did not start is not running, and the waits return false
  // for it.
  host_.waitForStarted(kHostPatienceMs);
}

HostOnX::~HostOnX() {
  if (host_.state() == QProcess::NotRunning) return;
  // Killed rather than asked, as a host left by a failed test may be sitting in a question.
  host_.kill();
  host_.waitForFinished();
}

bool HostOnX::WaitWhileRunning(const std::function<bool()>& until, int ms) {
  QDeadlineTimer deadline(ms);
  while (host_.state() == QProcess::Running && x_->Usable()) {
    // Tested before the deadline, so a wait of 0 ms still looks once; tests use that to ask
    // whether a window is there now.
    if (until()) return true;
    if (deadline.hasExpired()) return false;
    host_.waitForFinished(kPollMs);  // the pause, in which QProcess notes an end
  }
  return false;
}

bool HostOnX::WaitForWindow(const QString& title, int ms) {
  return WaitWhileRunning([&] { return x_->Shows(title); }, ms);
}

bool HostOnX::WaitUntilGone(const QString& title, int ms) {
  (void)WaitWhileRunning([&] { return !x_->Shows(title); }, ms);
  // The loop's false may mean a timeout, an ended host or a lost server. Only the first leaves the
  // window standing, so the three are told apart here.
  return !Running() || !x_->Usable() || !x_->Shows(title);
}

bool HostOnX::WaitForKeyboardOn(const QString& title, int ms) {
  return WaitWhileRunning([&] { return x_->KeyboardWindowTitle() == title; }, ms);
}

QString HostOnX::WaitForKeyboardOnOneOf(const QStringList& titles, int ms) {
  QString found;
  (void)WaitWhileRunning(
      [&] {
        // Read once and kept, as the focus may move before a second look.
        const QString keyboard = x_->KeyboardWindowTitle();
        if (titles.contains(keyboard)) found = keyboard;
        return !found.isEmpty();
      },
      ms);
  return found;
}

QString HostOnX::KeyboardWindowTitle() { return x_->KeyboardWindowTitle(); }

QStringList HostOnX::WindowsShown() { return x_->TitlesShown(); }

void HostOnX::Key(XKey key, unsigned short modifiers) { x_->SendKey(key, modifiers); }

void HostOnX::Type(const QString& text) {
  // The focus is looked up anew for each character, so text follows the keyboard if it moves
  // meanwhile.
  for (const QChar character : text) x_->SendCharacter(character.unicode());
}

bool HostOnX::Activate(const QString& title) { return x_->AskWindowManager("_NET_ACTIVE_WINDOW", title); }

bool HostOnX::Close(const QString& title) { return x_->AskWindowManager("_NET_CLOSE_WINDOW", title); }

bool HostOnX::Running() const { return host_.state() == QProcess::Running; }

void HostOnX::Terminate() { host_.terminate(); }

HostOnX::End HostOnX::WaitForEnd(int ms) {
  End end;
  // waitForFinished() also returns false for a process that had ended before the call, as after an
  // earlier wait noticed it; the state settles that.
  end.ended = host_.waitForFinished(ms) || host_.state() == QProcess::NotRunning;
  end.crashed = host_.exitStatus() == QProcess::CrashExit;
  end.exitCode = host_.exitCode();
  QFile errors(errorFile_);
  // Read even when the host runs on, and then holds what it has written so far.
  if (errors.open(QIODevice::ReadOnly)) end.errors = QString::fromLocal8Bit(errors.readAll());
  return end;
}

std::string KeyboardOn(HostOnX& host) {
  const QString picture =
      vytest::SaveFailurePicture(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), QStringLiteral("keyboard"));
  return QStringLiteral("the keyboard is on \"%1\"; on the screen: \"%2\"; the screen: %3")
      .arg(host.KeyboardWindowTitle(), host.WindowsShown().join(QStringLiteral("\", \"")), picture)
      .toStdString();
}

bool HoldsSanitizerReport(const QString& errors) {
  return errors.contains(QLatin1String("ERROR: AddressSanitizer")) || errors.contains(QLatin1String("runtime error:"));
}

}  // namespace hosttest
