#pragma once
// A child window: one scan document, shown in two columns side by side — the
// folder view on the left and the results view on the right.

#include <QMdiSubWindow>
#include <memory>

#include "engine/CmdTarget.h"

class QSplitter;
class CSokuroJApp;
class CSokuroJDoc;
class FvFile;

class CChildFrame : public QMdiSubWindow, public CCmdTarget {
  Q_OBJECT
 public:
  static constexpr int kMinColumnWidth = 20;  // the column hides when narrower
  // What a stored left column leaves of the main window at least: the
  // results tree's 50 pixels and the borders around it.
  static constexpr int kResultsRoom = 80;

  CChildFrame(CSokuroJApp& app, std::unique_ptr<CSokuroJDoc> doc, QWidget* parent = nullptr);
  ~CChildFrame() override;

  // The views' first update, once the window is shown: the folder view
  // selects its first folder, which starts the first scan.
  void InitialUpdateFrame();

  CSokuroJDoc& Document() const { return *m_pDoc; }
  FvFile* FileView() const { return m_pFileView; }
  QSplitter* Splitter() const { return m_pSplitter; }
  // The view commands go to first: the pane that had the focus last; the
  // folder view when the window opens.
  QWidget* ActiveView() const;
  // Gives the focus to the active view, as a window that becomes active does.
  void FocusActiveView();
  CCmdTarget* ActiveViewTarget() const;

  bool OnCmdMsg(int id, CCmdUI* ui) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void UpdateCaption();
  void FocusPane(int step);

  CSokuroJApp& m_app;
  std::unique_ptr<CSokuroJDoc> m_pDoc;
  QSplitter* m_pSplitter = nullptr;
  FvFile* m_pFileView = nullptr;
  int m_nActivePane = 0;
  bool m_bDestroyed = false;
};
