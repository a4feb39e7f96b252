// The general library's constants: column ids and file specifications, and
// the declaration of the module's data files.  The column ids are defined
// before the declaration runs, in this one source, so that their order is
// fixed.

// The document-contact table's column ids are made before the declaration
// below reads them.
#include "core/contacts/doccontacttable.h"
#include "core/records/datafiledecls.h"
#include "qzcolumns.h"
#include "qzfilespecs.h"

#define QZ_COLUMN(id) const QString id = QStringLiteral(#id)

namespace qzColumn {

QZ_COLUMN(JID); QZ_COLUMN(JNUM); QZ_COLUMN(JDESC); QZ_COLUMN(JNAME); QZ_COLUMN(JSTATUS); QZ_COLUMN(JSECID);
QZ_COLUMN(JTYPE); QZ_COLUMN(JSIZE); QZ_COLUMN(JMARKET); QZ_COLUMN(JUDESC); QZ_COLUMN(JESTSDT); QZ_COLUMN(JESTCDT);
QZ_COLUMN(JESTDUR); QZ_COLUMN(JREVSDT); QZ_COLUMN(JREVCDT); QZ_COLUMN(JREVDUR); QZ_COLUMN(JACTSDT);
QZ_COLUMN(JACTCDT); QZ_COLUMN(JACTDUR); QZ_COLUMN(JADDR1); QZ_COLUMN(JADDR2); QZ_COLUMN(JCITY); QZ_COLUMN(JSTATE);
QZ_COLUMN(JZIP); QZ_COLUMN(JSPHN); QZ_COLUMN(JFPHN); QZ_COLUMN(JPHN); QZ_COLUMN(JSCOPE); QZ_COLUMN(JCOMETH);
QZ_COLUMN(JSCSND); QZ_COLUMN(JSCFWD); QZ_COLUMN(JSDEFCN); QZ_COLUMN(JRDAYS); QZ_COLUMN(JRDEFCN); QZ_COLUMN(JCNTLST);
QZ_COLUMN(JDSTLST); QZ_COLUMN(JDUAL);

QZ_COLUMN(JCLJID); QZ_COLUMN(JCLID); QZ_COLUMN(JCLCNID); QZ_COLUMN(JCLTITL); QZ_COLUMN(JCLROLE); QZ_COLUMN(JCLPHN);
QZ_COLUMN(JCLMPHN); QZ_COLUMN(JCLFAX); QZ_COLUMN(JCLSS); QZ_COLUMN(JCLJNUM);

QZ_COLUMN(JCFID);
QZ_COLUMN(SSVALUE); QZ_COLUMN(SSDESC);
QZ_COLUMN(KFNAME); QZ_COLUMN(KFID);
QZ_COLUMN(JSID); QZ_COLUMN(JSVALUE); QZ_COLUMN(JSDESC);
QZ_COLUMN(PLMAIN); QZ_COLUMN(PLSUB);

QZ_COLUMN(TID); QZ_COLUMN(TJOB); QZ_COLUMN(TIID); QZ_COLUMN(RJOB); QZ_COLUMN(RSS); QZ_COLUMN(SID); QZ_COLUMN(SJOB);
QZ_COLUMN(SSS); QZ_COLUMN(SRSUBID); QZ_COLUMN(MID); QZ_COLUMN(MJOB); QZ_COLUMN(MIMID); QZ_COLUMN(MAID);
QZ_COLUMN(MRJOB); QZ_COLUMN(DRJOB);

}  // namespace qzColumn

#undef QZ_COLUMN

const vyioFileSpec QZD(QStringLiteral("QZD"), 1, 1301, RLS_AUTH_NONE);
const vyioFileSpec QZM(QStringLiteral("QZM"), 1, 1301, RLS_AUTH_NONE);
const vyioFileSpec QZL(QStringLiteral("QZL"), 1, 0, RLS_AUTH_NONE);

namespace {

// Declares the data files when the library loads, after the constants above.
const struct DataFileDeclaration {
  DataFileDeclaration() { qzDeclareDataFiles(); }
} declaration;

}  // namespace
