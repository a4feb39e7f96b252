#include "suite/reports/ReportComponent.h"

#include "com/bstr.h"
#include "hqm/reportnames.h"
#include "suite/comerror.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString Source() { return QString::fromLatin1(vyReports::kReportComponentProgId); }

// The form a design name stands for, when it lies in the company's report
// folder.
QString FormPath(const QString& designName) {
  const QString name = QString(designName).replace(u'\\', u'/').trimmed();
  if (name.isEmpty()) return {};
  const QDir reports(hqmReportPath());
  const QString path = QDir::cleanPath(QDir::isAbsolutePath(name) ? name : reports.filePath(name));
  const QString folder = QDir::cleanPath(reports.absolutePath()) + u'/';
  return path.startsWith(folder) ? path : QString();
}

}  // namespace

HRESULT CReportEngine::CheckDesign(BSTR designName, long, BSTR* fullPath, VARIANT* size, long, short* valid) {
  if (!fullPath || !size || !valid) return E_POINTER;
  const QString path = FormPath(QStringFromBSTR(designName));
  const QFileInfo form(path);
  *valid = !path.isEmpty() && form.isFile() ? 1 : 0;
  *fullPath = SysAllocStringFromQString(*valid ? form.absoluteFilePath() : QString());
  VariantInit(size);
  size->vt = VT_I4;
  size->lVal = *valid ? static_cast<LONG>(form.size()) : 0;
  return S_OK;
}

HRESULT CReportComponent::get_Engine(vyReports::IReportEngine** engine) {
  if (!engine) return E_POINTER;
  *engine = nullptr;
  if (!running_) return vysuite::ReportError(E_UNEXPECTED, Source(), QStringLiteral("The report component is not running."));
  CComObject<CReportEngine>* made = nullptr;
  if (const HRESULT hr = CComObject<CReportEngine>::CreateInstance(&made); FAILED(hr)) return hr;
  return made->QueryInterface(IIDOf<vyReports::IReportEngine>, reinterpret_cast<void**>(engine));
}
