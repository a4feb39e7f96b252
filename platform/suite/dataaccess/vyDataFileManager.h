// The suite's data-file manager: the data files that a business object and
// the data sources it creates share, each registered once under its file
// code and two numbers (the data sources register "QZD" under 0 and the
// record length 1301), opened in the data folder of the manager's data
// connection in the manager's transaction group and kept open until the
// manager goes.  The transaction group is set through the manager's
// transaction-group interface (IDataFileTransactionGroup, declared with the
// data-file manager's initializer).
#pragma once

#include "com/dispatch.h"

namespace vyDataFileManager {

// One registered data file.
struct IDataFileReference : IDispatch {
  virtual HRESULT get_FileCode(BSTR* code) = 0;
  virtual HRESULT get_Number(short* number) = 0;
  virtual HRESULT get_RecordLength(short* length) = 0;
  // The number of the open file (opened on first use); the data-file
  // layer's status as an HRESULT when it cannot be opened.
  virtual HRESULT get_FileNumber(short* fileNumber) = 0;
  // Makes the reference stand for a file of its code that is open already,
  // by its number: what reads through the reference reads through that open,
  // under its record-level-security policy.  E_INVALIDARG for a number of no
  // open file of the code.
  virtual HRESULT put_FileNumber(short fileNumber) = 0;
};

struct IDataFileManager : IDispatch {
  // The reference registered under (code, number, record length): S_OK, or
  // S_FALSE and null when there is none.  Codes compare without regard to
  // case.  E_POINTER for a null `reference`.
  virtual HRESULT GetDataFileReference(BSTR code, short number, short recordLength,
                                       IDataFileReference** reference) = 0;
  // Registers a data file (S_FALSE when it is registered already).
  // E_INVALIDARG for an empty code or one that names no kind of data file.
  virtual HRESULT AddDataFileReference(BSTR code, short number, short recordLength) = 0;
  // Opens every registered file in a transaction group, which becomes the
  // manager's; the first failure is answered.
  virtual HRESULT OpenFiles(short group) = 0;
  // Closes every registered file (their numbers become unknown).
  virtual HRESULT CloseFiles() = 0;
};

}  // namespace vyDataFileManager

template <> inline constexpr IID IIDOf<vyDataFileManager::IDataFileReference> = MakeGuid("0E61A8D5-7A3F-4B0C-9C52-3B1F6D2A8E41");
template <> inline constexpr IID IIDOf<vyDataFileManager::IDataFileManager> = MakeGuid("A79398EF-48D8-4895-AD88-C79695D20851");

namespace vyDataFileManager {
inline constexpr GUID LIBID_vyDataFileManager = MakeGuid("4D1C6B52-0C8A-4E8F-8E6B-2F0B7A9C3D15");
inline constexpr CLSID CLSID_DataFileManager = MakeGuid("B2E5F0A4-6C1D-4F27-9A3E-8D4C5B6A7F02");
inline constexpr char kDataFileManagerProgId[] = "Brackwater.vyDataFileManager.DataFileManager";
}  // namespace vyDataFileManager

VY_DISPATCH_TABLE(vyDataFileManager::IDataFileReference,
                  DispGet<&vyDataFileManager::IDataFileReference::get_FileCode>("FileCode", 1),
                  DispGet<&vyDataFileManager::IDataFileReference::get_Number>("Number", 2),
                  DispGet<&vyDataFileManager::IDataFileReference::get_RecordLength>("RecordLength", 3),
                  DispGet<&vyDataFileManager::IDataFileReference::get_FileNumber>("FileNumber", 4),
                  DispPut<&vyDataFileManager::IDataFileReference::put_FileNumber>("FileNumber", 4))

VY_DISPATCH_TABLE(vyDataFileManager::IDataFileManager,
                  DispMethod<&vyDataFileManager::IDataFileManager::AddDataFileReference>("AddDataFileReference", 2),
                  DispMethod<&vyDataFileManager::IDataFileManager::OpenFiles>("OpenFiles", 3),
                  DispMethod<&vyDataFileManager::IDataFileManager::CloseFiles>("CloseFiles", 4))
