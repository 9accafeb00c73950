#include "app/DisplayCheck.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// Opens the X display, returning Xlib's Display or nullptr, and closes it.
// Defined at the end of the file, after Xlib's header, whose macros (None,
// Bool, Status...) would clash with Qt's.
void* OpenXDisplay(const std::string& name);
void CloseXDisplay(void* display);

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// The parts of `text` between `separator`s, the empty ones left out (as
// Qt::SkipEmptyParts does).
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const size_t end = text.find(separator);
    const std::string_view part = text.substr(0, end);
    if (!part.empty()) parts.push_back(part);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return parts;
}

// The platform plugins Qt can find, as it looks for them: first in the folder
// given by -platformpluginpath or QT_QPA_PLATFORM_PLUGIN_PATH, then in
// "platforms" under each folder of QT_PLUGIN_PATH, Qt's own plugin folder and
// the program's folder. A plugin is known by the keys in its metadata (the
// Wayland plugins' files are not called libqwayland.so), which are read
// without loading it.
class CPlatformPlugins {
 public:
  explicit CPlatformPlugins(const std::string& pluginPath) {
    QStringList folders;
    if (!pluginPath.empty()) folders << QString::fromLocal8Bit(pluginPath);
    for (const QString& folder : qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts))
      folders << folder + QStringLiteral("/platforms");
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    folders << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/platforms");
    for (const QString& folder : folders) {
      for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        if (!QLibrary::isLibrary(file.fileName())) continue;
        const QJsonObject metaData = QPluginLoader(file.filePath()).metaData();
        if (!metaData.value(QStringLiteral("IID")).toString().startsWith(
                QStringLiteral("org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface")))
          continue;
        for (const QJsonValue& key : metaData.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray())
          m_plugins.emplace_back(Lower(key.toString().toStdString()), file.filePath());
      }
    }
  }

  // The file of the first plugin with this key (lower case), or an empty string.
  QString Find(const std::string& name) const {
    for (const auto& [key, file] : m_plugins)
      if (key == name) return file;
    return {};
  }

 private:
  std::vector<std::pair<std::string, QString>> m_plugins;
};

// Why the xcb plugin cannot reach an X server, or nothing when it can, with
// the connection left open in `display`. Without -display, Xlib (which Qt's
// xcb plugin opens the display with) reads DISPLAY.
std::optional<std::string> WhyNoX(const std::optional<std::string>& given, void*& display) {
  const char* variable = std::getenv("DISPLAY");
  const std::string name = given && !given->empty() ? *given : variable ? variable : "";
  if (name.empty()) return "DISPLAY is not set (platform plugin xcb)";
  if (!display) display = OpenXDisplay(name);
  if (!display) return "the X display \"" + name + "\" cannot be opened (platform plugin xcb)";
  return std::nullopt;
}

// Why a Wayland plugin cannot reach a compositor, or nothing when it can. It
// connects as libwayland-client does: to the socket handed over in
// WAYLAND_SOCKET, else to WAYLAND_DISPLAY ("wayland-0" when unset), a path of
// its own when absolute and otherwise a name in XDG_RUNTIME_DIR.
std::optional<std::string> WhyNoWayland(const std::string& plugin) {
  const std::string tail = " (platform plugin " + plugin + ")";
  if (const char* handed = std::getenv("WAYLAND_SOCKET"); handed && *handed) return std::nullopt;
  const char* variable = std::getenv("WAYLAND_DISPLAY");
  const std::string name = variable ? variable : "wayland-0";
  std::string path = name;
  if (name.empty() || name.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
      return "XDG_RUNTIME_DIR is not set, where the Wayland display \"" + name + "\" would be" + tail;
    path = std::string(runtime) + "/" + name;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return "the Wayland display's path " + path + " is too long" + tail;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return "no socket could be made to reach the Wayland display" + tail;
  const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  if (!connected) return "no Wayland display answers at " + path + tail;
  return std::nullopt;
}

}  // namespace

