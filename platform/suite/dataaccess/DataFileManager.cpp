#include "suite/dataaccess/DataFileManager.h"

#include "suite/comerror.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"

#include <QDir>

CDataFileReference::CDataFileReference() = default;
CDataFileReference::~CDataFileReference() = default;

void CDataFileReference::Set(const QString& code, short group, short recordLength) {
  code_ = code;
  group_ = group;
  recordLength_ = recordLength;
}

bool CDataFileReference::Is(const QString& code, short group, short recordLength) const {
  return code_.compare(code, Qt::CaseInsensitive) == 0 && group_ == group && recordLength_ == recordLength;
}

HRESULT CDataFileReference::Open(const QString& folder) {
  if (file_ && file_->IsOpen()) return S_OK;
  auto file = std::make_unique<vyioDataFile>(0, 0, 0, group_);
  const vyioStatus::Status status = file->Open(QDir(folder).filePath(vyioFileKinds::FileName(code_)));
  if (status != vyioStatus::Success) return vyioStatus::ConvertToHRESULT(status);
  file_ = std::move(file);
  return S_OK;
}

void CDataFileReference::Close() { file_.reset(); }

HRESULT CDataFileReference::get_FileCode(BSTR* code) {
  if (!code) return E_POINTER;
  *code = SysAllocStringFromQString(code_);
  return *code ? S_OK : E_OUTOFMEMORY;
}

HRESULT CDataFileReference::get_TransactionGroup(short* group) {
  if (!group) return E_POINTER;
  *group = group_;
  return S_OK;
}

HRESULT CDataFileReference::get_RecordLength(short* length) {
  if (!length) return E_POINTER;
  *length = recordLength_;
  return S_OK;
}

HRESULT CDataFileReference::get_FileNumber(short* fileNumber) {
  if (!fileNumber) return E_POINTER;
  const HRESULT hr = Open(folder_);
  if (FAILED(hr)) return hr;
  *fileNumber = file_->FileNum();
  return S_OK;
}

CComObject<CDataFileReference>* CDataFileManager::Find(const QString& code, short group, short recordLength) const {
  for (const auto& reference : references_) {
    if (reference->Is(code, group, recordLength)) return reference;
  }
  return nullptr;
}

HRESULT CDataFileManager::GetDataFileReference(BSTR code, short group, short recordLength,
                                               vyDataFileManager::IDataFileReference** reference) {
  if (!reference) return E_POINTER;
  *reference = nullptr;
  CComObject<CDataFileReference>* found = Find(QStringFromBSTR(code), group, recordLength);
  if (!found) return S_FALSE;
  found->SetFolder(DataFolder());
  return found->QueryInterface(IIDOf<vyDataFileManager::IDataFileReference>, reinterpret_cast<void**>(reference));
}

HRESULT CDataFileManager::AddDataFileReference(BSTR code, short group, short recordLength) {
  const QString fileCode = QStringFromBSTR(code);
  if (fileCode.isEmpty() || vyioFileKinds::FileName(fileCode).isEmpty()) {
    return vysuite::ReportError(E_INVALIDARG, QString::fromLatin1(vyDataFileManager::kDataFileManagerProgId),
                                QStringLiteral("\"%1\" names no kind of data file.").arg(fileCode));
  }
  if (Find(fileCode, group, recordLength)) return S_FALSE;
  CComObject<CDataFileReference>* made = nullptr;
  const HRESULT hr = CComObject<CDataFileReference>::CreateInstance(&made);
  if (FAILED(hr)) return hr;
  made->Set(fileCode, group, recordLength);
  references_.emplace_back(made);
  return S_OK;
}

HRESULT CDataFileManager::OpenFiles(short group) {
  for (const auto& reference : references_) {
    if (reference->Group() != group) continue;
    const HRESULT hr = reference->Open(DataFolder());
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CDataFileManager::CloseFiles() {
  for (const auto& reference : references_) reference->Close();
  return S_OK;
}
