#include "desktop/KeyLocks.h"

#include <QGuiApplication>

#if __has_include(<X11/XKBlib.h>)
#include <X11/XKBlib.h>
#define SOKURO_HAVE_XKB 1
#endif

KeyLocks ReadKeyLocks() {
  KeyLocks locks;
#ifdef SOKURO_HAVE_XKB
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->display()) return locks;
  unsigned state = 0;
  if (XkbGetIndicatorState(x11->display(), XkbUseCoreKbd, &state) != Success) return locks;
  // The core keyboard's first two indicators are Caps Lock and Num Lock.
  locks.known = true;
  locks.caps = state & 1u;
  locks.num = state & 2u;
#endif
  return locks;
}
