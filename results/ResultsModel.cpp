#include "results/ResultsModel.h"

#include <QPixmap>

#include "platform/Cp932.h"
#include "platform/ShownPath.h"
#include "platform/Utf8.h"

namespace {

// An icon showing `normal`, and `selected` while its item is selected.
QIcon ItemIcon(const QString& normal, const QString& selected) {
  QIcon icon;
  const QPixmap normalPixmap = QIcon(normal).pixmap(16, 16);
  icon.addPixmap(normalPixmap, QIcon::Normal);
  icon.addPixmap(normalPixmap, QIcon::Active);
  icon.addPixmap(QIcon(selected).pixmap(16, 16), QIcon::Selected);
  return icon;
}

// A path as the user's file names are written, on one line.
QString PathText(const std::string& path) { return QString::fromStdString(ShownPath(path)); }

// A label is code page 932 text; control characters (CR, LF, TAB, ESC, ...)
// are shown as symbols, so that every item stays one line.
QString LabelText(const std::string& label) {
  return QString::fromStdString(utf8::Visible(cp932::LabelToUtf8(label)));
}

}  // namespace

CResultsModel::CResultsModel(QObject* parent) : QAbstractItemModel(parent) {
  // The item pictures, made once and shared by every row: the document icon
  // for files (also when selected), and for findings the pictures the table
  // of kinds names: a question mark, and an information mark while selected;
  // an EUC-JP finding shows an "E" instead, orange, and green while selected.
  m_fileIcon = ItemIcon(":/res/icons/file.svg", ":/res/icons/file.svg");
  for (const FindingKind& kind : kFindingKinds)
    m_kindIcons[FindingKindIndex(kind)] =
        ItemIcon(QString::fromLatin1(kind.icon), QString::fromLatin1(kind.selectedIcon));
}

void CResultsModel::AppendFile(const CResultRecord& record) {
  m_files.push_back({&record, static_cast<std::uint32_t>(m_findings.size()), 0});
}

void CResultsModel::AppendFinding(const CResultRecord& record) {
  if (m_files.empty()) return;
  m_findings.push_back(&record);
  ++m_files.back().findingCount;
}

bool CResultsModel::HasPending() const {
  if (m_nShownFiles < FileCount()) return true;
  return m_nShownFiles > 0 && m_files[m_nShownFiles - 1].findingCount >
                                  static_cast<std::uint32_t>(m_nShownOfLast);
}

void CResultsModel::Flush() {
  // Findings that joined the last announced file (its findings crossed a
  // pass's limit), then the new files with all of theirs.
  if (m_nShownFiles > 0) {
    const int count = static_cast<int>(m_files[m_nShownFiles - 1].findingCount);
    if (count > m_nShownOfLast) {
      beginInsertRows(index(m_nShownFiles - 1, 0), m_nShownOfLast, count - 1);
      m_nShownOfLast = count;
      endInsertRows();
    }
  }
  if (m_nShownFiles < FileCount()) {
    beginInsertRows(QModelIndex(), m_nShownFiles, FileCount() - 1);
    m_nShownFiles = FileCount();
    m_nShownOfLast = static_cast<int>(m_files.back().findingCount);
    endInsertRows();
  }
}

void CResultsModel::Clear() {
  beginResetModel();
  m_files.clear();
  m_findings.clear();
  m_nShownFiles = 0;
  m_nShownOfLast = 0;
  endResetModel();
}

const CResultRecord* CResultsModel::RecordOf(const QModelIndex& index) {
  return reinterpret_cast<const CResultRecord*>(index.data(kRecordRole).value<quintptr>());
}

const CResultRecord* CResultsModel::Record(const QModelIndex& index) const {
  if (!index.isValid()) return nullptr;
  if (IsFile(index)) return m_files[index.row()].record;
  const FileRow& file = m_files[index.internalId() - 1];
  return m_findings[file.firstFinding + index.row()];
}

QModelIndex CResultsModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0 || row >= rowCount(parent)) return {};
  return createIndex(row, 0, parent.isValid() ? static_cast<quintptr>(parent.row()) + 1 : 0);
}

QModelIndex CResultsModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || IsFile(child)) return {};
  return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int CResultsModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return m_nShownFiles;
  if (parent.column() != 0 || !IsFile(parent)) return 0;
  const int row = parent.row();
  if (row == m_nShownFiles - 1) return m_nShownOfLast;
  return row < m_nShownFiles ? static_cast<int>(m_files[row].findingCount) : 0;
}

int CResultsModel::columnCount(const QModelIndex&) const { return 1; }

bool CResultsModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant CResultsModel::data(const QModelIndex& index, int role) const {
  const CResultRecord* record = Record(index);
  if (!record) return {};
  const bool file = IsFile(index);
  switch (role) {
    case Qt::DisplayRole:
      return file ? PathText(record->m_strFile) : LabelText(record->m_strLabel);
    case Qt::DecorationRole:
      if (file) return m_fileIcon;
      return m_kindIcons[FindingKindIndex(FindingKindOrShiftJis(record->m_nKind))];
    case Qt::AccessibleDescriptionRole:
      // Assistive technology sees the tree's items as a flat list: each
      // finding names its file.
      return file ? QVariant() : PathText(record->m_strFile);
    case kRecordRole:
      return QVariant::fromValue(reinterpret_cast<quintptr>(record));
    default:
      return {};
  }
}

Qt::ItemFlags CResultsModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  return IsFile(index) ? flags : flags | Qt::ItemNeverHasChildren;
}
