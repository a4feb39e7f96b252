// The data-folder chooser (a dialog) and the data-folder object that
// remembers the last data folder chosen.
#pragma once

#include "com/atlbase.h"
#include "suite/registration.h"
#include "suite/vyDataFolderUI.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for a data folder; OK takes only a folder that can serve as one.
class DataFolderDialog : public QDialog {
 public:
  explicit DataFolderDialog(const QString& folder, QWidget* parent = nullptr);

  QString Folder() const;
  void accept() override;

 private:
  void Browse();

  QLineEdit* folder_;
  QLabel* problem_;
};

class CDataFolderChooser : public CComObjectRootEx<CComSingleThreadModel>,
                           public CComCoClass<CDataFolderChooser, &vyDataFolderUI::CLSID_DataFolderChooser>,
                           public vyDataFolderUI::IDataFolderChooser {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyDataFolderUI::CLSID_DataFolderChooser, vyDataFolderUI::kDataFolderChooserProgId,
                              "Data Folder Chooser")
  VY_COM_INTERFACES(CDataFolderChooser, VY_COM_ENTRY(vyDataFolderUI::IDataFolderChooser))

  HRESULT Show(VARIANT_BOOL remember, BSTR* folder) override;
};

class CDataFolder : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CDataFolder, &vyDataFolder::CLSID_DataFolder>,
                    public vyDataFolder::IDataFolder {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyDataFolder::CLSID_DataFolder, vyDataFolder::kDataFolderProgId, "Data Folder")
  VY_COM_INTERFACES(CDataFolder, VY_COM_ENTRY(vyDataFolder::IDataFolder))

  HRESULT get_LastDataFolder(BSTR* folder) override;
  HRESULT put_LastDataFolder(BSTR folder) override;
};
