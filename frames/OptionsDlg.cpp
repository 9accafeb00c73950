#include "frames/OptionsDlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>
#include <iterator>
#include <vector>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "app/SokuroJApp.h"
#include "engine/ExtensionEntries.h"
#include "platform/ShownPath.h"
#include "res/DialogUnits.h"
#include "settings/Settings.h"

namespace {

struct Place {
  int id;
  double x, y, w, h;  // dialog units
};

// Where dialog 141 puts each control, in the template's order. The binary
// switch (1028) takes a row of its own under the extension lists; the "↓↓"
// button, which leads down to the editor list, and every control below it
// moved 24 units down to make room, and the dialog grew by as much.
constexpr double kDialogWidth = 139, kDialogHeight = 191;
constexpr Place kPlaces[] = {
    {COptionsDlg::kExcludeId, 7, 7, 53, 12},     {COptionsDlg::kIncludeId, 75, 7, 53, 12},
    {COptionsDlg::kExcludeListId, 7, 21, 37, 42}, {COptionsDlg::kToExcludeId, 46, 23, 14, 14},
    {COptionsDlg::kToIncludeId, 68, 23, 14, 14},  {COptionsDlg::kIncludeListId, 90, 19, 37, 42},
    {COptionsDlg::kEntryId, 46, 39, 40, 14},      {COptionsDlg::kSkipBinaryId, 7, 65, 125, 12},
    {COptionsDlg::kToEditorId, 48, 77, 15, 22},   {COptionsDlg::kNotepadId, 5, 94, 33, 13},
    {COptionsDlg::kAssociatedId, 5, 110, 33, 13}, {COptionsDlg::kNamedId, 5, 126, 33, 13},
    {COptionsDlg::kEditorListId, 44, 99, 37, 42}, {-1, 85, 99, 43, 29},
    {COptionsDlg::kProgramId, 0, 144, 110, 14},   {COptionsDlg::kBrowseId, 110, 144, 22, 14},
    {COptionsDlg::kOkId, 7, 170, 31, 14},         {COptionsDlg::kCancelId, 40, 170, 29, 14},
    {COptionsDlg::kDefaultsId, 98, 170, 35, 14},
};

// The words of the editor list's label, in its phrases: its text breaks only
// between words, and between phrases where it can. Qt breaks Japanese between
// any two letters, which cut the label into 「指定プログラ」「ムで開く拡張」「子の指定」.
const QList<QStringList>& EditorLabelPhrases() {
  static const QList<QStringList> phrases = {
      {QStringLiteral("指定"), QStringLiteral("プログラムで")},
      {QStringLiteral("開く")},
      {QStringLiteral("拡張子の"), QStringLiteral("指定")}};
  return phrases;
}

QString EditorLabelText() {
  QString text;
  for (const QStringList& phrase : EditorLabelPhrases()) text += phrase.join(QString());
  return text;
}

// The label's text on lines no wider than `width` as far as each word
// allows: a phrase too wide for a line is taken word by word; one line break
// between lines.
QString BrokenBetweenWords(const QFontMetrics& metrics, int width) {
  QStringList pieces;
  for (const QStringList& phrase : EditorLabelPhrases()) {
    if (metrics.horizontalAdvance(phrase.join(QString())) <= width)
      pieces << phrase.join(QString());
    else
      pieces << phrase;
  }
  QStringList lines;
  for (const QString& piece : pieces) {
    if (!lines.isEmpty() && metrics.horizontalAdvance(lines.back() + piece) <= width)
      lines.back() += piece;
    else
      lines << piece;
  }
  return lines.join('\n');
}

std::string ListKey(std::string_view prefix, int i) { return std::string(prefix) + std::to_string(i); }

}  // namespace

