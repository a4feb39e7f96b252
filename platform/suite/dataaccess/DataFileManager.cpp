/*
 * Keeps a list of registered data files and opens them together or on demand. AddDataFileReference
 * registers a file, GetDataFileReference hands it out with the current folder and group, and
 * asking it for its file number opens it if needed. OpenFiles opens the whole list at once, and
 * CloseFiles closes the files but keeps them registered, so they can be opened again.
 */
#include "suite/dataaccess/DataFileManager.h"

#include "suite/comerror.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"

#include <QDir>

CDataFileReference::CDataFileReference() = default;
// Defined here because the header only declares vyioDataFile, and the unique_ptr needs the
// complete type to delete it.
CDataFileReference::~CDataFileReference() = default;

void CDataFileReference::Set(const QString& code, short number, short recordLength) {
  code_ = code;
  number_ = number;
  recordLength_ = recordLength;
}

bool CDataFileReference::Is(const QString& code, short number, short recordLength) const {
  return code_.compare(code, Qt::CaseInsensitive) == 0 && number_ == number && recordLength_ == recordLength;
}

HRESULT CDataFileReference::Open(const QString& folder, short group) {
  // A file of its own is reused only in the same group: open in group 0 and asked for group 2, it
  // is opened anew. A shared file is kept whatever the group.
  if (file_ && file_->IsOpen() && (shared_ || file_->TransactionGroup() == group)) return S_OK;
  shared_ = false;
  auto file = std::make_unique<vyioDataFile>(0, 0, 0, group);
  // Opened through a local pointer, so a failure leaves file_ as it was, even when it is still
  // open in another group.
  const vyioStatus::Status status = file->Open(QDir(folder).filePath(vyioFileKinds::FileName(code_)));
  if (status != vyioStatus::Success) return vyioStatus::ConvertToHRESULT(status);
  file_ = std::move(file);
  return S_OK;
}

void CDataFileReference::Close() {
  file_.reset();
  shared_ = false;
}

HRESULT CDataFileReference::get_FileCode(BSTR* code) {
  if (!code) return E_POINTER;
  *code = SysAllocStringFromQString(code_);
  return *code ? S_OK : E_OUTOFMEMORY;
}

HRESULT CDataFileReference::get_Number(short* number) {
  if (!number) return E_POINTER;
  *number = number_;
  return S_OK;
}

HRESULT CDataFileReference::get_RecordLength(short* length) {
  if (!length) return E_POINTER;
  *length = recordLength_;
  return S_OK;
}

HRESULT CDataFileReference::get_FileNumber(short* fileNumber) {
  if (!fileNumber) return E_POINTER;
  // The folder and group are those of the last SetPlace, which the manager calls each time it
  // hands this reference out.
  const HRESULT hr = Open(folder_, group_);
  if (FAILED(hr)) return hr;
  *fileNumber = file_->FileNum();
  return S_OK;
}

HRESULT CDataFileReference::put_FileNumber(short fileNumber) {
  auto open = std::make_unique<vyioDataFileReference>(fileNumber);
  // The number must belong to an open file of the same kind. The present file is replaced only
  // after this check.
  if (!open->IsOpen() || open->Code().compare(code_, Qt::CaseInsensitive) != 0) return E_INVALIDARG;
  file_ = std::move(open);
  shared_ = true;
  return S_OK;
}

CComObject<CDataFileReference>* CDataFileManager::Find(const QString& code, short number, short recordLength) const {
  for (const auto& reference : references_) {
    if (reference->Is(code, number, recordLength)) return reference;
  }
  return nullptr;
}

HRESULT CDataFileManager::GetDataFileReference(BSTR code, short number, short recordLength,
                                               vyDataFileManager::IDataFileReference** reference) {
  if (!reference) return E_POINTER;
  *reference = nullptr;
  CComObject<CDataFileReference>* found = Find(QStringFromBSTR(code), number, recordLength);
  // An unregistered file is not an error: the caller gets S_FALSE and a null pointer, so testing
  // for success alone is not enough.
  if (!found) return S_FALSE;
  found->SetPlace(DataFolder(), group_);
  return found->QueryInterface(IIDOf<vyDataFileManager::IDataFileReference>, reinterpret_cast<void**>(reference));
}

HRESULT CDataFileManager::AddDataFileReference(BSTR code, short number, short recordLength) {
  const QString fileCode = QStringFromBSTR(code);
  if (fileCode.isEmpty() || vyioFileKinds::FileName(fileCode).isEmpty()) {
    return vysuite::ReportError(E_INVALIDARG, QString::fromLatin1(vyDataFileManager::kDataFileManagerProgId),
                                QStringLiteral("\"%1\" names no kind of data file.").arg(fileCode));
  }
  // The kind is compared without regard to case, so a second registration that differs only in
  // case adds nothing.
  if (Find(fileCode, number, recordLength)) return S_FALSE;
  CComObject<CDataFileReference>* made = nullptr;
  const HRESULT hr = CComObject<CDataFileReference>::CreateInstance(&made);
  if (FAILED(hr)) return hr;
  made->Set(fileCode, number, recordLength);
  // The new object starts without a reference; the pointer in the list takes the first one and so
  // owns it.
  references_.emplace_back(made);
  return S_OK;
}

HRESULT CDataFileManager::OpenFiles(short group) {
  group_ = group;
  for (const auto& reference : references_) {
    const HRESULT hr = reference->Open(DataFolder(), group_);
    // Stops at the first failure. Files opened before it stay open, and a repeated call with the
    // same group passes over them.
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CDataFileManager::put_TransactionGroup(short group) {
  if (group < 0) return E_INVALIDARG;
  // Only recorded here: files already open are not moved to the new group by this call.
  group_ = group;
  return S_OK;
}

HRESULT CDataFileManager::get_TransactionGroup(short* group) {
  if (!group) return E_POINTER;
  *group = group_;
  return S_OK;
}

HRESULT CDataFileManager::CloseFiles() {
  for (const auto& reference : references_) reference->Close();
  return S_OK;
}
