// File: bench/startup/bare_window.cpp
//
// The yardstick for the start-up benchmark: the barest Qt Widgets program with a window like the
// shell's main window, 348 x 162, fixed size, centred on the primary screen, shown at once. It
// draws nothing of its own; Qt paints its background.

#include <QApplication>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  constexpr int kWidth = 348;
  constexpr int kHeight = 162;
  window.setFixedSize(kWidth, kHeight);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  window.move(screen.x() + (screen.width() - kWidth) / 2,
              screen.y() + (screen.height() - kHeight) / 2);
  window.show();
  return QApplication::exec();
}
