// File: platform/runtime/runtime_posix.cpp
//
// The run time on Linux, over Qt 6 Widgets: the application object is a QApplication, a window
// is a QWidget whose controls are the skin kit's widgets, the message loop is a QEventLoop whose
// idle turns come from the event dispatcher's aboutToBlock(), and the quit message is a queued
// call on the application object.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStringDecoder>
#include <QThread>
#include <QWidget>
#include <fontconfig/fontconfig.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "platform/runtime/form_data.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/runtime_platform.h"
#include "platform/runtime/runtime_testing.h"
#include "platform/runtime/window_settings.h"
#include "platform/skinkit/skinkit.h"

namespace runtime::platform {
namespace {

// ToQString()
// The one place where a GBK text becomes a Qt text (read up to its first NUL). Bytes that are
// not GBK become U+FFFD.
QString ToQString(const Text& text) {
  QStringDecoder decoder("GBK");
  return decoder.decode(QByteArrayView(text.c_str()));
}

class ProgramWindow;

// What the run time keeps on Linux, beside the common state.
struct State {
  std::jthread fontSetUp;  // loads the font configuration while the application starts
  std::unique_ptr<QApplication> app;
  std::vector<ProgramWindow*> windows;  // every window that exists, closed ones included
  std::vector<ProgramWindow*> closed;   // closed windows, destroyed at the next idle turn
  QEventLoop* loop = nullptr;
};

State& S() {
  static State state;
  return state;
}

void PostQuitMessage(int code) {
  QMetaObject::invokeMethod(
      S().app.get(),
      [code] {
        Shared().quitCode = code;
        if (S().loop != nullptr) S().loop->exit(code);
      },
      Qt::QueuedConnection);
}

// A window of the program, with its controls in form order.
class ProgramWindow : public QWidget {
 public:
  explicit ProgramWindow(Text name) : name_(std::move(name)) {}

  ~ProgramWindow() override {
    std::erase(S().windows, this);
    std::erase(S().closed, this);
  }

  [[nodiscard]] const Text& name() const { return name_; }

  void AddControl(Text name, skinkit::Control* control) {
    controls_.emplace_back(std::move(name), control);
  }

  [[nodiscard]] skinkit::Control* FindControl(const Text& name) const {
    for (const auto& [n, c] : controls_) {
      if (n == name) return c;
    }
    return nullptr;
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    if (std::find(S().closed.begin(), S().closed.end(), this) == S().closed.end()) {
      S().closed.push_back(this);
    }
  }

 private:
  Text name_;
  std::vector<std::pair<Text, skinkit::Control*>> controls_;
};

ProgramWindow* FindWindow(const Text& name) {
  for (ProgramWindow* w : S().windows) {
    if (w->name() == name &&
        std::find(S().closed.begin(), S().closed.end(), w) == S().closed.end()) {
      return w;
    }
  }
  return nullptr;
}

// The idle turn: destroys the windows closed since the last one, and posts the quit message
// when that leaves no window.
void IdleTurn() {
  if (S().closed.empty()) return;
  std::vector<ProgramWindow*> closed = S().closed;
  for (ProgramWindow* w : closed) delete w;
  if (S().windows.empty() && Shared().loopRunning) PostQuitMessage(0);
}

// A colour of the form (window_settings.h) for Qt.
QColor ToQColor(std::uint32_t colour) {
  if (colour == kButtonFace) return QApplication::palette().color(QPalette::Button);
  return QColor::fromRgb(static_cast<QRgb>(colour) | 0xFF000000u);
}

// Applies the window's form settings; false on an unknown setting or an unreadable value.
bool ApplyWindowSettings(QWidget* window, const FormObject& form) {
  const std::optional<WindowSettings> settings = ReadWindowSettings(form);
  if (!settings) return false;
  const WindowSettings& s = *settings;
  if (s.backColor) {
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, ToQColor(*s.backColor));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
  }
  if (s.caption) window->setWindowTitle(ToQString(*s.caption));

  Qt::WindowFlags flags =
      (s.inTaskbar ? Qt::Window : Qt::Tool) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (s.controlBox) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (s.controlBox && s.minButton) flags |= Qt::WindowMinimizeButtonHint;
  if (s.controlBox && s.maxButton && !s.fixed) flags |= Qt::WindowMaximizeButtonHint;
  if (s.onTop) flags |= Qt::WindowStaysOnTopHint;
  if (s.frameless) flags |= Qt::FramelessWindowHint;
  window->setWindowFlags(flags);
  window->setProperty("movable", s.movable);

