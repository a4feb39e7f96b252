// A fresh data folder with the master file created in it, and a message
// sink that records what the records show.
#pragma once

#include "hqm/messagebox.h"
#include "qzfilespecs.h"
#include "vycommon/datafile.h"

#include <QList>
#include <QString>

class RecordingSink : public hqmMessageSink {
 public:
  int Answer(const hqmMessage& message) override {
    messages << message;
    return hqmDefaultAnswer(message.style);
  }
  QList<hqmMessage> messages;
};

// Makes a data folder of its own, sets it as the data folder and creates
// the master file in it.
class MasterFolder {
 public:
  MasterFolder();
  const QString& Path() const { return folder_; }
  vyioDataFile& File() { return file_; }

 private:
  QString folder_;
  vyioDataFile file_;
};
