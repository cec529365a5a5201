#include "toolkit/desktop.h"

#include <QApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>

namespace {

template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

// What the window manager offers, read from the root window of the first screen.
struct WindowManagerHints {
  xcb_window_t root = XCB_WINDOW_NONE;
  QList<quint32> supported;
  xcb_atom_t showingDesktop = XCB_ATOM_NONE;
};

xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// An atom no client has named yet is one no window manager supports: none is made.
xcb_atom_t ExistingAtom(xcb_connection_t* connection, const char* name) {
  const XcbReply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

WindowManagerHints ReadHints(xcb_connection_t* connection) {
  WindowManagerHints hints;
  const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  if (!screens.rem) return hints;
  hints.root = screens.data->root;
  hints.showingDesktop = ExistingAtom(connection, "_NET_SHOWING_DESKTOP");
  const xcb_atom_t supported = ExistingAtom(connection, "_NET_SUPPORTED");
  if (supported == XCB_ATOM_NONE) return hints;
  // The length counts 32-bit units; window managers list a few hundred hints at most.
  const XcbReply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, hints.root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr),
      &std::free);
  if (!reply || reply->format != 32) return hints;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  hints.supported = QList<quint32>(atoms, atoms + xcb_get_property_value_length(reply.get()) / 4);
  return hints;
}

void SendShowingDesktop(xcb_connection_t* connection, const WindowManagerHints& hints) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = hints.root;
  event.type = hints.showingDesktop;
  event.data.data32[0] = 1;
  xcb_send_event(connection, 0, hints.root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(connection);
}

void MinimiseOwnWindows() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) window->showMinimized();
}

}  // namespace

DesktopMethod ChooseDesktopMethod(const QString& platformName, const QList<quint32>& supportedAtoms,
                                  quint32 showingDesktopAtom) {
  const bool offered = showingDesktopAtom != XCB_ATOM_NONE && supportedAtoms.contains(showingDesktopAtom);
  return platformName == QLatin1String("xcb") && offered ? DesktopMethod::WindowManagerRequest
                                                         : DesktopMethod::MinimiseOwnWindows;
}

void ShowDesktop() {
  xcb_connection_t* connection = X11Connection();
  const WindowManagerHints hints = connection ? ReadHints(connection) : WindowManagerHints{};
  if (ChooseDesktopMethod(QGuiApplication::platformName(), hints.supported, hints.showingDesktop) ==
      DesktopMethod::WindowManagerRequest)
    SendShowingDesktop(connection, hints);
  else
    MinimiseOwnWindows();
}
