#pragma once
// The options: which files a scan examines (every file but those on the
// exclusion list, or only those on the inclusion list, and whether files of
// binary formats are left out), which editor opens a file, and which
// extensions it opens. Read from the settings when the dialog
// opens; written, and handed to the running program, only on "OK".

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class CSokuroJApp;

class COptionsDlg : public QDialog {
  Q_OBJECT
 public:
  // Controls, as object names.
  static constexpr int kExcludeId = 1026, kIncludeId = 1027;
  static constexpr int kNotepadId = 1017, kAssociatedId = 1018, kNamedId = 1019;
  static constexpr int kExcludeListId = 1012, kIncludeListId = 1016, kEditorListId = 1024;
  static constexpr int kToExcludeId = 1010, kToIncludeId = 1015, kToEditorId = 1023;
  static constexpr int kEntryId = 1011, kProgramId = 1020, kBrowseId = 1021, kDefaultsId = 1025;
  static constexpr int kSkipBinaryId = 1028;
  static constexpr int kOkId = 1, kCancelId = 2;

  COptionsDlg(CSokuroJApp& app, QWidget* parent = nullptr);

  // Puts `text` (upper-cased) at the top of `list`: at most 10 distinct
  // entries, the newest first.
  virtual void AddEntry(QListWidget* list, const QString& text);

  QListWidget* List(int id) const;
  QRadioButton* Radio(int id) const;
  QPushButton* Button(int id) const;
  QCheckBox* SkipBinaryBox() const { return m_checkSkipBinary; }
  QLineEdit* EntryBox() const { return m_editExt; }
  QLineEdit* ProgramBox() const { return m_editProgram; }
  // The entries as stored: each item keeps its own bytes (kEntryBytesRole),
  // so that one in another encoding is written back as it was read.
  static std::vector<std::string> Entries(const QListWidget* list);
  static constexpr int kEntryBytesRole = Qt::UserRole;

  // The file dialog of "参照": the chosen path, or empty. Tests replace it.
  std::function<QString()> m_chooseProgram;

  std::int32_t m_nEdType = 0;
  std::int32_t m_nHowSh = 0;

 protected:
  void accept() override;  // "OK"
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnInitDialog();
  void ReCheck();
  static void InsertEntry(QListWidget* list, int row, const std::string& entry);
  void AddFromEntryBox(QListWidget* list);
  void FillDefaults();
  void OnProgramChanged();
  void OnBrowse();
  void LayOut();
  double LayoutScale() const;

  CSokuroJApp& m_app;
  QLineEdit* m_editExt = nullptr;
  QLineEdit* m_editProgram = nullptr;
  QListWidget* m_listExclude = nullptr;
  QListWidget* m_listEditor = nullptr;
  QListWidget* m_listInclude = nullptr;
  QCheckBox* m_checkSkipBinary = nullptr;
  // The stored "eName" and the text the box showed for it: unless the box is
  // changed, "OK" writes these bytes back, not the text (which shows bytes
  // that are not UTF-8 as U+FFFD).
  std::string m_storedProgram;
  QString m_storedProgramText;
};
