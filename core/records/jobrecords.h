// The master file's jobs (table 1), their custom-field key (table 3) and
// their contact lists (table 2), with the cursor classes Job and JobContact.
#pragma once

#include "core/records/qzcolumntable.h"
#include "core/records/qzcursor.h"
#include "core/records/qzdata.h"
#include "vycommon/choice.h"
#include "vycommon/datetime.h"
#include "vycommon/textvalues.h"

class JobKeyData;

class JobData : public qzData {
 public:
  // Value 3 is a closed job.
  enum JobStatusEnum : short { JobStatusOpen = 1, JobStatusInactive = 2, JobStatusClosed = 3 };

  JobData();
  JobData(const JobData& other);
  explicit JobData(const JobKeyData& key);
  JobData& operator=(const JobData& other);
  ~JobData() override;

  static const qzColumnTable<JobData>& ColumnTable();

  vyNum<long> JID;
  vyAlpha JNUM;
  vyAlpha JDESC;
  vyAlpha JNAME;
  hqmVYEnum<JobStatusEnum> JSTATUS;
  vyAlpha JSECID;
  vyAlpha JTYPE;
  vyNum<long> JSIZE;
  vyAlpha JMARKET;
  vyAlpha JUDESC;
  vyDate JESTSDT;
  vyDate JESTCDT;
  vyNum<long> JESTDUR;
  vyDate JREVSDT;
  vyDate JREVCDT;
  vyNum<long> JREVDUR;
  vyDate JACTSDT;
  vyDate JACTCDT;
  vyNum<long> JACTDUR;
  vyAlpha JADDR1;
  vyAlpha JADDR2;
  vyAlpha JCITY;
  vyAlpha JSTATE;
  vyAlpha JZIP;
  vyPhone JSPHN;
  vyPhone JFPHN;
  vyPhone JPHN;
  vyText JSCOPE;
  vyBool JCOMETH;
  vyNum<short> JSCSND;
  vyNum<short> JSCFWD;
  vyAlpha JSDEFCN;
  vyNum<short> JRDAYS;
  vyAlpha JRDEFCN;
  vyAlpha JCNTLST;
  vyAlpha JDSTLST;
  vyBool JDUAL;
};

template <>
const vyChoiceItems* hqmVYEnumItems<JobData::JobStatusEnum>();

class JobKeyData : public qzData {
 public:
  explicit JobKeyData(const vyNum<long>& id);
  explicit JobKeyData(const JobData& job);
  JobKeyData(const JobKeyData& other);
  JobKeyData& operator=(const JobKeyData& other);
  static const qzColumnTable<JobKeyData>& ColumnTable();

  vyNum<long> JID;
};

// The key of a job's custom-field record ("QZM" table 3).
class JobCFKeyData : public qzData {
 public:
  explicit JobCFKeyData(const vyNum<long>& id);
  explicit JobCFKeyData(const JobData& job);
  JobCFKeyData(const JobCFKeyData& other);
  JobCFKeyData& operator=(const JobCFKeyData& other);
  static const qzColumnTable<JobCFKeyData>& ColumnTable();

  vyNum<long> JCFID;
};

class Job : public qzCursor<JobData> {
 public:
  Job(const vyioDataFile& file, short indexId);
  Job(const Job&) = default;
  Job& operator=(const Job&) = default;
  ~Job() override;

  // Before a change that depends on the job in the buffer ("JID" set) is
  // saved: reads the job with lock.  A job deleted by another user (message
  // 624), locked by another user (message 625) or not readable for any other
  // reason is told to the user and answers false; the caller then does not
  // save.  True only when the job is read and locked; the lock lasts until
  // ConcurrencyCheckEnd.
  bool ConcurrencyCheckStart(const QString& name);
  void ConcurrencyCheckEnd();
  // The job's address: up to three lines joined by "\r\n".
  QString FormatAddress() const;
};

class JobContactKeyData;

class JobContactData : public qzData {
 public:
  JobContactData();
  JobContactData(const JobContactData& other);
  explicit JobContactData(const JobContactKeyData& key);
  JobContactData& operator=(const JobContactData& other);
  static const qzColumnTable<JobContactData>& ColumnTable();
  ~JobContactData() override;

  vyNum<long> JCLJID;
  vyNum<long> JCLID;
  vyAlpha JCLCNID;
  vyAlpha JCLTITL;
  vyAlpha JCLROLE;
  vyPhone JCLPHN;
  vyPhone JCLMPHN;
  vyPhone JCLFAX;
  vyAlpha JCLSS;
  vyAlpha JCLJNUM;
};

class JobContactKeyData : public qzData {
 public:
  JobContactKeyData(const vyNum<long>& jobId, const vyNum<long>& contactId);
  explicit JobContactKeyData(const JobContactData& contact);
  JobContactKeyData(const JobContactKeyData& other);
  JobContactKeyData& operator=(const JobContactKeyData& other);
  static const qzColumnTable<JobContactKeyData>& ColumnTable();

  vyNum<long> JCLJID;
  vyNum<long> JCLID;
};

class JobContact : public qzCursor<JobContactData> {
 public:
  JobContact(const vyioDataFile& file, short indexId);
  JobContact(const JobContact&) = default;
  JobContact& operator=(const JobContact&) = default;
  ~JobContact() override;
};