COptionsDlg::COptionsDlg(CSokuroJApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
  setWindowTitle(QStringLiteral("オプション"));
  // A modal frame with a caption and a close button, no minimize or maximize
  // button; its size is fixed below, so a window manager offers no resizing.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setModal(true);
  auto name = [](QWidget* w, int id) { w->setObjectName(QString::number(id)); };
  struct RadioDef {
    int id;
    const char* text;
  };
  // Two groups that check nothing themselves: the dialog sets both choices
  // (ReCheck). Being in a group keeps them radio buttons to assistive technology.
  auto* filterGroup = new QButtonGroup(this);
  auto* editorGroup = new QButtonGroup(this);
  filterGroup->setExclusive(false);
  editorGroup->setExclusive(false);
  for (const RadioDef& r : {RadioDef{kExcludeId, "除外検索対象"}, RadioDef{kIncludeId, "指定検索対象"},
                             RadioDef{kNotepadId, "メモ帳"}, RadioDef{kAssociatedId, "関連付"},
                             RadioDef{kNamedId, "指定"}}) {
    auto* radio = new QRadioButton(QString::fromUtf8(r.text), this);
    name(radio, r.id);
    const bool filter = r.id == kExcludeId || r.id == kIncludeId;
    (filter ? filterGroup : editorGroup)->addButton(radio);
    (filter ? m_filterRadios : m_editorRadios).push_back(radio);
    radio->installEventFilter(this);  // the arrow keys
    const int id = r.id;
    connect(radio, &QRadioButton::clicked, this, [this, id] {
      if (id == kExcludeId || id == kIncludeId) m_nHowSh = id;
      else if (id != kNamedId || !m_editProgram->text().isEmpty()) m_nEdType = id;
      ReCheck();
    });
  }
  struct ListDef {
    QListWidget** list;
    int id;
    const char* name;
  };
  for (const ListDef& l : {ListDef{&m_listExclude, kExcludeListId, "除外検索対象の拡張子"},
                            ListDef{&m_listInclude, kIncludeListId, "指定検索対象の拡張子"},
                            ListDef{&m_listEditor, kEditorListId, "指定プログラムで開く拡張子"}}) {
    *l.list = new QListWidget(this);
    name(*l.list, l.id);
    (*l.list)->setAccessibleName(QString::fromUtf8(l.name));
    (*l.list)->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    (*l.list)->installEventFilter(this);
  }
  m_editExt = new QLineEdit(this);
  name(m_editExt, kEntryId);
  m_editExt->setAccessibleName(QStringLiteral("拡張子"));
  m_editProgram = new QLineEdit(this);
  name(m_editProgram, kProgramId);
  m_editProgram->setAccessibleName(QStringLiteral("指定プログラム"));
  m_checkSkipBinary = new QCheckBox(QStringLiteral("バイナリ形式のファイルを読まない"), this);
  name(m_checkSkipBinary, kSkipBinaryId);
  const QString skipBinaryHelp = QStringLiteral(
      "プログラム、ライブラリ、画像、音声、動画、圧縮ファイル、フォントなど、文字を持たない形式のファイルは調べません");
  m_checkSkipBinary->setToolTip(skipBinaryHelp);
  m_checkSkipBinary->setAccessibleDescription(skipBinaryHelp);
  auto* label = new QLabel(EditorLabelText(), this);
  label->setObjectName("-1");
  // Its lines are broken between words by LayOut; the name is read whole.
  label->setAccessibleName(label->text());
  label->setWordWrap(true);
  label->setBuddy(m_listEditor);

  struct ButtonDef {
    int id;
    const char* text;
    const char* accessibleName;  // for the arrows
  };
  for (const ButtonDef& b : {ButtonDef{kToExcludeId, "<==", "除外検索対象の拡張子に追加"},
                              ButtonDef{kToIncludeId, "==>", "指定検索対象の拡張子に追加"},
                              ButtonDef{kToEditorId, "↓\n↓", "指定プログラムで開く拡張子に追加"},
                              ButtonDef{kBrowseId, "参照", ""},
                              ButtonDef{kOkId, "OK", ""},
                              ButtonDef{kCancelId, "ｷｬﾝｾﾙ", ""},
                              ButtonDef{kDefaultsId, "初期設定", ""}}) {
    auto* button = new QPushButton(QString::fromUtf8(b.text), this);
    name(button, b.id);
    if (*b.accessibleName) button->setAccessibleName(QString::fromUtf8(b.accessibleName));
    button->setAutoDefault(false);
  }
  Button(kOkId)->setDefault(true);
  connect(Button(kToExcludeId), &QPushButton::clicked, this, [this] { AddFromEntryBox(m_listExclude); });
  connect(Button(kToIncludeId), &QPushButton::clicked, this, [this] { AddFromEntryBox(m_listInclude); });
  connect(Button(kToEditorId), &QPushButton::clicked, this, [this] { AddFromEntryBox(m_listEditor); });
  connect(Button(kBrowseId), &QPushButton::clicked, this, &COptionsDlg::OnBrowse);
  connect(Button(kOkId), &QPushButton::clicked, this, &COptionsDlg::accept);
  connect(Button(kCancelId), &QPushButton::clicked, this, &COptionsDlg::reject);
  connect(Button(kDefaultsId), &QPushButton::clicked, this, [this] {
    m_nEdType = kNotepadId;
    m_nHowSh = kExcludeId;
    ReCheck();
    FillDefaults();
    m_editProgram->clear();
    Radio(kNamedId)->setEnabled(false);
    m_checkSkipBinary->setChecked(CSettings::kSkipBinaryDefault != 0);
  });
  connect(m_editProgram, &QLineEdit::textChanged, this, &COptionsDlg::OnProgramChanged);

  const DialogUnits du(font());
  const double scale = LayoutScale();
  setFixedSize(du.X(kDialogWidth * scale), du.Y(kDialogHeight * scale));
  // Tab goes through the controls in the order of the template.
  QWidget* previous = nullptr;
  for (const Place& p : kPlaces) {
    auto* w = p.id < 0 ? nullptr : findChild<QWidget*>(QString::number(p.id), Qt::FindDirectChildrenOnly);
    if (!w) continue;
    if (previous) setTabOrder(previous, w);
    previous = w;
  }
  OnInitDialog();
}