CDisplayCheck::Choice CDisplayCheck::Choose(int argc, const char* const* argv, const Env& env) {
  auto value = [&](const char* name) -> std::string {
    const char* text = env(name);
    return text ? text : "";
  };
  Choice choice;
  std::string list = "xcb";
  if (env("WAYLAND_DISPLAY") || value("XDG_SESSION_TYPE") == "wayland") list = "wayland;xcb";
  if (!value("QT_QPA_PLATFORM").empty()) list = value("QT_QPA_PLATFORM");
  choice.pluginPath = value("QT_QPA_PLATFORM_PLUGIN_PATH");

  // QGuiApplication's own options, read as it reads them: anywhere on the
  // command line, with one or two dashes. Those that take a value take the
  // next argument, whatever it is; the rest is left for the plugin.
  std::vector<std::string_view> rest;
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) continue;
    std::string_view argument = argv[i];
    if (!argument.starts_with('-')) {
      rest.push_back(argument);
      continue;
    }
    const bool xcbIsDefault = list.starts_with("xcb");
    if (argument.starts_with("--")) argument.remove_prefix(1);
    if (argument == "-platformpluginpath") {
      if (++i < argc) choice.pluginPath = argv[i];
    } else if (argument == "-platform") {
      if (++i < argc) list = argv[i];
    } else if (argument == "-platformtheme" || argument == "-qwindowgeometry" ||
               argument == "-qwindowtitle" || argument == "-qwindowicon" ||
               (xcbIsDefault && (argument == "-geometry" || argument == "-title" || argument == "-icon"))) {
      ++i;
    } else {
      rest.push_back(argv[i]);
    }
  }
  // The xcb plugin's "-display NAME", in what QGuiApplication left.
  for (size_t i = 0; i + 1 < rest.size(); ++i) {
    std::string_view argument = rest[i];
    if (argument.starts_with("--")) argument.remove_prefix(1);
    if (argument == "-display") choice.xDisplay = std::string(rest[++i]);
  }

  // "name:option:option;name..." with the empty parts left out, as Qt does.
  for (const std::string_view item : Split(list, ';')) {
    const std::vector<std::string_view> parts = Split(item, ':');
    if (!parts.empty()) choice.names.push_back(Lower(parts.front()));
  }
  return choice;
}

CDisplayCheck::CDisplayCheck(int argc, const char* const* argv) {
  const Choice choice = Choose(argc, argv, [](const char* name) { return std::getenv(name); });
  if (choice.names.empty()) {
    m_whyNot = "no Qt platform plugin is named";
    return;
  }
  const CPlatformPlugins plugins(choice.pluginPath);
  std::string reasons;
  for (const std::string& name : choice.names) {
    std::optional<std::string> why;
    const QString file = plugins.Find(name);
    if (file.isEmpty()) {
      why = "Qt's platform plugin \"" + name + "\" is not installed";
    } else if (name == "xcb") {
      why = WhyNoX(choice.xDisplay, m_xDisplay);
    } else if (name.starts_with("wayland")) {
      why = WhyNoWayland(name);
    }
    // The plugin's library is loaded here (Qt uses the same one afterwards),
    // so that one that is installed but cannot be loaded, for want of a
    // library it needs, counts as missing, as it does for Qt.
    if (!why) {
      QPluginLoader loader(file);
      if (loader.load()) return;
      why = "Qt's platform plugin \"" + name + "\" cannot be loaded: " + loader.errorString().toStdString();
    }
    if (!reasons.empty()) reasons += "; ";
    reasons += *why;
  }
  m_whyNot = reasons;
}

CDisplayCheck::~CDisplayCheck() { Release(); }

void CDisplayCheck::Release() {
  if (m_xDisplay) CloseXDisplay(m_xDisplay);
  m_xDisplay = nullptr;
}

#ifdef SOKURO_HAVE_XLIB
#include <X11/Xlib.h>
#endif

namespace {

void* OpenXDisplay(const std::string& name) {
#ifdef SOKURO_HAVE_XLIB
  return XOpenDisplay(name.c_str());
#else
  // Without Xlib, a named display is taken to be there.
  static_cast<void>(name);
  static char stand_in;
  return &stand_in;
#endif
}

void CloseXDisplay(void* display) {
#ifdef SOKURO_HAVE_XLIB
  XCloseDisplay(static_cast<Display*>(display));
#else
  static_cast<void>(display);
#endif
}

}  // namespace
