// What the host starts from when no data folder is named: the default data
// it ships beside itself (the folder "defaultdata", whose "Logs" folder holds
// the custom logs a new company starts with) and the sample company that the
// per-user default data folder is made as on the first run, so that a
// newcomer finds jobs, contacts, lists and sections to work with.  A folder
// named with --data-folder is never given sample data.
#pragma once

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

struct SampleCompanyResult {
  bool made = false;  // the default data folder was made now, as the sample company
  QString error;      // why it could not be made (the folder was left as it was found)
  // What the user is told of folders beside it that are named as the ones
  // the sample company is built in, but were not made by the program: they
  // are left as they are.
  QStringList notices;
};

// On the first run, when the per-user default data folder does not exist
// yet (or is an empty folder), makes it the sample company: built whole in a
// folder beside it (beside the folder a link in its place names) and then
// moved in place, so that it is the sample company or as it was before.  A
// folder that holds anything is left as it is.  Folders that earlier starts
// were building when they were killed are removed first; others of their
// form are left, and named in the notices.
SampleCompanyResult MakeSampleCompanyOnFirstRun();

// What the user is told when the sample company could not be made in the
// default data folder `folder`, for `reason`.
QString SampleCompanyFailure(const QString& folder, const QString& reason);
