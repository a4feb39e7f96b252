/*
 * The message shows the status as passed, but its description is that of the converted status.
 */
#include "hqm/ioerror.h"

#include "hqm/messagebox.h"
#include "vycommon/status.h"

int xio_io_error(short, short status) {
  return hqmMessageBox(QStringLiteral("Data file error %1: %2").arg(status).arg(vyioStatus::Describe(vyioStatus::Convert(status))),
                       QString(), hqmStyleError);
}