QListWidget* COptionsDlg::List(int id) const { return findChild<QListWidget*>(QString::number(id)); }
QRadioButton* COptionsDlg::Radio(int id) const { return findChild<QRadioButton*>(QString::number(id)); }
QPushButton* COptionsDlg::Button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

std::vector<std::string> COptionsDlg::Entries(const QListWidget* list) {
  std::vector<std::string> entries;
  for (int i = 0; i < list->count(); ++i)
    entries.push_back(list->item(i)->data(kEntryBytesRole).toByteArray().toStdString());
  return entries;
}

void COptionsDlg::InsertEntry(QListWidget* list, int row, const std::string& entry) {
  auto* item = new QListWidgetItem(QString::fromStdString(entry));
  item->setData(kEntryBytesRole, QByteArray::fromStdString(entry));
  list->insertItem(row, item);
}

void COptionsDlg::OnInitDialog() {
  CSettings& settings = m_app.Settings();
  struct Stored {
    QListWidget* list;
    std::string_view prefix;
    std::vector<const char*> defaults;  // added in this order, so the last is on top
  };
  for (const Stored& s : {Stored{m_listExclude, CSettings::kExclusionListPrefix, {"BMP", "DLL", "EXE"}},
                          Stored{m_listInclude, CSettings::kInclusionListPrefix, {"TXT", "LOG", "[NULL]"}},
                          Stored{m_listEditor, CSettings::kRListPrefix, {"TXT", "LOG", "[NULL]"}}}) {
    for (int i = 0; i < CSettings::kListSlots; ++i) {
      const std::string entry = settings.ReadString(CSettings::kSettings, ListKey(s.prefix, i), "");
      if (!entry.empty()) {
        // At its index, or after the last entry when places before it are
        // free: a stored entry is never lost.
        InsertEntry(s.list, std::min(i, s.list->count()), entry);
      } else if (i == 0) {
        for (const char* d : s.defaults) AddEntry(s.list, QString::fromUtf8(d));
      }
    }
  }
  m_nEdType = settings.ReadInt(CSettings::kSettings, CSettings::kEdType, CSettings::kEdTypeDefault);
  m_nHowSh = settings.ReadInt(CSettings::kSettings, CSettings::kHowSh, CSettings::kHowShDefault);
  m_checkSkipBinary->setChecked(
      settings.ReadInt(CSettings::kOption, CSettings::kSkipBinary, CSettings::kSkipBinaryDefault) != 0);
  ShowProgram(settings.ReadString(CSettings::kSettings, CSettings::kEName, ""));
  Radio(kNamedId)->setEnabled(!m_programBytes.empty());
  if (m_programBytes.empty()) {
    m_nEdType = kNotepadId;  // "指定" without a program falls back to the simple editor
  }
  ReCheck();
}

