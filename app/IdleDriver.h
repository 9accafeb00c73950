#pragma once
// Idle processing between events, in periods of numbered calls.
//
// A period starts after an event that counts as input: a key, a mouse button
// or wheel, a mouse move to a new position, window activation, or a call of
// Kick() (the status bar's one-second timer). During a period the handler is
// called with the counts 0, 1, 2, ... while it returns true. Each call is a
// step of its own, queued behind the events already waiting, so events are
// handled between two calls; a counted event starts a new period at count 0.
// Painting, the toolkit's own timers and posted internal events do not count.
// While a modal dialog or message box is open no call is made: its period ends
// and the next counted event after it starts a new one.

#include <QObject>
#include <QPoint>
#include <QTimer>
#include <functional>

class CIdleDriver : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<bool(int count)>;
  explicit CIdleDriver(Handler handler, QObject* parent = nullptr);
  ~CIdleDriver() override;

  // Watches the application's events from now on; no period runs before this.
  void Start();
  void Stop();
  // Starts a new period, as a counted event does.
  void Kick();

  bool InPeriod() const { return m_step.isActive(); }
  int NextCount() const { return m_nCount; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Step();
  bool Counts(QEvent* event);

  Handler m_handler;
  QTimer m_step;
  int m_nCount = 0;
  bool m_bStarted = false;
  QPoint m_lastMousePos{-1, -1};
};
