// What a task component hands to the frame when it opens a framed task
// window: which task, which kind of document window, which document, in
// which mode, with which help id.
#pragma once

#include "mfc/afxstr.h"

class vyTask;

class qzCommonFramedData {
 public:
  enum TaskType : int {
    RequestForInformation = 1,
    Submittal = 2,
    Transmittal = 3,
    DrawingLog = 4,
    JobSetup = 5,
    SpecificationSections = 6,
    MeetingMinutes = 7,
    Test = 8,
    None = 9,
  };
  enum DocMode : int { Restricted = 1, Normal = 2 };
  // The button bar a frame builds for a task type.
  enum class BarKind { Document, Empty, Setup, Common, NoBar };

  qzCommonFramedData() = default;
  qzCommonFramedData(TaskType type, vyTask* task, long documentId, DocMode mode, unsigned short helpId)
      : m_pTask(task), m_eTaskType(type), m_lDocID(documentId), m_eMode(mode), m_nHelpID(helpId) {}
  qzCommonFramedData(const qzCommonFramedData&) = default;
  qzCommonFramedData& operator=(const qzCommonFramedData&) = default;
  virtual ~qzCommonFramedData() = default;

  vyTask* GetTask() const { return m_pTask; }
  TaskType GetTaskType() const { return m_eTaskType; }
  long GetDocID() const { return m_lDocID; }
  DocMode GetMode() const { return m_eMode; }
  unsigned short GetHelpID() const { return m_nHelpID; }
  void SetTask(vyTask* task) { m_pTask = task; }
  void SetTaskType(TaskType type) { m_eTaskType = type; }
  void SetDocID(long id) { m_lDocID = id; }
  void SetMode(DocMode mode) { m_eMode = mode; }
  void SetHelpID(unsigned short id) { m_nHelpID = id; }

  // The frame's bar and title (terminology codes resolved) for the task type.
  BarKind ButtonBar() const;
  CString FrameTitle() const;
  // Mode 1 puts the bar into restricted mode.
  bool IsRestricted() const { return m_eMode == Restricted; }

 private:
  vyTask* m_pTask = nullptr;
  TaskType m_eTaskType = None;
  long m_lDocID = 0;
  DocMode m_eMode = Normal;
  unsigned short m_nHelpID = 0;
};
