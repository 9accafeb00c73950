#pragma once
// A started application whose folder view works on a prepared folder tree.
// The tree lists each folder once per run, so a test makes its folders first
// and then starts the application.

#include <QTest>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "engine/SokuroJDoc.h"
#include "folders/FvFile.h"
#include "frames/ChildFrame.h"
#include "frames/MainFrame.h"
#include "tests/app/AppFixture.h"

class FolderViewFixture : public AppFixture {
 protected:
  void SetUp() override {}
  // The folder view's tests step the scans by hand.
  bool ReadsInTurn() const override { return true; }

  FvFile& View() { return *Frame().ActiveChild()->FileView(); }
  CSokuroJDoc& Doc() { return Frame().ActiveChild()->Document(); }

  // The folder the next window selects first ("stDir"); empty: none.
  void SaveStartFolder(const std::string& folder) {
    auto settings = StoredSettings();
    settings->WriteString(CSettings::kCView, CSettings::kStDir, folder);
    settings->Sync();
  }

  std::string PathOf(const QTreeWidgetItem* item) {
    return App().FolderTree().GetFolderPath(*FvFile::PositionOf(item));
  }
  std::string SelectedPath(FvFile& view) {
    const QList<QTreeWidgetItem*> selected = view.Tree()->selectedItems();
    return selected.isEmpty() ? std::string() : PathOf(selected.first());
  }
  // The item of `path` among the items the tree has so far, or null.
  QTreeWidgetItem* FindItem(FvFile& view, const std::string& path) {
    std::vector<QTreeWidgetItem*> todo;
    for (int i = 0; i < view.Tree()->topLevelItemCount(); ++i)
      todo.push_back(view.Tree()->topLevelItem(i));
    while (!todo.empty()) {
      QTreeWidgetItem* item = todo.back();
      todo.pop_back();
      const std::string itemPath = PathOf(item);
      if (itemPath == path) return item;
      if (path.compare(0, itemPath.size(), itemPath) != 0) continue;
      for (int i = 0; i < item->childCount(); ++i) todo.push_back(item->child(i));
    }
    return nullptr;
  }
  // Clicks the item of `path` as a user does, scrolling it into view first.
  void ClickItem(FvFile& view, const std::string& path) {
    QTreeWidgetItem* item = FindItem(view, path);
    ASSERT_NE(item, nullptr) << path;
    view.Tree()->scrollToItem(item);
    QTest::mouseClick(view.Tree()->viewport(), Qt::LeftButton, {}, ItemPoint(view, item));
  }
  // A point on the item's text, inside the tree's window.
  static QPoint ItemPoint(FvFile& view, QTreeWidgetItem* item) {
    const QRect rect = view.Tree()->visualItemRect(item);
    return QPoint(std::min(rect.left() + 8, view.Tree()->viewport()->width() - 1), rect.center().y());
  }

  // Runs events until the folder tree has every listing it asked for and
  // every view has taken them in, following no path any more.
  bool Settle() {
    return WaitFor(
        [&] {
          if (App().FolderTree().HasOutstandingListings() || App().FolderNoticeDue()) return false;
          for (CChildFrame* child : Frame().ChildFrames())
            if (child->FileView()->IsFollowingPath()) return false;
          return true;
        },
        20000);
  }

  void PumpToEnd() {
    for (int i = 0; i < 100000; ++i) {
      bool busy = false;
      for (CDocument* doc : App().Documents())
        busy = busy || !static_cast<CSokuroJDoc*>(doc)->m_scanQueue.empty();
      if (!busy) return;
      App().PumpScans();
    }
  }
  // The files with findings, in the order found, each once.
  static std::vector<std::string> FindingFiles(const CSokuroJDoc& doc) {
    std::vector<std::string> files;
    for (const CResultRecord& r : doc.m_scanResults)
      if (files.empty() || files.back() != r.m_strFile) files.push_back(r.m_strFile);
    return files;
  }

  TempTree m_data;
};
