#pragma once
// Before the QApplication is made: which of Qt's platform plugins it will try,
// in the order Qt 6.4 tries them, and whether any of them can start here. When
// none can, Qt would print its own message and abort; the program says instead
// that there is no display, names sokuro-scan and ends with status 2.
//
// How Qt 6.4 (as packaged by Debian 12) chooses, found by trying it with
// QT_LOGGING_RULES=qt.qpa.plugin=true:
// - the default list is "xcb"; when WAYLAND_DISPLAY is set (even to nothing)
//   or XDG_SESSION_TYPE is exactly "wayland", it is "wayland;xcb" (no
//   exception for GNOME, and DISPLAY plays no part in the choice);
// - a non-empty QT_QPA_PLATFORM replaces it;
// - "-platform NAME" (or "--platform NAME") replaces both, the last one wins;
//   "-platform=NAME" is not understood; "--" does not end Qt's options;
// - the list is split at ';' and tried in order; in each item, what follows
//   ':' are options for the plugin; the name is lower-cased;
// - a plugin whose display cannot be reached (xcb without an X server) fails
//   and Qt goes on to the next one; when none is left, it aborts.

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CDisplayCheck {
 public:
  // Reads one environment variable; nullptr when it is unset.
  using Env = std::function<const char*(const char*)>;

  struct Choice {
    // The plugin names Qt will try, in order, lower case, without options.
    std::vector<std::string> names;
    // The folder given by -platformpluginpath or QT_QPA_PLATFORM_PLUGIN_PATH,
    // searched before Qt's own plugin folders; empty when none.
    std::string pluginPath;
    // The X display given by -display (read by the xcb plugin), if any.
    std::optional<std::string> xDisplay;
  };

  // What Qt will try for these arguments and this environment.
  static Choice Choose(int argc, const char* const* argv, const Env& env);

  // Makes the check, for the QApplication about to be made with these
  // arguments. An X connection it opened stays open until Release() or the
  // end of the object: when the program would be the X server's only client,
  // closing it before Qt connects could make the server reset (as Xvfb does by
  // default when its last client leaves) and turn Qt's connection away.
  CDisplayCheck(int argc, const char* const* argv);
  ~CDisplayCheck();
  CDisplayCheck(const CDisplayCheck&) = delete;
  CDisplayCheck& operator=(const CDisplayCheck&) = delete;

  // Nothing when one of the plugins Qt will try is installed and reaches its
  // display (plugins such as offscreen, minimal and vnc need none); otherwise
  // why none can start, one reason a plugin.
  const std::optional<std::string>& WhyNoDisplay() const { return m_whyNot; }
  // Closes the X connection the check opened; to be called once Qt has its own.
  void Release();

 private:
  std::optional<std::string> m_whyNot;
  void* m_xDisplay = nullptr;  // Xlib's Display, kept out of this header
};
