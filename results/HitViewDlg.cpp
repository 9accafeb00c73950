#include "results/HitViewDlg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolButton>
#include <algorithm>

#include "engine/FindingKinds.h"
#include "platform/Cp932.h"
#include "platform/ShownPath.h"
#include "res/DialogUnits.h"
#include "results/SokuroJView.h"

namespace {

constexpr const char* kCaption = "Sokuro";
constexpr int kTextTop = 25;  // pixels below the button strip's top, at the least

// Reads up to `count` bytes of the regular file `path` from `start`: the bytes
// read and the file's size, or false when it cannot be opened or read.
bool ReadAt(const std::string& path, std::int64_t start, int count, std::string& bytes,
            std::int64_t& size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  std::string buffer(static_cast<std::size_t>(count), '\0');
  std::size_t got = 0;
  while (ok && got < buffer.size()) {
    const ssize_t n = ::pread(fd, buffer.data() + got, buffer.size() - got,
                              static_cast<off_t>(start + static_cast<std::int64_t>(got)));
    if (n < 0) ok = false;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (!ok) return false;
  buffer.resize(got);
  bytes = std::move(buffer);
  size = st.st_size;
  return true;
}

// Whether a finding's window is UTF-16 code units, which the viewer keeps at
// the finding's byte parity.
bool IsUtf16(std::int32_t kind) {
  return FindingKindOrShiftJis(kind).decoder == HitDecoder::kUtf16Le;
}

// Text typed by the user as code page 932 bytes; a character without a form
// becomes '?'.
std::string ToCp932(const QString& text) {
  std::string utf16;
  for (QChar c : text) {
    utf16.push_back(static_cast<char>(c.unicode() & 0xFF));
    utf16.push_back(static_cast<char>(c.unicode() >> 8));
  }
  return cp932::Utf16LeToCp932(reinterpret_cast<const unsigned char*>(utf16.data()), utf16.size(),
                               utf16.size() * 2);
}

QAccessibleInterface* AccessibleViewer(const QString& className, QObject* object) {
  if (className != QLatin1String(CHitViewDlg::staticMetaObject.className())) return nullptr;
  auto* viewer = qobject_cast<CHitViewDlg*>(object);
  return viewer ? new QAccessibleWidget(viewer, QAccessible::Dialog) : nullptr;
}

}  // namespace

CHitViewDlg::CHitViewDlg(CSokuroJView* owner, std::string file, std::int64_t offset,
                         std::int32_t kind)
    : QWidget(nullptr, Qt::Window),
      m_pOwnerView(owner),
      m_strHitFile(std::move(file)),
      m_nHitOffset(offset),
      m_nHitKind(kind) {
  setWindowIcon(QIcon(":/res/icons/app.svg"));
  // A dialog to assistive technology, as the window it stands for; a plain
  // widget would be a filler. Named by its caption once it has one.
  static const bool kRoleInstalled = (QAccessible::installFactory(&AccessibleViewer), true);
  (void)kRoleInstalled;
  setAccessibleName(QStringLiteral("ヒット表示"));
  m_editText = new QPlainTextEdit(this);
  m_editText->setObjectName(QString::number(kTextId));
  m_editText->setReadOnly(true);
  m_editText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  m_editText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_editText->setAccessibleName(QStringLiteral("ファイルの内容"));
  m_editText->installEventFilter(this);

  struct ButtonDef {
    int id;
    const char* text;
    const char* name;  // what a screen reader says for the symbol
  };
  const ButtonDef specs[5] = {{kBackwardId, "↑", "前へ移動"},
                               {kForwardId, "↓", "次へ移動"},
                               {kBackToHitId, "○", "ヒット位置に戻る"},
                               {kFindNextId, "▽", "次を検索"},
                               {kOpenId, "⇒", "ファイルを開く"}};
  for (int i = 0; i < 5; ++i) {
    m_buttons[i] = new QPushButton(QString::fromUtf8(specs[i].text), this);
    m_buttons[i]->setObjectName(QString::number(specs[i].id));
    m_buttons[i]->setAccessibleName(QString::fromUtf8(specs[i].name));
  }
  m_editStep = new QLineEdit(this);
  m_editStep->setObjectName(QString::number(kStepId));
  m_editStep->setAccessibleName(QStringLiteral("移動するバイト数"));
  m_editStep->installEventFilter(this);
  m_spinUp = new QToolButton(this);
  m_spinDown = new QToolButton(this);
  m_spinUp->setObjectName(QString::number(kSpinId));
  m_spinDown->setObjectName(QString::number(kSpinId) + "-down");
  m_spinUp->setArrowType(Qt::UpArrow);
  m_spinDown->setArrowType(Qt::DownArrow);
  m_spinUp->setAccessibleName(QStringLiteral("バイト数を増やす"));
  m_spinDown->setAccessibleName(QStringLiteral("バイト数を減らす"));
  for (QToolButton* b : {m_spinUp, m_spinDown}) {
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
  }
  m_editFind = new QLineEdit(this);
  m_editFind->setObjectName(QString::number(kFindId));
  m_editFind->setAccessibleName(QStringLiteral("検索する文字列"));

  connect(m_buttons[0], &QPushButton::clicked, this, &CHitViewDlg::OnBackward);
  connect(m_buttons[1], &QPushButton::clicked, this, &CHitViewDlg::OnForward);
  connect(m_buttons[2], &QPushButton::clicked, this, &CHitViewDlg::OnBackToHit);
  connect(m_buttons[3], &QPushButton::clicked, this, &CHitViewDlg::OnFindNext);
  connect(m_buttons[4], &QPushButton::clicked, this, &CHitViewDlg::OnOpenInEditor);
  connect(m_spinUp, &QToolButton::clicked, this, [this] { SpinBy(1); });
  connect(m_spinDown, &QToolButton::clicked, this, [this] { SpinBy(-1); });
  // Enter in the find box finds the next occurrence; it never closes the viewer.
  connect(m_editFind, &QLineEdit::returnPressed, this, &CHitViewDlg::OnFindNext);

  // 230 x 65 dialog units.
  const DialogUnits du(font());
  resize(du.X(230), du.Y(65));
}

CHitViewDlg::~CHitViewDlg() {
  // The controls outlive this part of the object by a moment: no focus change
  // of theirs may reach the filter any more.
  m_editText->removeEventFilter(this);
  m_editStep->removeEventFilter(this);
}

void CHitViewDlg::CreateViewer() {
  OnInitDialog();
  show();
}

void CHitViewDlg::OnInitDialog() {
  m_nStep = kInitialStep;
  m_nSpinPos = kInitialStep;
  m_editStep->setText(QString::number(m_nStep));
  m_nDelta = 0;
  m_nWindow = hittext::kWindowBytes;
  m_editFind->clear();
  OnBackToHit();
}

void CHitViewDlg::GiveTextFocus() {
  // Each button hands the focus to the text box first, which checks the step.
  m_editText->setFocus(Qt::OtherFocusReason);
  OnTextFocusChange();
}

void CHitViewDlg::OnBackToHit() {
  GiveTextFocus();
  m_nDelta = 0;
  LoadWindow(m_strHitFile, m_nHitKind, m_nHitOffset);
}

std::int64_t CHitViewDlg::AlignedDelta(std::int64_t delta, bool forward) const {
  // A UTF-16 window keeps the finding's byte parity, whatever the step. The
  // finding's offset is where its two-byte code units begin; a window started
  // one byte off pairs each unit's high byte with the next unit's low byte,
  // and the text shown would be garbage. So an odd step is taken one byte
  // further in the direction of the move.
  if (IsUtf16(m_nHitKind) && (delta & 1) != 0) delta += forward ? 1 : -1;
  return delta;
}

void CHitViewDlg::OnForward() {
  GiveTextFocus();
  const std::int64_t delta = AlignedDelta(m_nDelta + m_nStep, true);
  const std::int64_t start = m_nHitOffset + delta;
  // The window never ends beyond the file.
  if (start + m_nWindow > m_nFileSize) return;
  m_nDelta = delta;
  LoadWindow(m_strHitFile, m_nHitKind, start);
  m_editText->verticalScrollBar()->setValue(m_editText->verticalScrollBar()->maximum());
}

void CHitViewDlg::OnBackward() {
  GiveTextFocus();
  std::int64_t delta = AlignedDelta(m_nDelta - m_nStep, false);
  std::int64_t start = m_nHitOffset + delta;
  if (start < 0) {
    // Back to the start of the file; for UTF-16 the first byte of the
    // finding's parity, so byte 1 for a finding at an odd offset (see
    // AlignedDelta).
    start = IsUtf16(m_nHitKind) ? (m_nHitOffset & 1) : 0;
    delta = start - m_nHitOffset;
  }
  m_nDelta = delta;
  LoadWindow(m_strHitFile, m_nHitKind, start);
}

void CHitViewDlg::OnTextFocusChange() {
  // A message box takes the focus away from the text box: no second check then.
  if (m_bValidating) return;
  bool isNumber = false;
  const int value = m_editStep->text().trimmed().toInt(&isNumber);
  QString refusal;
  if (!isNumber)
    refusal = QStringLiteral("整数を入力してください。");
  else if (value < kStepMin || value > kStepMax)
    refusal = QStringLiteral("%1 から %2 までの整数を入力してください。").arg(kStepMin).arg(kStepMax);
  else
    m_nStep = value;
  if (!refusal.isEmpty()) {
    m_bValidating = true;
    QMessageBox::warning(this, kCaption, refusal);
    m_bValidating = false;
  }
  m_nStep = std::clamp(m_nStep, 1, 1000);
  m_editStep->setText(QString::number(m_nStep));
}

void CHitViewDlg::SpinBy(int delta) {
  // The up-down control starts from the number in the step box when it holds one.
  bool isNumber = false;
  const int shown = m_editStep->text().trimmed().toInt(&isNumber);
  m_nSpinPos = std::clamp((isNumber ? shown : m_nSpinPos) + delta, kSpinMin, kSpinMax);
  m_editStep->setText(QString::number(m_nSpinPos));
}

void CHitViewDlg::LoadWindow(const std::string& path, std::int32_t kind, std::int64_t start) {
  if (start < 0) return;  // the viewer stays as it was
  // EUC-JP is read with bytes before the window too: from them the text is
  // shown from its first character boundary.
  const std::int64_t from = hittext::ReadFrom(kind, start);
  const auto leadIn = static_cast<std::size_t>(start - from);
  std::string bytes;
  std::int64_t size = 0;
  if (!ReadAt(path, from, m_nWindow + static_cast<int>(leadIn), bytes, size)) return;
  CScanEngine* engine = m_pOwnerView ? m_pOwnerView->Engine() : nullptr;
  if (!engine) return;
  m_nFileSize = size;
  m_strText = hittext::DecodeHitWindow(bytes, kind, *engine, {from, start, m_nHitOffset});
  m_display = hittext::ToDisplayText(m_strText, IsUtf16(kind));
  // The window's own bytes, without those read before it.
  const auto length = static_cast<std::int64_t>(bytes.size() - std::min(bytes.size(), leadIn));
  const std::string caption = FindingKindOrShiftJis(kind).Caption(start, length);
  m_captionTail = QStringLiteral(" %1/ %2").arg(QString::fromStdString(caption)).arg(size);
  m_caption = QString::fromStdString(ShownPath(path)) + m_captionTail;
  // Assistive technology reads the whole caption as the window's name, and
  // hears of each change (a name change event) as the window moves.
  setAccessibleName(m_caption);
  ShowTitle();
  m_editText->setPlainText(QString::fromStdU16String(m_display.text));
}

void CHitViewDlg::OnFindNext() {
  const std::string word = ToCp932(m_editFind->text());
  const int from = hittext::ByteAtUnit(m_display, m_editText->textCursor().selectionEnd());
  int start = 0, end = 0;
  if (hittext::FindText(m_strText, word, from, start, end) >= 0) {
    SelectBytes(start, end);
    return;
  }
  if (from == 0) return;
  if (hittext::FindText(m_strText, word, 0, start, end) >= 0) {
    SelectBytes(start, end);
    return;
  }
  QMessageBox::critical(this, kCaption, QStringLiteral("NotFind"));
}

void CHitViewDlg::SelectBytes(int start, int end) {
  QTextCursor cursor = m_editText->textCursor();
  cursor.setPosition(m_display.unitAt[static_cast<std::size_t>(start)]);
  cursor.setPosition(hittext::UnitRangeEnd(m_display, end), QTextCursor::KeepAnchor);
  m_editText->setTextCursor(cursor);
  m_editText->ensureCursorVisible();
  m_editText->setFocus(Qt::OtherFocusReason);
}

std::string CHitViewDlg::SelectedBytes() const {
  const QTextCursor cursor = m_editText->textCursor();
  const int from = hittext::ByteAtUnit(m_display, cursor.selectionStart());
  const int to = hittext::ByteAtUnit(m_display, cursor.selectionEnd());
  return m_strText.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

void CHitViewDlg::OnOpenInEditor() {
  if (m_pOwnerView && m_pOwnerView->m_openInEditor) m_pOwnerView->m_openInEditor(m_strHitFile);
}

bool CHitViewDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_editText && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    OnTextFocusChange();
  if (watched == m_editStep && event->type() == QEvent::KeyPress) {
    // The arrow keys in the step box work the up-down control.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      SpinBy(key == Qt::Key_Up ? 1 : -1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CHitViewDlg::closeEvent(QCloseEvent* event) {
  // The owning view deletes the viewer, later; nothing here touches it after.
  event->ignore();
  if (m_pOwnerView) {
    m_pOwnerView->CloseHitViewer(this);
  } else {
    hide();
    deleteLater();
  }
}

void CHitViewDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();  // as the close box
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();  // never closes or hides the viewer
    return;
  }
  QWidget::keyPressEvent(event);
}

void CHitViewDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
  ShowTitle();
}

void CHitViewDlg::ShowTitle() {
  // A window manager cuts a title too long for its bar at its end, or in its
  // middle, and either way the kind's letter or the start could go, while
  // the path's end was mostly what stayed. The title is shortened here
  // instead, before the window manager has to: the path loses its middle,
  // the kind, start, length and size stay whole, so the viewers of one file
  // remain told apart. The full caption stays the accessible name. The title
  // bar's width is the window's, less the icon and the three buttons a window
  // manager puts beside the title (about a line high and square each).
  if (m_caption.isEmpty()) return;
  const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::TitleFont));
  const int bar = width() - 4 * (metrics.height() + 8);
  const QString path = m_caption.left(m_caption.size() - m_captionTail.size());
  const int room = std::max(0, bar - metrics.horizontalAdvance(m_captionTail));
  setWindowTitle(metrics.elidedText(path, Qt::ElideMiddle, room) + m_captionTail);
}

void CHitViewDlg::LayOut() {
  // The button strip from its dialog units.
  const DialogUnits du(font());
  auto rect = [&du](double x, double y, double w, double h) { return du.Rect(x, y, w, h); };
  m_buttons[0]->setGeometry(rect(0, 0, 15, 15));
  m_buttons[1]->setGeometry(rect(15, 0, 15, 15));
  m_editStep->setGeometry(rect(30, 0, 30, 15));
  const QRect spin = rect(60, 0, 9, 15);
  m_spinUp->setGeometry(spin.x(), spin.y(), spin.width(), spin.height() / 2);
  m_spinDown->setGeometry(spin.x(), spin.y() + spin.height() / 2, spin.width(),
                          spin.height() - spin.height() / 2);
  m_buttons[2]->setGeometry(rect(70, 0, 20, 15));
  m_editFind->setGeometry(rect(100, 0, 75, 12));
  m_buttons[3]->setGeometry(rect(175, 0, 20, 12));
  m_buttons[4]->setGeometry(rect(210, 0, 20, 15));
  // The text box 25 pixels down, or below the strip when the font makes it taller.
  const int top = std::max(kTextTop, m_buttons[0]->geometry().bottom() + 2);
  const int w = width() > 50 ? width() : 60;
  const int h = height() > 30 ? height() - top : 50;
  m_editText->setGeometry(0, top, w, h);
}
