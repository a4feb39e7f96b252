/*
 * Turns a data-file code into a path by taking the kind's file name and joining it to the
 * connection's folder. The initializer separately holds a resolver and passes it to new objects
 * that accept one.
 */
#include "suite/ormo/DataFileResolver.h"

#include "com/bstr.h"
#include "suite/comerror.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"

#include <QFileInfo>

QString CDataFileResolver::PathOf(BSTR code) const {
  const QString fileName = vyioFileKinds::FileName(QStringFromBSTR(code));
  // An unknown code ends here as an empty path, which ResolvePath reports as an error and
  // FileExists answers as false with S_OK.
  if (fileName.isEmpty()) return {};
  return vyPath::ResolveExisting(vyPath::Join(DataFolder(), fileName));
}

HRESULT CDataFileResolver::ResolvePath(BSTR code, BSTR* path) {
  if (!path) return E_POINTER;
  const QString resolved = PathOf(code);
  if (resolved.isEmpty())
    return vysuite::ReportError(E_INVALIDARG, QString::fromLatin1(vyDataFileResolver::kResolverProgId),
                                QStringLiteral("\"%1\" names no kind of data file.").arg(QStringFromBSTR(code)));
  *path = SysAllocStringFromQString(resolved);
  return S_OK;
}

HRESULT CDataFileResolver::FileExists(BSTR code, VARIANT_BOOL* exists) {
  if (!exists) return E_POINTER;
  const QString resolved = PathOf(code);
  *exists = !resolved.isEmpty() && QFileInfo(resolved).isFile() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CDataFileResolverInitializer::put_Resolver(IDataFileResolver* resolver) {
  resolver_ = resolver;
  return S_OK;
}

HRESULT CDataFileResolverInitializer::InitObject(IUnknown* object) {
  if (!object) return E_INVALIDARG;
  // With no resolver set, or an object that does not take one, there is nothing to do and
  // initialization still succeeds.
  if (!resolver_) return S_OK;
  CComQIPtr<vyDataFileResolver::IRequireDataFileResolver> taker(object);
  return taker ? taker->SetDataFileResolver(resolver_) : S_OK;
}
