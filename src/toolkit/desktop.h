#pragma once

#include <QList>
#include <QString>

// How "桌面" shows the desktop.
enum class DesktopMethod {
  WindowManagerRequest,  // the X11 window manager's show-desktop request
  MinimiseOwnWindows,    // every window of the program is minimised
};

// The request goes out only on X11 to a window manager that lists the show-desktop
// atom among its supported hints; elsewhere the program's own windows go down.
DesktopMethod ChooseDesktopMethod(const QString& platformName, const QList<quint32>& supportedAtoms,
                                  quint32 showingDesktopAtom);

// Shows the desktop; the learner comes back through the task bar.
void ShowDesktop();
