#pragma once
// The hit viewer: a window of 3500 bytes of a file around one finding, decoded
// by the finding's kind and shown as text. It moves backwards and forwards by
// a step, jumps back to the finding, finds text and opens the file in the
// editor. Modeless and without a parent window; several may be open at once.
// The results view that opened it owns it and deletes it (CloseHitViewer).

#include <QWidget>
#include <cstdint>
#include <string>

#include "engine/HitText.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class CSokuroJView;

class CHitViewDlg : public QWidget {
  Q_OBJECT
 public:
  // Controls, as object names.
  static constexpr int kTextId = 1003;
  static constexpr int kBackwardId = 1001;
  static constexpr int kForwardId = 1002;
  static constexpr int kStepId = 1005;
  static constexpr int kSpinId = 1007;
  static constexpr int kBackToHitId = 1004;
  static constexpr int kFindId = 1011;
  static constexpr int kFindNextId = 1012;
  static constexpr int kOpenId = 1006;
  static constexpr int kStepMin = 0, kStepMax = 10000;     // what the step box accepts
  static constexpr int kSpinMin = 2, kSpinMax = 1000;      // the up-down control's range
  static constexpr int kInitialStep = 300;

  CHitViewDlg(CSokuroJView* owner, std::string file, std::int64_t offset, std::int32_t kind);
  ~CHitViewDlg() override;

  // Shows the window and loads the bytes at the finding.
  virtual void CreateViewer();
  // Reads m_nWindow bytes of `path` from `start`, decodes them by `kind` and
  // shows them with the caption. For EUC-JP the bytes before the window are
  // read too (hittext::ReadFrom), and the text is shown from the window's
  // first character boundary, found from them and m_nHitOffset. A file that
  // cannot be read changes nothing.
  virtual void LoadWindow(const std::string& path, std::int32_t kind, std::int64_t start);

  void OnBackToHit();
  void OnForward();
  void OnBackward();
  void OnTextFocusChange();
  void OnFindNext();
  void OnOpenInEditor();

  // The caption: the file, the kind's letter, the window's start and length
  // and the file's size. The window title shows it with the path shortened
  // in its middle when the title bar is too narrow (ShowTitle).
  const QString& Caption() const { return m_caption; }
  QPlainTextEdit* TextBox() const { return m_editText; }
  QLineEdit* StepBox() const { return m_editStep; }
  QLineEdit* FindBox() const { return m_editFind; }
  // The shown text as code page 932 bytes, and the selection's bytes.
  const std::string& Cp932Text() const { return m_strText; }
  std::string SelectedBytes() const;

  std::int64_t m_nFileSize = 0;
  std::int64_t m_nDelta = 0;  // start of the shown window relative to the finding
  std::int32_t m_nWindow = 0;
  CSokuroJView* m_pOwnerView = nullptr;
  std::string m_strHitFile;
  std::int64_t m_nHitOffset = 0;
  std::int32_t m_nHitKind = 0;
  std::int32_t m_nStep = 0;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnInitDialog();
  void GiveTextFocus();
  void SpinBy(int delta);
  std::int64_t AlignedDelta(std::int64_t delta, bool forward) const;
  void SelectBytes(int start, int end);
  void LayOut();
  void ShowTitle();

  QPlainTextEdit* m_editText = nullptr;
  QLineEdit* m_editStep = nullptr;
  QLineEdit* m_editFind = nullptr;
  QToolButton* m_spinUp = nullptr;
  QToolButton* m_spinDown = nullptr;
  QPushButton* m_buttons[5] = {};  // ↑ ↓ ○ ▽ ⇒
  QString m_caption;
  QString m_captionTail;            // " (S:start + length)/ size", always shown whole
  std::string m_strText;            // the shown text, code page 932
  hittext::DisplayText m_display;   // the same as the text box holds it
  int m_nSpinPos = kInitialStep;
  bool m_bValidating = false;  // a message box is open: no second one
};
