/*
 * Runs the whole program inside a test: each start builds a CSokuroJApp over the settings file in
 * the fixture's temporary folder, with process exit and file dialogs replaced by hooks that use
 * the fixture's members. The hooks are set before InitInstance, so that start-up already runs with
 * them. Message boxes are answered from a polling timer, because the code that opens a modal box
 * does not go on until the box is closed.
 */
#include "tests/app/AppFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>

#include "frames/MainFrame.h"

void AppFixture::SetUp() { Start(); }

void AppFixture::TearDown() {
  // A test may have ended the program itself; m_app is null then, and Stop() dereferences it.
  if (m_app) Stop();
}

void AppFixture::Start(const QStringList& arguments) {
  std::vector<std::string> bytes;
  for (const QString& argument : arguments) bytes.push_back(QFile::encodeName(argument).toStdString());
  StartWithBytes(bytes);
}

void AppFixture::StartWithBytes(const std::vector<std::string>& arguments) {
  // To start again, call Stop() first: the new application is constructed before this assignment
  // destroys an old one, and both would use the same settings file.
  m_app = std::make_unique<CSokuroJApp>(std::make_unique<CSettings>(SettingsPath()));
  m_app->m_exitProcess = [this](int code) { m_exitCode = code; };
  m_app->m_fileDialog = [this](bool, const QString&) { return m_nextFileName; };
  if (ReadsInTurn()) ReadInTurn();
  m_app->m_folderListingWait = FolderListingWait();
  ASSERT_TRUE(m_app->InitInstance(arguments));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
}

void AppFixture::Stop() {
  if (m_app->MainFrame()) m_app->MainFrame()->close();
  m_app->ExitInstance(0);
  m_app.reset();
}

CMainFrame& AppFixture::Frame() { return *m_app->MainFrame(); }

std::unique_ptr<CSettings> AppFixture::StoredSettings() const {
  // What the running program's event loop would have written by now.
  if (m_app) m_app->Settings().Sync();
  return std::make_unique<CSettings>(SettingsPath());
}

std::shared_ptr<AppFixture::BoxSeen> AppFixture::AnswerNextBox(QMessageBox::StandardButton button) {
  return AnswerBoxesInTurn({button}).front();
}

std::vector<std::shared_ptr<AppFixture::BoxSeen>> AppFixture::AnswerBoxesInTurn(
    std::vector<QMessageBox::StandardButton> buttons) {
  std::vector<std::shared_ptr<BoxSeen>> seen;
  for (std::size_t i = 0; i < buttons.size(); ++i) seen.push_back(std::make_shared<BoxSeen>());
  auto* timer = new QTimer;
  timer->setInterval(5);
  auto next = std::make_shared<std::size_t>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, seen, buttons, next] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A clicked box can still be the active modal widget at the next tick; without the mark it
    // would take the answer meant for the following box.
    if (!box || box->property("answered").toBool()) return;
    BoxSeen& record = *seen[*next];
    record.caption = box->windowTitle();
    record.text = box->text();
    for (QAbstractButton* button : box->buttons()) record.buttons.append(button->text());
    record.seen = true;
    box->setProperty("answered", true);
    // The index moves on before the click, since the click may open the next box and run this
    // handler again from within.
    box->button(buttons[(*next)++])->click();
    if (*next == buttons.size()) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start();
  return seen;
}

bool AppFixture::WaitFor(const std::function<bool()>& done, int timeoutMs) {
  // A real event loop, not QTest::qWaitFor: that one sleeps between rounds of
  // events, which would stretch each idle step to ten milliseconds.
  if (done()) return true;
  QEventLoop loop;
  QTimer check, deadline;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  check.start(1);
  deadline.setSingleShot(true);
  deadline.start(timeoutMs);
  loop.exec();
  // Asked once more, so that a condition met just as the deadline ends the loop still counts.
  return done();
}
