#include <gtest/gtest.h>

#include <QWidget>

#include "toolkit/desktop.h"

TEST(ShowDesktop, TheWindowManagerIsAskedOnlyOnX11WhenItSupportsTheRequest) {
  constexpr quint32 kShowing = 301;
  const struct {
    const char* platform;
    QList<quint32> supported;
    quint32 showingDesktop;
    DesktopMethod method;
  } cases[] = {
      {"xcb", {40, kShowing, 302}, kShowing, DesktopMethod::WindowManagerRequest},
      {"xcb", {40, 302}, kShowing, DesktopMethod::MinimiseOwnWindows},       // a window manager without it
      {"xcb", {}, kShowing, DesktopMethod::MinimiseOwnWindows},              // no window manager hints at all
      {"xcb", {0, 40}, 0, DesktopMethod::MinimiseOwnWindows},                // the atom was never named
      {"offscreen", {kShowing}, kShowing, DesktopMethod::MinimiseOwnWindows},
      {"wayland", {kShowing}, kShowing, DesktopMethod::MinimiseOwnWindows},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseDesktopMethod(QString::fromLatin1(c.platform), c.supported, c.showingDesktop), c.method)
        << c.platform << " " << c.supported.size();
}

TEST(ShowDesktop, WithoutAWindowManagerTheProgramsOwnWindowsAreMinimised) {
  QWidget main, exam, hidden;
  main.show();
  exam.show();
  ShowDesktop();
  EXPECT_TRUE(main.isMinimized());
  EXPECT_TRUE(exam.isMinimized());
  EXPECT_FALSE(hidden.isVisible());
  EXPECT_FALSE(hidden.isMinimized());
}
