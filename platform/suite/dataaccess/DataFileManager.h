// The suite's data-file manager: the data files registered under (code,
// transaction group, record length), opened in the data folder of its data
// connection (the process's data folder without one) and kept open until
// they are closed or the manager goes.
#pragma once

#include "com/atlbase.h"
#include "com/ptr.h"
#include "suite/dataaccess/dispatchby.h"
#include "suite/contacts/vyDataFileManagerInitializer.h"
#include "suite/dataaccess/vyDataFileManager.h"
#include "suite/registration.h"
#include "suite/requireconnection.h"

#include <QString>
#include <memory>
#include <vector>

class vyioDataFile;

class CDataFileReference
    : public CComObjectRootEx<CComSingleThreadModel>,
      public IDispatchImpl<vyDataFileManager::IDataFileReference, &IIDOf<vyDataFileManager::IDataFileReference>,
                           &vyDataFileManager::LIBID_vyDataFileManager> {
 public:
  VY_COM_INTERFACES(CDataFileReference, VY_COM_ENTRY(vyDataFileManager::IDataFileReference),
                    VY_COM_ENTRY2(IDispatch, vyDataFileManager::IDataFileReference))

  CDataFileReference();
  ~CDataFileReference();

  void Set(const QString& code, short number, short recordLength);
  bool Is(const QString& code, short number, short recordLength) const;
  // Opens the file in a folder and transaction group (nothing when it is
  // open already).
  HRESULT Open(const QString& folder, short group);
  void Close();

  HRESULT get_FileCode(BSTR* code) override;
  HRESULT get_Number(short* number) override;
  HRESULT get_RecordLength(short* length) override;
  HRESULT get_FileNumber(short* fileNumber) override;
  HRESULT put_FileNumber(short fileNumber) override;

  // Where and in which group get_FileNumber opens the file.
  void SetPlace(const QString& folder, short group) {
    folder_ = folder;
    group_ = group;
  }

 private:
  QString code_;
  short number_ = 0;
  short recordLength_ = 0;
  QString folder_;
  short group_ = 0;
  std::unique_ptr<vyioDataFile> file_;
  bool shared_ = false;  // file_ is another's open, kept whatever the group
};

class CDataFileManager
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CDataFileManager, &vyDataFileManager::CLSID_DataFileManager>,
      public IDispatchImpl<vyDataFileManager::IDataFileManager, &IIDOf<vyDataFileManager::IDataFileManager>,
                           &vyDataFileManager::LIBID_vyDataFileManager>,
      public IDispatchImpl<vyDataFileManager::IDataFileTransactionGroup,
                           &IIDOf<vyDataFileManager::IDataFileTransactionGroup>>,
      public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyDataFileManager::CLSID_DataFileManager, vyDataFileManager::kDataFileManagerProgId,
                              "Suite Data File Manager")
  VY_COM_INTERFACES(CDataFileManager, VY_COM_ENTRY(vyDataFileManager::IDataFileManager),
                    VY_COM_ENTRY2(IDispatch, vyDataFileManager::IDataFileManager),
                    VY_COM_ENTRY(vyDataFileManager::IDataFileTransactionGroup),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  void FinalRelease() { CloseFiles(); }

  HRESULT GetDataFileReference(BSTR code, short number, short recordLength,
                               vyDataFileManager::IDataFileReference** reference) override;
  HRESULT AddDataFileReference(BSTR code, short number, short recordLength) override;
  // Of both interfaces.
  HRESULT OpenFiles(short group) override;
  HRESULT CloseFiles() override;
  // The transaction group the files are opened in (0 at the start).
  HRESULT put_TransactionGroup(short group) override;
  HRESULT get_TransactionGroup(short* group) override;

  VY_DISPATCH_BY(vyDataFileManager::IDataFileManager)

 private:
  CComObject<CDataFileReference>* Find(const QString& code, short number, short recordLength) const;

  std::vector<CComPtr<CComObject<CDataFileReference>>> references_;
  short group_ = 0;
};
