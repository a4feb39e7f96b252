// What the platform keeps in a static of its own for the running
// application (the lines that say what the program waits for or does, the
// watch of its boxes' keys, the icons of its windows) goes as the
// application does, while the window system is there: left to the
// program's end, it would go after the window system's data and end the
// program with a crash.  A program may end while a line shows: it quit in
// the middle of what the line says, or a SIGTERM ended it.
//
//   void DropTheLine() { Now().line.reset(); }
//   const vyApplicationDrop kLineDrop(&DropTheLine);   // a static of the library's
//   kLineDrop.WithTheApplication();                    // as the line shows
#pragma once

#include <QCoreApplication>

class vyApplicationDrop {
 public:
  using Drop = void (*)();
  explicit vyApplicationDrop(Drop drop) noexcept : drop_(drop) {}
  // An application that outlives the library must not call the drop.
  ~vyApplicationDrop() { qRemovePostRoutine(drop_); }
  vyApplicationDrop(const vyApplicationDrop&) = delete;
  vyApplicationDrop& operator=(const vyApplicationDrop&) = delete;

  // The drop runs as the running application ends (once, however often
  // this is called).
  void WithTheApplication() const {
    qRemovePostRoutine(drop_);
    qAddPostRoutine(drop_);
  }

 private:
  Drop drop_;
};
