// The host's check before it runs a task: the suite's security is asked
// whether the user holds every right the task is secured by, of the kind
// "XS_TASK": the right of its command id ("QZ:7010") and, when the task
// names one, its own security id (a custom log's "CL0001").
#pragma once

#include <QString>
#include <QStringList>

// The rights a task is secured by, in the order they are asked.
QStringList TaskRightsOf(unsigned commandId, const QString& securityId = QString());

struct TaskRightCheck {
  bool allowed = false;
  QString user;          // the user the security answered for
  QString missingRight;  // the first right the user does not hold
  QString failure;       // why the security could not answer (then no right counts as held)
};

// Asks the suite's security object (vyAuth.Security) of the data folder in
// use about each right.
TaskRightCheck CheckTaskRights(const QStringList& rights);

// The message that refuses the task `caption` to the user of `check`.
struct TaskDenial {
  QString title;
  QString text;
  QString details;
};
TaskDenial TaskDenialOf(const QString& caption, const TaskRightCheck& check, const QString& dataFolder);