  if (s.fixed) {
    window->setFixedSize(s.width, s.height);
  } else {
    window->resize(s.width, s.height);
  }
  Place place{s.left, s.top};
  if (s.centred) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    place = CentredPlace(screen.width(), screen.height(), s.width, s.height);
    place.left += screen.x();
    place.top += screen.y();
  }
  window->move(place.left, place.top);
  return true;
}

// A form value for a Qt control.
skinkit::Value ToSkinValue(const SettingValue& value) {
  if (const auto* t = std::get_if<Text>(&value)) return ToQString(*t);
  if (const auto* c = std::get_if<Colour>(&value)) return ToQColor(c->rgb);
  if (const auto* n = std::get_if<std::int32_t>(&value)) return *n;
  return std::get<std::span<const std::uint8_t>>(value);
}

}  // namespace

void CreateApplication(int& argc, char** argv, const Program& program) {
  // The first text a window draws needs the font configuration: some 100 configuration files
  // parsed and the font caches read. Loaded here on a thread of its own, it is ready by the time
  // the application has loaded its platform plugin and connected to the display. Fontconfig keeps
  // one configuration per process and builds it safely from any thread; were Qt to ask first, it
  // would build its own at no greater cost than without this.
  S().fontSetUp = std::jthread([] { FcInit(); });
  QCoreApplication::setApplicationName(QString::fromLatin1(program.name));
  S().app = std::make_unique<QApplication>(argc, argv);
  S().app->setQuitOnLastWindowClosed(false);
}

void ResetPlatform() {
  if (S().fontSetUp.joinable()) S().fontSetUp.join();
  std::unique_ptr<QApplication> app = std::move(S().app);
  S() = State();
  app.reset();
}

void ReleasePlatform() {}

int WindowCount() { return static_cast<int>(S().windows.size()); }

void DestroyAllWindows() {
  std::vector<ProgramWindow*> windows = S().windows;
  for (ProgramWindow* w : windows) delete w;
}

void RunLoop() {
  QEventLoop loop;
  S().loop = &loop;
  const int level = QThread::currentThread()->loopLevel() + 1;
  QMetaObject::Connection idle = QObject::connect(
      QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [level] {
        if (QThread::currentThread()->loopLevel() == level) IdleTurn();
      });
  loop.exec();
  QObject::disconnect(idle);
  S().loop = nullptr;
}

skinkit::Control* FindControl(const Text& window, const Text& control) {
  ProgramWindow* w = FindWindow(window);
  return w != nullptr ? w->FindControl(control) : nullptr;
}

std::span<const skinkit::Property> PropertiesOf(const skinkit::Control* control) {
  return control->Properties();
}

bool WriteProperty(skinkit::Control* control, int number, const SettingValue& value) {
  return control->SetProperty(number, ToSkinValue(value));
}

void ShowErrorBox(const char* title, const Text& message) {
  const QString platform = S().app ? QGuiApplication::platformName() : QString();
  if (platform.isEmpty() || platform == QLatin1String("offscreen") ||
      platform == QLatin1String("minimal")) {
    // Nobody could see or close a box here: the message goes to the standard error instead.
    std::fprintf(stderr, "%s: %s\n", title, ToQString(message).toUtf8().constData());
    return;
  }
  QMessageBox::critical(nullptr, QString::fromLatin1(title), ToQString(message));
}

void EndProcess(int code) {
  if (S().loop == nullptr) S().app.reset();
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace runtime::platform

namespace runtime {

void StartUp() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = error ? std::filesystem::path() : self.parent_path();
  if (!folder.empty()) std::filesystem::current_path(folder, error);

  platform::FinishStartUp(folder);
}

void LoadStartWindow(const Text& name) {
  using platform::S;
  const FormWindow& form = platform::StartWindowForm(name);

  auto window = std::make_unique<platform::ProgramWindow>(name);
  bool created = platform::ApplyWindowSettings(window.get(), form.window);
  for (const FormObject& c : form.controls) {
    if (!created) break;
    skinkit::Control* control = skinkit::CreateControl(c.kind, window.get());
    created = control != nullptr;
    for (const FormSetting& s : c.settings) {
      if (!created) break;
      created = platform::ApplyControlSetting(control, s);
    }
    if (created) window->AddControl(c.name, control);
  }
  if (!created) {
    window.reset();
    RuntimeError(kStartWindowError);
  }

  platform::ProgramWindow* shown = window.release();
  S().windows.push_back(shown);
  platform::CallCreationHandler(name);
  if (std::find(S().windows.begin(), S().windows.end(), shown) != S().windows.end() &&
      std::find(S().closed.begin(), S().closed.end(), shown) == S().closed.end()) {
    shown->show();
  }
}

QWidget* FindWindowForTesting(const Text& name) { return platform::FindWindow(name); }

}  // namespace runtime
