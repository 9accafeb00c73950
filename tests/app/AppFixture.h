#pragma once
// A started application with its own settings file, and helpers to answer the
// message boxes it opens.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/SokuroJApp.h"
#include "settings/Settings.h"
#include "tests/support/TempTree.h"

class CMainFrame;

class AppFixture : public ::testing::Test {
 public:
  // Answers the next message box with `button` once it is open, and records
  // its caption and text.
  struct BoxSeen {
    QString caption;
    QString text;
    QStringList buttons;  // the buttons' texts, as the box lays them out
    bool seen = false;
  };
  static std::shared_ptr<BoxSeen> AnswerNextBox(QMessageBox::StandardButton button);
  // Answers the boxes that open one after another, each with the next button.
  static std::vector<std::shared_ptr<BoxSeen>> AnswerBoxesInTurn(
      std::vector<QMessageBox::StandardButton> buttons);

  // Runs events until `done` holds (or `timeoutMs` has passed).
  static bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);

 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts (or starts again) the application on the fixture's settings file,
  // with command-line arguments given as text or, as the program gets them,
  // as bytes.
  void Start(const QStringList& arguments = {});
  void StartWithBytes(const std::vector<std::string>& arguments);
  // Has the pump read each entry itself as it takes it, as without reader
  // threads: for tests that take the scan's steps one by one by hand and
  // look at each. With read-ahead a step is put off until its data has come
  // (the engine's tests show the steps are otherwise the same).
  void ReadInTurn() { App().SetReadAhead(0, true); }
  // Whether Start has the new application read in turn from the beginning.
  virtual bool ReadsInTurn() const { return false; }
  // How long the folder views wait for a listing before going on without it
  // (CSokuroJApp::m_folderListingWait). Long by default, so that the tree on
  // the tests' local folders grows in place however busy the machine is, as
  // it does on a local disk; 0 has every listing come later.
  virtual std::chrono::milliseconds FolderListingWait() const { return std::chrono::seconds(20); }
  // Ends it as closing the main window does.
  void Stop();

  CSokuroJApp& App() { return *m_app; }
  CMainFrame& Frame();
  // A second view of the settings file, as the next start will read it, once
  // the running program has written its changes.
  std::unique_ptr<CSettings> StoredSettings() const;
  std::string SettingsPath() const { return m_tree.Path("settings.conf"); }



  TempTree m_tree;
  std::unique_ptr<CSokuroJApp> m_app;
  int m_exitCode = -1;
  QString m_nextFileName;  // what the file dialogs answer
};
