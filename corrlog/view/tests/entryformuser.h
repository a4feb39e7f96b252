// What the entry form's tests do as its user: a job and its specification
// sections in the master file of the process's data folder (as the form's
// job and section fields list them), the logging
// notice that follows OK closed once it is up, and an entry read back by a
// second user of the log.
#pragma once

#include "core/dialogs/qzconfirmationcheckdialog.h"
#include "core/lookups/qzjobdbcombo.h"
#include "core/records/jobrecords.h"
#include "core/records/sectionrecords.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vycommon/datafile.h"
#include "vycommon/status.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

namespace corrlogtest {

// One record of the master file, through a cursor of `Cursor`, as `fill`
// sets its values.
template <class Cursor, class Fill>
void AddMasterRecord(const Fill& fill) {
  vyioDataFile file;
  ASSERT_EQ(vyioStatus::Success, file.OpenOrCreatePrenamed(QStringLiteral("QZM")));
  Cursor cursor(file, 0);
  cursor.Initialize();
  fill(cursor.Data());
  ASSERT_EQ(vyioStatus::Success, cursor.Insert(nullptr));
}

// Job `id` with its number and description, and the name made of the two.
inline void AddMasterJob(long id, const char* number, const char* description) {
  AddMasterRecord<Job>([&](JobData& job) {
    job.JID = id;
    job.JNUM = QString::fromLatin1(number);
    job.JDESC = QString::fromLatin1(description);
    job.JNAME = qzJobDBCombo::GenerateJobName(job.JDESC, job.JNUM);
  });
}

// A specification section of job `id`, with its description.
inline void AddJobSection(long id, const char* section, const char* description) {
  AddMasterRecord<JobSpecSection>([&](JobSpecSectionData& record) {
    record.JSID = id;
    record.JSVALUE = QString::fromLatin1(section);
    record.JSDESC = QString::fromLatin1(description);
  });
}

// Closes the logging notice with OK once it is up and sets `*shown`.
inline void AcceptNotice(bool* shown) {
  const auto notice = [](QWidget* window) {
    return dynamic_cast<qzConfirmationCheckDialog*>(CWnd::FromHandlePermanent(window));
  };
  vytest::user::OnNextModalThat([notice](QWidget* window) { return notice(window) != nullptr; },
                                [notice, shown](QWidget* window) {
                                  *shown = true;
                                  notice(window)->OnOK();
                                });
}

// The stored properties of entry `id` of the log in `folder` as a fresh
// process reads them, one "Name=value" a line.
inline QStringList PeerReads(const QString& folder, long id) {
  QProcess peer;
  peer.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("corrlog_entrypeer")),
             {folder, QString::number(id), QStringLiteral("read")});
  EXPECT_TRUE(peer.waitForFinished(30000));
  EXPECT_EQ(0, peer.exitCode()) << peer.readAllStandardError().toStdString();
  return QString::fromUtf8(peer.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace corrlogtest
