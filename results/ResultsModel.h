#pragma once
// The rows of the results tree, over the document's result list: one
// top-level row per file, labelled with its path, and under it one row per
// finding, labelled with the finding's tag and excerpt. A row holds only a
// pointer to its record; the texts are made when the tree asks for them.
//
// Rows are appended as the scan finds them but stay out of the tree until
// Flush() announces them together, because each announcement of top-level
// rows makes the tree lay out all of its top-level rows again. The document
// owns the records; Clear() drops every row before the records go.

#include <QAbstractItemModel>
#include <QIcon>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/FindingKinds.h"
#include "engine/ResultRecord.h"

class CResultsModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  // The record a row stands for, as a quintptr (CResultsModel::RecordOf).
  static constexpr int kRecordRole = Qt::UserRole;

  explicit CResultsModel(QObject* parent = nullptr);

  // A new file row for `record`, after every other one.
  void AppendFile(const CResultRecord& record);
  // A new finding row under the last file row.
  void AppendFinding(const CResultRecord& record);
  // Announces the rows appended since the last flush.
  void Flush();
  // Every row, announced or not, is dropped.
  void Clear();

  bool HasPending() const;
  int FileCount() const { return static_cast<int>(m_files.size()); }  // announced or not
  int ShownFileCount() const { return m_nShownFiles; }
  static const CResultRecord* RecordOf(const QModelIndex& index);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  struct FileRow {
    const CResultRecord* record;
    std::uint32_t firstFinding;  // index into m_findings
    std::uint32_t findingCount;
  };
  // A finding's index carries its file's row + 1; a file's index carries 0.
  static bool IsFile(const QModelIndex& index) { return index.internalId() == 0; }
  const CResultRecord* Record(const QModelIndex& index) const;

  std::vector<FileRow> m_files;
  std::vector<const CResultRecord*> m_findings;  // every file's findings, file after file
  int m_nShownFiles = 0;
  int m_nShownOfLast = 0;  // announced findings of the last announced file
  QIcon m_fileIcon;
  std::array<QIcon, kFindingKinds.size()> m_kindIcons;  // by kFindingKinds' order
};
