#include "suite/dataaccess/DataFileCreator.h"

#include "suite/folderfile.h"
#include "vycommon/dictionary.h"

#include <QFileInfo>

HRESULT CDataFileCreator::SetFile(BSTR path, BSTR code) {
  const QString given = QStringFromBSTR(path);
  const QString kind = QStringFromBSTR(code);
  if (given.isEmpty() || !vyioFileKinds::Find(kind)) return E_INVALIDARG;
  path_ = given;
  code_ = kind;
  return S_OK;
}

HRESULT CDataFileCreator::get_Path(BSTR* path) {
  if (!path) return E_POINTER;
  *path = SysAllocStringFromQString(path_);
  return S_OK;
}

HRESULT CDataFileCreator::Create() {
  if (path_.isEmpty()) return E_INVALIDARG;
  // "\" separates as well as "/", as in every path the suite hands over.
  const QFileInfo file(QString(path_).replace(u'\\', u'/'));
  if (file.fileName().compare(vyioFileKinds::FileName(code_), Qt::CaseInsensitive) != 0) return E_INVALIDARG;
  // The folder must be there: the creator makes files, never folders.
  if (!QFileInfo(file.path()).isDir()) return vyioStatus::ConvertToHRESULT(vyioStatus::PathNotFound);
  vysuite::FolderDataFile made;
  return vyioStatus::ConvertToHRESULT(made.OpenIn(file.path(), code_, true));
}
