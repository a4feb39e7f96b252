// A fresh data folder with the master file created in it, and a message
// sink that records what the records show.
#pragma once

#include "hqm/messagebox.h"
#include "qzfilespecs.h"
#include "vycommon/datafile.h"
#include "vydm/filemanager.h"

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

// Makes a data folder of its own, sets it as the data folder and opens (and
// so creates) the document file in it through a file manager, as a document
// task holds it.
class DocumentFolder {
 public:
  DocumentFolder();
  const QString& Path() const { return folder_; }
  vydmFileManager& Files() { return files_; }
  vyioDataFile& File() { return files_.File(QZD); }

 private:
  QString folder_;
  vydmFileManager files_;
};