void COptionsDlg::ReCheck() {
  for (int id : {kNotepadId, kAssociatedId, kNamedId}) Radio(id)->setChecked(id == m_nEdType);
  for (int id : {kExcludeId, kIncludeId}) Radio(id)->setChecked(id == m_nHowSh);
  // Tab stops in each group at its checked button only (at its first when a
  // stored choice is none of them); the others are reached with the arrows.
  for (const std::vector<QRadioButton*>* group : {&m_filterRadios, &m_editorRadios}) {
    const auto checked = std::find_if(group->begin(), group->end(), [](QRadioButton* r) { return r->isChecked(); });
    QRadioButton* stop = checked != group->end() ? *checked : group->front();
    for (QRadioButton* r : *group) r->setFocusPolicy(r == stop ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

bool COptionsDlg::MoveInGroup(QWidget* radio, int key) {
  // Right and Down go to the next enabled button of the group, Left and Up
  // to the previous one, round at the ends; the button reached is chosen as
  // by a click.
  for (const std::vector<QRadioButton*>* group : {&m_filterRadios, &m_editorRadios}) {
    const auto at = std::find(group->begin(), group->end(), radio);
    if (at == group->end()) continue;
    const auto n = static_cast<std::ptrdiff_t>(group->size());
    const std::ptrdiff_t step = key == Qt::Key_Right || key == Qt::Key_Down ? 1 : n - 1;
    std::ptrdiff_t i = at - group->begin();
    for (std::ptrdiff_t tried = 1; tried < n; ++tried) {
      i = (i + step) % n;
      QRadioButton* next = (*group)[static_cast<std::size_t>(i)];
      if (!next->isEnabled()) continue;
      next->setFocus(step == 1 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      next->click();
      break;
    }
    return true;
  }
  return false;
}

void COptionsDlg::AddEntry(QListWidget* list, const QString& text) {
  if (text.isEmpty()) return;
  const std::vector<std::string> entries = AddExtensionEntry(Entries(list), text.toStdString());
  list->clear();
  for (const std::string& entry : entries) InsertEntry(list, list->count(), entry);
  list->setCurrentRow(0);
}

void COptionsDlg::AddFromEntryBox(QListWidget* list) {
  // At most 19 bytes, cut before a character that would not fit whole.
  AddEntry(list, QString::fromStdString(CutAtCharacter(m_editExt->text().toStdString(), kEntryBoxBytes)));
  m_editExt->setFocus(Qt::OtherFocusReason);
}

void COptionsDlg::FillDefaults() {
  for (QListWidget* list : {m_listExclude, m_listEditor, m_listInclude}) list->clear();
  for (const char* d : {"BMP", "DLL", "EXE"}) AddEntry(m_listExclude, d);
  for (const char* d : {"TXT", "LOG", "[NULL]"}) AddEntry(m_listEditor, d);
  for (const char* d : {"TXT", "LOG", "[NULL]"}) AddEntry(m_listInclude, d);
}

void COptionsDlg::OnProgramChanged() {
  // "指定" can be chosen only while the box holds a path.
  const bool any = !m_editProgram->text().isEmpty();
  Radio(kNamedId)->setEnabled(any);
  if (!any && m_nEdType == kNamedId) {
    m_nEdType = kNotepadId;
    ReCheck();
  }
}

void COptionsDlg::OnBrowse() {
  // Programs have no extension here: every file is listed, none is appended.
  // The choice comes back as a URL, whose path keeps a name's bytes
  // percent-encoded where they are not UTF-8; a file name as a QString
  // would have lost them (QFile::encodeName gives U+FFFD's UTF-8 for them).
  // Qt's own dialog lists only names that are UTF-8 (Qt 6 leaves the others
  // out of a folder's listing), so a file named in another encoding is picked
  // through the desktop's file chooser portal, whose answer is URLs with the
  // name's bytes; Qt uses it under the platform theme "xdgdesktopportal" and
  // in a Flatpak or Snap sandbox.
  const QUrl url = m_chooseProgram
                       ? m_chooseProgram()
                       : QFileDialog::getOpenFileUrl(this, QStringLiteral("編集するプログラムの選択"));
  std::string bytes = PathBytes(url);
  if (bytes.empty()) return;
  ShowProgram(std::move(bytes));
  Radio(kNamedId)->setEnabled(true);  // enabled, not chosen
}

std::string COptionsDlg::PathBytes(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

void COptionsDlg::ShowProgram(std::string bytes) {
  m_programBytes = std::move(bytes);
  m_programText = QString::fromStdString(ShownPath(m_programBytes));
  m_editProgram->setText(m_programText);
}

void COptionsDlg::accept() {
  CSettings& settings = m_app.Settings();
  settings.WriteInt(CSettings::kSettings, CSettings::kEdType, m_nEdType);
  settings.WriteInt(CSettings::kSettings, CSettings::kHowSh, m_nHowSh);
  m_app.m_nEdType = m_nEdType;
  m_app.m_nHowSh = m_nHowSh;
  const bool skipBinary = m_checkSkipBinary->isChecked();
  settings.WriteInt(CSettings::kOption, CSettings::kSkipBinary, skipBinary ? 1 : 0);
  m_app.m_bSkipBinary = skipBinary;
  struct Target {
    QListWidget* list;
    std::string_view prefix;
    CScanEngine::ExtensionList& inMemory;
  };
  for (const Target& t : {Target{m_listExclude, CSettings::kExclusionListPrefix, m_app.m_nList},
                          Target{m_listInclude, CSettings::kInclusionListPrefix, m_app.m_yList},
                          Target{m_listEditor, CSettings::kRListPrefix, m_app.m_rList}}) {
    const std::vector<std::string> entries = Entries(t.list);
    for (int i = 0; i < CSettings::kListSlots; ++i) {
      const auto slot = static_cast<std::size_t>(i);
      const std::string entry = slot < entries.size() ? entries[slot] : "";
      settings.WriteString(CSettings::kSettings, ListKey(t.prefix, i), entry);
      t.inMemory[slot] = entry;
    }
  }
  const QString program = m_editProgram->text();
  settings.WriteString(CSettings::kSettings, CSettings::kEName,
                       program == m_programText ? m_programBytes : program.toStdString());
  settings.Sync();
  QDialog::accept();
}

bool COptionsDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The Delete key removes the entry at a list's caret.
    if (key->key() == Qt::Key_Delete) {
      if (auto* list = qobject_cast<QListWidget*>(watched); list && list->currentRow() >= 0)
        delete list->takeItem(list->currentRow());
    }
    const bool arrow = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Left ||
                       key->key() == Qt::Key_Right;
    if (arrow && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && watched->isWidgetType() &&
        MoveInGroup(static_cast<QWidget*>(watched), key->key()))
      return true;
  }
  return QDialog::eventFilter(watched, event);
}

void COptionsDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOut();
}

void COptionsDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The form has one size: a window manager or shortcut that maximizes it
  // anyway would leave the controls in a corner of the screen.
  constexpr Qt::WindowStates kLarge = Qt::WindowMaximized | Qt::WindowFullScreen;
  if (event->type() == QEvent::WindowStateChange && (windowState() & kLarge))
    setWindowState(windowState() & ~kLarge);
}

double COptionsDlg::LayoutScale() const {
  // The form was drawn for a font whose Japanese is about as wide as two of
  // its average characters; where this font's texts need more room than
  // their places give, the whole form grows alike, so nothing overlaps.
  const DialogUnits du(font());
  const QFontMetrics metrics(font());
  double scale = 1.0;
  for (const Place& p : kPlaces) {
    // The radio buttons' labels set the scale; push buttons widen in place.
    auto* w = findChild<QRadioButton*>(QString::number(p.id), Qt::FindDirectChildrenOnly);
    if (!w) continue;
    const int indicator = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) + 8;
    scale = std::max(scale, (metrics.horizontalAdvance(w->text()) + indicator) /
                                static_cast<double>(du.X(p.w)));
    scale = std::max(scale, (metrics.height() + 4) / static_cast<double>(du.Y(p.h)));
  }
  return std::min(scale, 2.0);
}

