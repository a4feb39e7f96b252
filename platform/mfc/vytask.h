// The host's task object: the command a task was started with and its name.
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

 private:
  vyCommand command_;
  QString name_;
};
