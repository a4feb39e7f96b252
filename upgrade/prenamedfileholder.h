// A data file opened by its prenamed code and kept open between calls of
// the data manager: the job-cost master file "JCM" and the module's master
// file "QZM", one holder each for the process.
#pragma once

#include <QString>

class PrenamedFileHolder {
 public:
  explicit PrenamedFileHolder(const QString& code) : code_(code) {}
  ~PrenamedFileHolder() { (void)Close(); }
  PrenamedFileHolder(const PrenamedFileHolder&) = delete;
  PrenamedFileHolder& operator=(const PrenamedFileHolder&) = delete;

  // Opens the file when it is closed; the layer's status (0 when open already).
  [[nodiscard]] short Open();
  // The file's number, opening it first when closed; 0 when that fails.
  short Handle();
  // Closes the file when open; the layer's status.
  short Close();
  bool IsOpen() const { return handle_ != 0; }

  static PrenamedFileHolder& JobCostMaster();
  static PrenamedFileHolder& Master();

 private:
  short handle_ = 0;
  QString code_;
};
