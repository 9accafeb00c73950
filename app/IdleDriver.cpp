#include "app/IdleDriver.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>

CIdleDriver::CIdleDriver(Handler handler, WorkPending workPending, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)), m_workPending(std::move(workPending)) {
  m_step.setSingleShot(true);
  m_step.setInterval(0);
  connect(&m_step, &QTimer::timeout, this, &CIdleDriver::Step);
}

CIdleDriver::~CIdleDriver() { Stop(); }

void CIdleDriver::Start() {
  if (m_bStarted) return;
  m_bStarted = true;
  qApp->installEventFilter(this);
  if (m_workPending && m_workPending()) Kick();
}

void CIdleDriver::Stop() {
  if (!m_bStarted) return;
  m_bStarted = false;
  m_bPausedByModal = false;
  if (qApp) qApp->removeEventFilter(this);
  m_step.stop();
}

void CIdleDriver::Kick() {
  if (!m_bStarted) return;
  m_nCount = 0;
  m_step.start();
}

void CIdleDriver::Wake() {
  if (!InPeriod()) Kick();
}

void CIdleDriver::Step() {
  // The modal loop of a dialog or message box has no idle processing of ours:
  // the period ends here and the event filter starts the next one when the
  // modal window has gone.
  if (QApplication::activeModalWidget()) {
    m_bPausedByModal = true;
    return;
  }
  const int count = m_nCount++;
  if (m_handler(count)) {
    m_step.start();
  } else if (m_workPending && m_workPending()) {
    // The period is over and work is left: the next period starts at once.
    // The zero timer still lets every waiting event through first.
    m_nCount = 0;
    m_step.start();
  }
}

bool CIdleDriver::Counts(QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::WindowActivate:
      return true;
    case QEvent::MouseMove: {
      // Only a move to a new position: the same position again does not count.
      const QPoint pos = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      if (pos == m_lastMousePos) return false;
      m_lastMousePos = pos;
      return true;
    }
    default:
      return false;
  }
}

bool CIdleDriver::eventFilter(QObject* watched, QEvent* event) {
  // Input reaches the window object and then each widget on its way up; only
  // the widget deliveries are looked at. Several of them for one event start
  // the period at count 0 again each time, which changes nothing.
  if (watched->isWidgetType() && Counts(event)) {
    Kick();
  } else if (m_bPausedByModal && !QApplication::activeModalWidget()) {
    // The first event after the last modal window closed (its hiding, the
    // main window's repainting) resumes the work the modal loop paused.
    m_bPausedByModal = false;
    Kick();
  }
  return QObject::eventFilter(watched, event);
}
