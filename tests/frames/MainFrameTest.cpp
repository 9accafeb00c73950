// The main frame: placement, status bar panes, delete-and-exit.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "engine/SokuroJDoc.h"
#include "frames/ChildFrame.h"
#include "frames/MainFrame.h"
#include "res/Resource.h"
#include "tests/app/AppFixture.h"

namespace {

class MainFrameTest : public AppFixture {};

TEST_F(MainFrameTest, FirstStartOpensAtTheDefaultPlacement) {
  EXPECT_EQ(Frame().pos(), QPoint(0, 0));
  EXPECT_EQ(Frame().size(), QSize(500, 320));
  EXPECT_EQ(Frame().windowTitle(), "Sokuro");
  // The first start wrote the default lists.
  auto stored = StoredSettings();
  EXPECT_EQ(stored->ReadString(CSettings::kSettings, "nList0", ""), "EXE");
  EXPECT_EQ(stored->ReadInt(CSettings::kSettings, "EdType", 0), 1017);
}

TEST_F(MainFrameTest, PlacementIsSavedAndRestored) {
  Frame().move(40, 30);
  Frame().resize(640, 420);
  ASSERT_TRUE(WaitFor([&] { return Frame().size() == QSize(640, 420); }));
  Stop();
  auto stored = StoredSettings();
  EXPECT_EQ(stored->ReadInt(CSettings::kCView, "CVw", 0), 640);
  EXPECT_EQ(stored->ReadInt(CSettings::kCView, "CVh", 0), 420);
  EXPECT_EQ(stored->ReadInt(CSettings::kCView, "CVx", -1), 40);
  EXPECT_EQ(stored->ReadInt(CSettings::kCView, "CVy", -1), 30);
  stored.reset();

  Start();
  EXPECT_EQ(Frame().size(), QSize(640, 420));
  EXPECT_EQ(Frame().pos(), QPoint(40, 30));
}

// A stored size beyond the desktop opens a window as large as the desktop
// (the place stays as stored), a column wider than the desktop is cut too,
// and what is written at the end is what the windows really were.
TEST_F(MainFrameTest, HugeStoredSizesAreCutToTheDesktopAndNotWrittenBack) {
  Stop();
  {
    CSettings stored(SettingsPath());
    stored.WriteInt(CSettings::kCView, CSettings::kCVx, -3000);
    stored.WriteInt(CSettings::kCView, CSettings::kCVw, 99999999);
    stored.WriteInt(CSettings::kCView, CSettings::kCVh, 99999999);
    stored.WriteInt(CSettings::kCView, CSettings::kSpW, 2147483647);
  }
  Start();
  const QSize desktop = CMainFrame::AvailableDesktopSize();
  EXPECT_EQ(Frame().size(), desktop);
  EXPECT_EQ(Frame().pos().x(), -3000);  // off the screen, as stored
  QSplitter* splitter = Frame().ActiveChild()->Splitter();
  ASSERT_TRUE(WaitFor([&] { return splitter->width() > 100; }));
  const QList<int> sizes = splitter->sizes();
  EXPECT_GT(sizes.value(1), 0) << "the results column is gone";
  EXPECT_LE(sizes.value(0), splitter->width());
  Stop();
  auto stored = StoredSettings();
  EXPECT_EQ(stored->ReadInt(CSettings::kCView, "CVw", 0), desktop.width());
  EXPECT_EQ(stored->ReadInt(CSettings::kCView, "CVh", 0), desktop.height());
  EXPECT_LE(stored->ReadInt(CSettings::kCView, "SpW", 0), desktop.width());
}

TEST_F(MainFrameTest, ClosingWhileMaximizedKeepsTheEarlierPlacement) {
  Frame().resize(600, 400);
  Stop();
  Start();
  Frame().showMaximized();
  ASSERT_TRUE(WaitFor([&] { return Frame().isMaximized(); }));
  Stop();
  EXPECT_EQ(StoredSettings()->ReadInt(CSettings::kCView, "CVw", 0), 600);
}

TEST_F(MainFrameTest, MessagePaneShowsTheScanThenEnd) {
  TempTree folder;
  folder.WriteFile("a.txt", "x");
  auto* doc = dynamic_cast<CSokuroJDoc*>(App().Documents().front());
  App().IdleDriver().Stop();
  ReadInTurn();
  doc->StartScan(folder.Root(), nullptr);
  App().PumpScans();
  App().OnIdle(0);
  EXPECT_EQ(Frame().Pane(0)->text(), QString::fromStdString(folder.Path("a.txt")));
  App().PumpScans();
  App().OnIdle(0);
  EXPECT_EQ(Frame().Pane(0)->text(), "end");
  Frame().Pane(0)->setText("other");
  App().OnIdle(0);
  EXPECT_EQ(Frame().Pane(0)->text(), "other");  // "end" is shown once

  // Date and time, sized to their text.
  EXPECT_TRUE(QRegularExpression("^\\d{4}/\\d{2}/\\d{2}$").match(Frame().Pane(4)->text()).hasMatch());
  EXPECT_TRUE(QRegularExpression("^\\d{2}:\\d{2}:\\d{2}$").match(Frame().Pane(5)->text()).hasMatch());
  EXPECT_LT(Frame().Pane(4)->width(), 200);
  // Offscreen nothing tells the lock keys: the indicators stay blank.
  EXPECT_EQ(Frame().Pane(2)->text(), "");
  EXPECT_EQ(Frame().Pane(3)->text(), "");
}

TEST_F(MainFrameTest, JapaneseNamesInTheMessagePaneMoveNothing) {
  if (QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
    GTEST_SKIP() << "no Japanese font here: every line has the same height";
  QStatusBar* bar = Frame().statusBar();
  auto settle = [] { QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); };
  Frame().Pane(0)->setText("/tmp/plain/name.txt");
  settle();
  const int barHeight = bar->height();
  const QRect area = Frame().MdiArea()->geometry();
  Frame().Pane(0)->setText(QStringLiteral("/tmp/日本語の名前/資料.txt"));
  settle();
  EXPECT_EQ(bar->height(), barHeight);
  EXPECT_EQ(Frame().MdiArea()->geometry(), area);
}

TEST_F(MainFrameTest, HiddenStatusBarIsNotUpdatedButScansGoOn) {
  TempTree folder;
  folder.WriteFile("a.txt", "x");
  folder.WriteFile("b.txt", "x");
  auto* doc = dynamic_cast<CSokuroJDoc*>(App().Documents().front());
  App().IdleDriver().Stop();
  ReadInTurn();
  Frame().Pane(5)->setText("frozen");
  Frame().Execute(res::kIdViewStatusBar);
  ASSERT_FALSE(Frame().statusBar()->isVisible());
  const QString message = Frame().Pane(0)->text();
  doc->StartScan(folder.Root(), nullptr);
  for (int count = 0; count <= 20; ++count) App().OnIdle(count);
  EXPECT_TRUE(doc->m_scanQueue.empty());
  EXPECT_EQ(Frame().Pane(5)->text(), "frozen");
  EXPECT_EQ(Frame().Pane(0)->text(), message);  // no path, no "end"
  Frame().Execute(res::kIdViewStatusBar);
  App().OnIdle(0);
  EXPECT_NE(Frame().Pane(5)->text(), "frozen");
}

TEST_F(MainFrameTest, OpenMenuWidensTheMessagePane) {
  QMenu* menu = Frame().Menus(true).front();
  emit menu->aboutToShow();
  for (int i = 1; i < CMainFrame::kPaneCount; ++i) EXPECT_FALSE(Frame().Pane(i)->isVisible()) << i;
  emit menu->aboutToHide();
  for (int i = 1; i < CMainFrame::kPaneCount; ++i) EXPECT_TRUE(Frame().Pane(i)->isVisible()) << i;
}

// Every menu item shows its prompt, a disabled one too; when the prompt ends
// pane 0 shows the idle text, not the path or "end" it showed before.
TEST_F(MainFrameTest, MenuPromptsShowForEveryItemAndEndInTheIdleText) {
  Frame().Pane(0)->setText("end");
  QAction* disabled = nullptr;
  QMenu* menu = nullptr;
  for (QMenu* m : Frame().Menus(true))
    for (QAction* a : m->actions())
      if (a->property("commandId").toInt() == res::kIdShowSelection) disabled = a, menu = m;
  ASSERT_NE(disabled, nullptr);
  menu->popup(QPoint(0, 0));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  ASSERT_FALSE(disabled->isEnabled());  // no finding is selected
  for (const QPoint& at : {menu->actionGeometry(disabled).topLeft() + QPoint(2, 2),
                           menu->actionGeometry(disabled).center()}) {
    QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(menu, &move);
  }
  ASSERT_TRUE(WaitFor([&] { return Frame().statusBar()->currentMessage() == "選択を表示"; }))
      << Frame().statusBar()->currentMessage().toStdString();
  menu->close();
  ASSERT_TRUE(WaitFor([&] { return Frame().statusBar()->currentMessage().isEmpty(); }));
  EXPECT_EQ(Frame().Pane(0)->text(), "レディ");

  // A tool bar button's prompt ends the same way.
  Frame().Pane(0)->setText("/tmp/last.txt");
  QStatusTipEvent tip(Frame().ToolBarAction(res::kIdOpenWithApp)->statusTip());
  QApplication::sendEvent(Frame().ToolBar(), &tip);
  QStatusTipEvent none{QString()};
  QApplication::sendEvent(Frame().ToolBar(), &none);
  EXPECT_EQ(Frame().Pane(0)->text(), "レディ");
}

// The window menu lists the child windows below its commands, numbered, the
// active one checked; choosing one activates it, even with all maximized.
TEST_F(MainFrameTest, TheWindowMenuListsTheChildWindows) {
  Frame().Execute(res::kIdFileNew);
  Frame().Execute(res::kIdFileNew);
  const QList<CChildFrame*> children = Frame().ChildFrames();
  ASSERT_EQ(children.size(), 3);
  QMenu* windowMenu = nullptr;
  for (QMenu* m : Frame().Menus(true))
    for (QAction* a : m->actions())
      if (a->property("commandId").toInt() == res::kIdWindowCascade) windowMenu = m;
  ASSERT_NE(windowMenu, nullptr);
  // The items after the last separator, "* " before the checked one.
  auto listed = [&] {
    const QList<QAction*> actions = windowMenu->actions();
    int last = static_cast<int>(actions.size()) - 1;
    while (last >= 0 && !actions[last]->isSeparator()) --last;
    QStringList texts;
    for (int i = last + 1; i < actions.size(); ++i)
      texts << (actions[i]->isChecked() ? "* " : "  ") + actions[i]->text();
    return texts;
  };
  QStringList expected;
  for (int i = 0; i < 3; ++i)
    expected << QStringLiteral("%1&%2 %3").arg(i == 2 ? "* " : "  ").arg(i + 1).arg(children[i]->windowTitle());
  EXPECT_EQ(listed(), expected);

  windowMenu->actions().at(windowMenu->actions().size() - 3)->trigger();  // "&1 ..."
  EXPECT_EQ(Frame().ActiveChild(), children[0]);
  EXPECT_TRUE(windowMenu->actions().at(windowMenu->actions().size() - 3)->isChecked());

  children[1]->close();
  ASSERT_TRUE(WaitFor([&] { return Frame().ChildFrames().size() == 2 && listed().size() == 2; }));
}

// Ctrl+F4 closes the active child window and leaves the others, and with
// none left it does nothing.
TEST_F(MainFrameTest, CtrlF4ClosesTheActiveChildWindow) {
  Frame().activateWindow();
  Frame().Execute(res::kIdFileNew);
  const QList<CChildFrame*> children = Frame().ChildFrames();
  ASSERT_EQ(children.size(), 2);
  QPointer<CChildFrame> first = children[0];
  QPointer<CChildFrame> second = children[1];
  ASSERT_EQ(Frame().ActiveChild(), second);
  // A window closed by a key is deleted once the program's event loop has
  // handled the key; here the key comes from outside any loop, so the
  // deletion is asked for afterwards.
  auto ctrlF4 = [this] {
    QTest::keyClick(&Frame(), Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  ctrlF4();
  ASSERT_TRUE(WaitFor([&] { return second.isNull(); }));
  EXPECT_EQ(Frame().ChildFrames(), QList<CChildFrame*>{first.data()});
  EXPECT_EQ(Frame().ActiveChild(), first.data());
  ctrlF4();
  ASSERT_TRUE(WaitFor([&] { return first.isNull(); }));
  EXPECT_TRUE(Frame().ChildFrames().isEmpty());
  ctrlF4();  // none left: nothing happens
  EXPECT_TRUE(Frame().isVisible());
  EXPECT_EQ(Frame().MdiArea()->subWindowList().size(), 0);
}

const char* kFirstQuestion =
    "Sokuroの使用しているレジストリーを削除して終了する機能です。レジストリーを削除するとSokuroの動作状況が変化します。\n"
    "この操作を中止しますか？";
const char* kSecondQuestion =
    "レジストリーを削除して終了します。\n\nレジストリーを削除すると\n Sokuroの動作状況が変化します。\n\n"
    "レジストリーを削除して、終了して良いのですね？\n";

TEST_F(MainFrameTest, DeleteAndExitAnsweredYesFirstChangesNothing) {
  auto first = AnswerNextBox(QMessageBox::Yes);
  Frame().Execute(res::kIdDeleteRegistryExit);
  ASSERT_TRUE(first->seen);
  EXPECT_EQ(first->caption, "Sokuro");
  EXPECT_EQ(first->text, QString::fromUtf8(kFirstQuestion));
  EXPECT_EQ(m_exitCode, -1);
  EXPECT_EQ(StoredSettings()->ReadString(CSettings::kSettings, "nList0", ""), "EXE");
}

TEST_F(MainFrameTest, DeleteAndExitAnsweredNoSecondChangesNothing) {
  auto boxes = AnswerBoxesInTurn({QMessageBox::No, QMessageBox::No});
  Frame().Execute(res::kIdDeleteRegistryExit);
  const auto& second = boxes[1];
  ASSERT_TRUE(second->seen);
  EXPECT_EQ(second->caption, "レジストリーを削除");
  EXPECT_EQ(second->text, QString::fromUtf8(kSecondQuestion));
  EXPECT_EQ(m_exitCode, -1);
  EXPECT_EQ(StoredSettings()->ReadString(CSettings::kSettings, "nList0", ""), "EXE");
}

// Esc, or the close button, on either question keeps everything: the first
// box's Esc means "cancel", never "go on".
TEST_F(MainFrameTest, DeleteAndExitClosedWithoutAnAnswerChangesNothing) {
  for (int boxToClose : {0, 1}) {
    for (bool closeButton : {false, true}) {
      std::vector<QString> captions;
      auto* timer = new QTimer;
      timer->setInterval(5);
      QObject::connect(timer, &QTimer::timeout, [&, timer, boxToClose, closeButton] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->property("handled").toBool()) return;
        box->setProperty("handled", true);
        captions.push_back(box->windowTitle());
        if (static_cast<int>(captions.size()) - 1 < boxToClose) {
          box->button(QMessageBox::No)->click();  // the first box's way on
        } else {
          timer->stop();
          timer->deleteLater();
          if (closeButton) box->close();
          else QTest::keyClick(box, Qt::Key_Escape);
        }
      });
      timer->start();
      Frame().Execute(res::kIdDeleteRegistryExit);
      EXPECT_EQ(captions.size(), static_cast<std::size_t>(boxToClose + 1)) << boxToClose << closeButton;
      EXPECT_EQ(m_exitCode, -1);
      EXPECT_EQ(StoredSettings()->ReadString(CSettings::kSettings, "nList0", ""), "EXE");
    }
  }
}

TEST_F(MainFrameTest, DeleteAndExitDeletesEverythingAndTheNextStartRestoresDefaults) {
  Frame().resize(700, 500);
  ASSERT_TRUE(WaitFor([&] { return Frame().size() == QSize(700, 500); }));
  auto boxes = AnswerBoxesInTurn({QMessageBox::No, QMessageBox::Yes});
  Frame().Execute(res::kIdDeleteRegistryExit);
  ASSERT_TRUE(boxes[1]->seen);
  EXPECT_EQ(m_exitCode, 0);
  {
    auto stored = StoredSettings();
    EXPECT_EQ(stored->ReadString(CSettings::kSettings, "nList0", "gone"), "gone");
    EXPECT_EQ(stored->ReadInt(CSettings::kSettings, "EdType", -1), -1);
    EXPECT_EQ(stored->ReadInt(CSettings::kCView, "CVw", -1), -1);
  }
  // The process would have ended here; the windows were never closed, so
  // nothing was written after the deletion.
  m_app->m_exitProcess = [](int) {};
  m_app.reset();
  EXPECT_EQ(StoredSettings()->ReadInt(CSettings::kCView, "SpW", -1), -1);

  Start();
  EXPECT_EQ(Frame().size(), QSize(500, 320));
  EXPECT_EQ(StoredSettings()->ReadString(CSettings::kSettings, "yList0", ""), "[NULL]");
}

}  // namespace
