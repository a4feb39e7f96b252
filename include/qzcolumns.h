// Column ids of the module's data files: one constant per column id, whose
// text is the id.  Record classes, key classes, relation specifications and
// queries share them.  They live in the general library and are made when it
// loads; static initialisers of the general library's other sources must not
// use them (their order is not fixed), everything that runs later may.
#pragma once

#include <QString>

namespace qzColumn {

// "QZM" table 1: jobs.
extern const QString JID, JNUM, JDESC, JNAME, JSTATUS, JSECID, JTYPE, JSIZE, JMARKET, JUDESC, JESTSDT, JESTCDT,
    JESTDUR, JREVSDT, JREVCDT, JREVDUR, JACTSDT, JACTCDT, JACTDUR, JADDR1, JADDR2, JCITY, JSTATE, JZIP, JSPHN, JFPHN,
    JPHN, JSCOPE, JCOMETH, JSCSND, JSCFWD, JSDEFCN, JRDAYS, JRDEFCN, JCNTLST, JDSTLST, JDUAL;
// "QZM" table 2: job contacts.
extern const QString JCLJID, JCLID, JCLCNID, JCLTITL, JCLROLE, JCLPHN, JCLMPHN, JCLFAX, JCLSS, JCLJNUM;
// "QZM" table 3: the jobs' custom fields.
extern const QString JCFID;
// "QZM" table 4: specification sections.
extern const QString SSVALUE, SSDESC;
// "QZM" table 5: the key factory.
extern const QString KFNAME, KFID;
// "QZM" table 6: the jobs' specification sections.
extern const QString JSID, JSVALUE, JSDESC;
// "QZM" table 7: program locks.
extern const QString PLMAIN, PLSUB;

// "QZD" columns that the relation specifications join on.
extern const QString TID, TJOB, TIID, RJOB, RSS, SID, SJOB, SSS, SRSUBID, MID, MJOB, MIMID, MAID, MRJOB, DRJOB;

}  // namespace qzColumn
