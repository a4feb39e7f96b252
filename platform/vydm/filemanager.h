// The data manager's file manager: the data files of one task by file
// specification, opened once and handed to the records that read them
// (File(QZD) gives the open document file).  The data manager's grids and
// data sources build on it.
#pragma once

#include "vycommon/datafile.h"

class vydmFileManager : public vyioFileManager {
 public:
  using vyioFileManager::vyioFileManager;
};
