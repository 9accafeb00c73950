// The child window: two columns, the left one's width kept in "SpW".
#include <gtest/gtest.h>

#include <QDir>
#include <QMdiArea>
#include <QApplication>
#include <QMouseEvent>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>

#include "engine/SokuroJDoc.h"
#include "engine/View.h"
#include "frames/ChildFrame.h"
#include "frames/MainFrame.h"
#include "folders/FvFile.h"
#include "res/Resource.h"
#include "tests/app/AppFixture.h"

namespace {

class ChildFrameTest : public AppFixture {
 protected:
  int LeftWidth() { return Frame().ActiveChild()->Splitter()->sizes().value(0); }
};

TEST_F(ChildFrameTest, OpensMaximizedWithTheDefaultColumnWidth) {
  CChildFrame* child = Frame().ActiveChild();
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(child->isMaximized());
  EXPECT_EQ(LeftWidth(), 200);
  // The results view was joined to the document first.
  ASSERT_EQ(child->Document().Views().size(), 2u);
  EXPECT_EQ(dynamic_cast<QWidget*>(child->Document().Views()[0]), child->Splitter()->widget(1));
}

TEST_F(ChildFrameTest, WidthIsSavedOnCloseAndUsedByTheNextWindow) {
  Frame().resize(800, 500);
  ASSERT_TRUE(WaitFor([&] { return Frame().ActiveChild()->Splitter()->width() > 500; }));
  Frame().ActiveChild()->Splitter()->setSizes({320, 400});
  Frame().ActiveChild()->close();
  ASSERT_TRUE(WaitFor([&] { return Frame().ActiveChild() == nullptr; }));
  EXPECT_EQ(StoredSettings()->ReadInt(CSettings::kCView, "SpW", 0), 320);
  Frame().Execute(res::kIdFileNew);
  ASSERT_NE(Frame().ActiveChild(), nullptr);
  EXPECT_EQ(LeftWidth(), 320);
}

TEST_F(ChildFrameTest, StoredWidthBelowFiftyOpensAtFifty) {
  App().Settings().WriteInt(CSettings::kCView, CSettings::kSpW, 10);
  Frame().Execute(res::kIdFileNew);
  EXPECT_EQ(LeftWidth(), 50);
}

// Drags the bar between the columns so that the left column would be `left`
// pixels wide, as the mouse does: press, moves, release.
void DragBar(QSplitter* splitter, int left) {
  QSplitterHandle* bar = splitter->handle(1);
  const QPoint grip(bar->width() / 2, bar->height() / 2);
  auto send = [bar](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, bar->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(bar, &event);
  };
  send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
  const QPoint start = bar->mapTo(splitter, grip);
  for (int x : {start.x() - 1, left + grip.x()})
    send(QEvent::MouseMove, bar->mapFrom(splitter, QPoint(x, start.y())), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, bar->mapFrom(splitter, QPoint(left + grip.x(), start.y())),
       Qt::NoButton);
}

// The left column hides as soon as it is dragged narrower than its minimum
// of 20 pixels, not only below half of it, and comes back when dragged out.
TEST_F(ChildFrameTest, ColumnDraggedNarrowerThanItsMinimumHides) {
  QSplitter* splitter = Frame().ActiveChild()->Splitter();
  EXPECT_EQ(splitter->widget(0)->minimumWidth(), CChildFrame::kMinColumnWidth);
  for (const auto& [left, shown] : {std::pair{25, 25}, {20, 20}, {19, 0}, {12, 0}, {60, 60}}) {
    DragBar(splitter, left);
    EXPECT_EQ(splitter->sizes().value(0), shown) << left;
  }
}

// Closing the active one of two windows leaves the other fully active: it is
// the active window, the focus is in its active view (the folder view), and
// the folder view's commands are enabled.
TEST_F(ChildFrameTest, ClosingTheActiveWindowFullyActivatesTheOther) {
  Frame().activateWindow();
  Frame().Execute(res::kIdFileNew);
  QList<CChildFrame*> children = Frame().ChildFrames();
  ASSERT_EQ(children.size(), 2);
  ASSERT_EQ(Frame().ActiveChild(), children[1]);
  children[1]->close();
  ASSERT_TRUE(WaitFor([&] { return Frame().ChildFrames().size() == 1; }));
  QApplication::processEvents();
  EXPECT_EQ(Frame().MdiArea()->activeSubWindow(), children[0]);
  EXPECT_EQ(Frame().ActiveChild()->ActiveView(), static_cast<QWidget*>(Frame().ActiveChild()->FileView()));
  QWidget* focus = QApplication::focusWidget();
  EXPECT_TRUE(focus && Frame().ActiveChild()->FileView()->isAncestorOf(focus))
      << (focus ? focus->metaObject()->className() : "no focus");
  CCmdUI ui(res::kIdGotoFolder);
  EXPECT_TRUE(Frame().RouteCommand(res::kIdGotoFolder, &ui) && ui.m_bEnabled);
}

TEST_F(ChildFrameTest, TheWindowClosedLastDecides) {
  Frame().Execute(res::kIdFileNew);
  QList<CChildFrame*> children = Frame().ChildFrames();
  ASSERT_EQ(children.size(), 2);
  children[0]->Splitter()->setSizes({150, 300});
  children[1]->Splitter()->setSizes({260, 300});
  children[0]->close();
  children[1]->close();
  ASSERT_TRUE(WaitFor([&] { return Frame().ChildFrames().isEmpty(); }));
  EXPECT_EQ(StoredSettings()->ReadInt(CSettings::kCView, "SpW", 0), 260);
}

TEST_F(ChildFrameTest, CaptionIsTheDocumentTitle) {
  TempTree folder;
  CChildFrame* child = Frame().ActiveChild();
  // A new window scans the home folder at once.
  EXPECT_EQ(child->windowTitle(), QDir::homePath() + "/");
  child->Document().StartScan(folder.Root(), nullptr);
  EXPECT_EQ(child->windowTitle(), QString::fromStdString(folder.Root()));
  EXPECT_EQ(Frame().windowTitle(), "Sokuro");
  ASSERT_TRUE(WaitFor([&] { return Frame().windowTitle() == "Sokuro"; }));
}

TEST_F(ChildFrameTest, ClosingAWindowClosesItsDocument) {
  TempTree folder;
  folder.WriteFile("a.txt", "x");
  folder.WriteFile("b.txt", "x");
  CChildFrame* child = Frame().ActiveChild();
  child->Document().StartScan(folder.Root(), nullptr);
  child->close();
  ASSERT_TRUE(WaitFor([&] { return App().Documents().empty(); }));
  App().PumpScans();  // the pump finds no document
  EXPECT_EQ(App().m_strCurrentFile, "");
}

}  // namespace
