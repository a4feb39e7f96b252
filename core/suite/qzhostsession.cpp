#include "core/suite/qzhostsession.h"

#include "core/suite/qzpreferredjob.h"
#include "core/suite/qzsuitekept.h"
#include "core/suite/qzsuitemanager.h"
#include "suite/datafolder.h"
#include "suite/registration.h"
#include "vycommon/paths.h"

#include <QFileInfo>
#include <string>

qzHostSession::qzHostSession(const CString& dataFolder) { m_bStarted = Start(dataFolder); }

bool qzHostSession::Start(const CString& dataFolder) {
  if (dataFolder.isEmpty()) {
    m_sDataFolder = vysuite::EnsureDefaultDataFolder(&m_sError, &m_sNotice);
    if (m_sDataFolder.isEmpty()) return false;
  } else if (!OpenNamedFolder(dataFolder)) {
    return false;
  }
  const HRESULT registered = vysuite::RegisterChangedSuiteServers();
  if (FAILED(registered)) {
    m_sError = QStringLiteral("The suite's servers could not be registered (0x%1).")
                   .arg(static_cast<quint32>(registered), 8, 16, QLatin1Char('0'));
    return false;
  }
  try {
    qzVYOrmoSuiteManager::CreateFactory(true);
  } catch (const std::string& text) {
    m_sError = QString::fromStdString(text);
    return false;
  }
  return true;
}

bool qzHostSession::OpenNamedFolder(const CString& dataFolder) {
  const vysuite::NamedFolderCheck check = vysuite::CheckNamedDataFolder(dataFolder);
  if (!check.Usable()) {
    m_sError = check.message;
    m_bFolderRefused = true;
    return false;
  }
  if (check.kind == vysuite::NamedFolderKind::EmptyFolder) {
    m_sDataFolder = vysuite::EnsureDataFolder(dataFolder, &m_sError, &m_sNotice);
    return !m_sDataFolder.isEmpty();
  }
  m_sDataFolder = QFileInfo(dataFolder).absoluteFilePath();
  // A data folder is used as it is, unless a member of its group put
  // something in the way of its files, which would keep the start waiting.
  m_sError = vysuite::WhatStandsInTheWay(m_sDataFolder);
  if (!m_sError.isEmpty()) return false;
  vyPath::SetDataFolder(m_sDataFolder);
  return true;
}

qzHostSession::~qzHostSession() {
  if (!m_bStarted) return;
  qzPreferredJob::DeleteInstance();
  qzVYOrmoSuiteManager::DeleteFactory();
  // The run is over: what the library still keeps of the suite's objects
  // (all of it where a component left its use of the suite counted) goes
  // now, before COM unloads their servers.
  qzSuiteKeptBase::ReleaseAll();
}
