// What the host starts from when no data folder is named: the default data
// it ships beside itself (the folder "defaultdata", whose "Logs" folder holds
// the custom logs a new company starts with) and the sample company that the
// per-user default data folder is made as on the first run, so that a
// newcomer finds jobs, contacts, lists and sections to work with.  A folder
// named with --data-folder is never given sample data: an empty folder
// named so is made an empty company.
#pragma once

#include "host/firststart.h"

#include <QString>
#include <QStringList>

// The sample company's name, as its control file keeps it.
extern const char kSampleCompanyName[];

// The sample company as a fixture of the suite's fixture loader
// (platform/suite/jobcostdata/fixture.h).
QString SampleCompanyFixture();

// Makes the default data beside the program the suite's default data, unless
// VY_DEFAULT_DATA names another folder; false when the program has none
// beside it.
bool UseShippedDefaultData(const QString& programFolder);

struct SampleCompanyResult : FirstStartResult {
  // What the user is told of folders beside it that are named as the ones
  // that earlier versions built the sample company in, but were not made by
  // the program: they are left as they are.
  QStringList notices;
};

// On the first run, when the per-user default data folder does not exist
// yet (or is an empty folder), makes it the sample company (see
// host/firststart.h: in the folder itself, made when missing; the folder a
// link in its place names).  A folder that holds anything is left as it is;
// one that holds names, none of them a data folder's, is refused, and the
// error names them.
// Folders that starts of earlier versions were building beside it when
// they were killed are removed first; others of their form are left, and
// named in the notices.
SampleCompanyResult MakeSampleCompanyOnFirstRun();

// Makes a folder named with --data-folder an empty data folder on its
// first start, when it is an empty folder (see host/firststart.h); one that
// cannot be a data folder is left to the start to refuse, and a data folder
// is used as it is.
FirstStartResult MakeNamedFolderOnFirstStart(const QString& folder);

// What the user is told when the first content of the data folder `folder`
// (the sample company when `sample`) could not be made, as `result` says.
QString FirstStartFailure(const QString& folder, const FirstStartResult& result, bool sample);
