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
//
// Background work: while the work-pending test answers true at the end of a
// period, the next period starts at once, without waiting for input or the
// timer. So a scan goes on at the machine's pace, in small bounded steps that
// give the event loop its turn between them; with no work pending, nothing
// runs between events.
//
// While a modal dialog or message box is open no call is made: its period
// ends, and a new one starts when the last modal window has closed.

#include <QObject>
#include <QPoint>
#include <QTimer>
#include <functional>

class CIdleDriver : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<bool(int count)>;
  using WorkPending = std::function<bool()>;
  explicit CIdleDriver(Handler handler, WorkPending workPending = {}, QObject* parent = nullptr);
  ~CIdleDriver() override;

  // Watches the application's events from now on; no period runs before this.
  // Work already pending starts the first period.
  void Start();
  void Stop();
  // Starts a new period, as a counted event does.
  void Kick();
  // Starts a period unless one is running: work has appeared without input
  // (a scan started from the command line or by the program itself).
  void Wake();

  bool InPeriod() const { return m_step.isActive(); }
  int NextCount() const { return m_nCount; }
  bool PausedByModal() const { return m_bPausedByModal; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Step();
  bool Counts(QEvent* event);

  Handler m_handler;
  WorkPending m_workPending;
  QTimer m_step;
  int m_nCount = 0;
  bool m_bStarted = false;
  bool m_bPausedByModal = false;
  QPoint m_lastMousePos{-1, -1};
};
