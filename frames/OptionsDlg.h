#pragma once
// The options: which files a scan examines (every file but those on the
// exclusion list, or only those on the inclusion list, and whether files of
// binary formats are left out), which editor opens a file, and which
// extensions it opens. Read from the settings when the dialog
// opens; written, and handed to the running program, only on "OK".
// A modal dialog of fixed size. Its radio buttons form two groups that the
// keyboard uses as in a Windows dialog: Tab enters a group at its checked
// button and leaves it; the arrow keys move through the group and choose.

#include <QDialog>
#include <QString>
#include <QUrl>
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

  // The file dialog of "参照": the chosen file, or an empty URL. Tests
  // replace it.
  std::function<QUrl()> m_chooseProgram;
  // The bytes of a local file's path named by `url` (its percent-encoded
  // bytes decoded, so a name that is not UTF-8 keeps them); empty for a URL
  // that names no local file.
  static std::string PathBytes(const QUrl& url);

  std::int32_t m_nEdType = 0;
  std::int32_t m_nHowSh = 0;

 protected:
  void accept() override;  // "OK"
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void OnInitDialog();
  void ReCheck();
  static void InsertEntry(QListWidget* list, int row, const std::string& entry);
  void AddFromEntryBox(QListWidget* list);
  void FillDefaults();
  void OnProgramChanged();
  void OnBrowse();
  void ShowProgram(std::string bytes);
  bool MoveInGroup(QWidget* radio, int key);
  void LayOut();
  double LayoutScale() const;

  CSokuroJApp& m_app;
  QLineEdit* m_editExt = nullptr;
  QLineEdit* m_editProgram = nullptr;
  QListWidget* m_listExclude = nullptr;
  QListWidget* m_listEditor = nullptr;
  QListWidget* m_listInclude = nullptr;
  QCheckBox* m_checkSkipBinary = nullptr;
  // The two groups of radio buttons, in the order of the template.
  std::vector<QRadioButton*> m_filterRadios, m_editorRadios;
  // The program path that box 1020 was given (from "eName" or "参照") and the
  // text it shows for it, decoded as paths are shown: unless the box is
  // changed, "OK" writes these bytes back, so a name in code page 932 or
  // another encoding keeps its own bytes; an edited text is stored as UTF-8.
  std::string m_programBytes;
  QString m_programText;
};
