// The host's task object: the command a task was started with, its name,
// and whether (and with what status) it has ended.
#pragma once

#include <QString>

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

 private:
  vyCommand command_;
  QString name_;
  bool ended_ = false;
  int status_ = 0;
};
