#pragma once
// Commands by number, offered along a route of targets until one handles them.

// The state of one command as a menu item or tool bar button shows it.
class CCmdUI {
 public:
  explicit CCmdUI(int id) : m_nID(id) {}
  void Enable(bool on = true) { m_bEnabled = on; }
  void SetCheck(bool on = true) {
    m_bChecked = on;
    m_bCheckable = true;
  }

  int m_nID;
  bool m_bEnabled = true;
  bool m_bChecked = false;
  bool m_bCheckable = false;
};

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  // With `ui` null: carries out command `id`. With `ui` set: fills in the
  // command's state (enabled unless the target says otherwise). Either way,
  // returns whether this target handles the command; the first one that does
  // ends the route.
  virtual bool OnCmdMsg(int id, CCmdUI* ui) {
    (void)id;
    (void)ui;
    return false;
  }
};
