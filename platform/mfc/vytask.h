// The host's task object: the command a task was started with, its name,
// and whether (and with what status) it has ended.
#pragma once

#include <QString>

// The right that lets a user run the task of a command in the suite's
// security: the product code and the command id ("QZ:7010"), of the kind
// "XS_TASK".
QString vyTaskRightName(long commandId);

class vyCommand {
 public:
  explicit vyCommand(long id = 0) : id_(id) {}
  long ID() const { return id_; }

 private:
  long id_;
};

class vyTask {
 public:
  vyTask(long commandId, const QString& name) : command_(commandId), name_(name) {}
  const vyCommand& Command() const { return command_; }
  long ID() const { return command_.ID(); }
  const QString& Name() const { return name_; }
  // Ends the task once; later calls keep the first status (0: ended well).
  void End(int status) {
    if (ended_) return;
    ended_ = true;
    status_ = status;
  }
  bool Ended() const { return ended_; }
  int Status() const { return status_; }
  void SetStatus(int status) { status_ = status; }
  // Marks the task running (status kRunning).
  void Start() { status_ = kRunning; }
  static constexpr int kRunning = 1;
  // The title the task's windows and documents carry.
  const QString& Title() const { return title_; }
  void SetTitle(const QString& title) { title_ = title; }
  // Whether the host lets the task go on in the background; a task that
  // prints prints nothing then.
  bool AllowBackground() const { return background_; }
  void SetAllowBackground(bool allow) { background_ = allow; }
  // Takes the task out of the suite's security: the data folder's rights
  // store no longer grants or denies anyone its right (vyTaskRightName), so
  // a later task of the same id starts without them.
  // False when the store cannot be written.
  bool RemoveFromSecurity() const;

 private:
  vyCommand command_;
  QString name_;
  QString title_;
  bool ended_ = false;
  bool background_ = false;
  int status_ = 0;
};
