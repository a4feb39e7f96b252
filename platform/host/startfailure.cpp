#include "host/startfailure.h"

#include "hqm/messagebox.h"

#include <QTextStream>

namespace {
constexpr char kCaption[] = "Corvell (QZ)";
}  // namespace

void TellStartFailure(const QString& text, bool withDisplay) {
  QTextStream(stderr) << text << '\n';
  if (withDisplay) (void)hqmMessageBox(text, QString::fromLatin1(kCaption), hqmStyleError);
}
