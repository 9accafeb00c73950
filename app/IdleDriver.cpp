#include "app/IdleDriver.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>

CIdleDriver::CIdleDriver(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {
  m_step.setSingleShot(true);
  m_step.setInterval(0);
  connect(&m_step, &QTimer::timeout, this, &CIdleDriver::Step);
}

CIdleDriver::~CIdleDriver() { Stop(); }

void CIdleDriver::Start() {
  if (m_bStarted) return;
  m_bStarted = true;
  qApp->installEventFilter(this);
}

void CIdleDriver::Stop() {
  if (!m_bStarted) return;
  m_bStarted = false;
  if (qApp) qApp->removeEventFilter(this);
  m_step.stop();
}

void CIdleDriver::Kick() {
  if (!m_bStarted) return;
  m_nCount = 0;
  m_step.start();
}

void CIdleDriver::Step() {
  // The modal loop of a dialog or message box has no idle processing of ours.
  if (QApplication::activeModalWidget()) return;
  const int count = m_nCount++;
  if (m_handler(count)) m_step.start();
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
  if (watched->isWidgetType() && Counts(event)) Kick();
  return QObject::eventFilter(watched, event);
}