void COptionsDlg::LayOut() {
  const DialogUnits du(font());
  const double scale = LayoutScale();
  const QFontMetrics metrics(font());
  std::vector<QRect> places;
  int programTop = 0;
  for (const Place& p : kPlaces) {
    places.push_back(du.Rect(p.x * scale, p.y * scale, p.w * scale, p.h * scale));
    if (p.id == kProgramId) programTop = places.back().top();
  }
  for (std::size_t i = 0; i < std::size(kPlaces); ++i) {
    auto* w = findChild<QWidget*>(QString::number(kPlaces[i].id), Qt::FindDirectChildrenOnly);
    if (!w) continue;
    QRect r = places[i];
    if (auto* button = qobject_cast<QPushButton*>(w)) {
      // A push button whose text needs more room grows about its centre, but
      // not into the place of another control on its row.
      int textWidth = 0;
      for (const QString& line : button->text().split('\n'))
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
      const int extra = textWidth + 10 - r.width();
      if (extra > 0) r.adjust(-extra / 2, 0, extra - extra / 2, 0);
      for (std::size_t k = 0; k < places.size(); ++k) {
        const QRect& other = places[k];
        const bool sameRow = std::min(other.bottom(), r.bottom()) - std::max(other.top(), r.top()) >= 2;
        if (k == i || !sameRow || !r.intersects(other)) continue;
        if (other.center().x() < places[i].center().x())
          r.setLeft(std::max(r.left(), other.right() + 1));
        else
          r.setRight(std::min(r.right(), other.left() - 1));
      }
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
      // The label's words on lines that fit its place. When they need more
      // room, it takes what is free: to the right up to the dialog's margin,
      // then down to just above the program's box.
      auto fits = [&](const QRect& place) {
        label->setText(BrokenBetweenWords(metrics, place.width()));
        for (const QString& line : label->text().split('\n'))
          if (metrics.horizontalAdvance(line) > place.width()) return false;
        return label->heightForWidth(place.width()) <= place.height();
      };
      if (!fits(r)) {
        r.setRight(std::max(r.right(), du.X((kDialogWidth - 7) * scale) - 1));
        if (!fits(r)) {
          const int below = programTop - du.Y(2);
          r.setBottom(std::max(r.bottom(), std::min(below, r.top() + label->heightForWidth(r.width()))));
        }
      }
    }
    w->setGeometry(r);
  }
}
