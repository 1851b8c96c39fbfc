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
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/runtime/form_data.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/runtime_testing.h"
#include "platform/runtime/window_settings.h"
#include "platform/skinkit/skinkit.h"

namespace runtime {
namespace {

// ToQString()
// The one place where a GBK text becomes a Qt text (read up to its first NUL). Bytes that are
// not GBK become U+FFFD.
QString ToQString(const Text& text) {
  QStringDecoder decoder("GBK");
  return decoder.decode(QByteArrayView(text.c_str()));
}

class ProgramWindow;

struct State {
  const Program* program = nullptr;
  std::unique_ptr<QApplication> app;
  std::optional<FormData> form;
  std::map<Text, Routine> creationHandlers;  // window name -> handler of its creation event
  std::vector<Routine> exitRoutines;
  std::vector<ProgramWindow*> windows;  // every window that exists, closed ones included
  std::vector<ProgramWindow*> closed;   // closed windows, destroyed at the next idle turn
  bool loopRunning = false;
  QEventLoop* loop = nullptr;
  int quitCode = 0;
  bool kitInitialised = false;
  bool cleanedUp = false;
};

State& S() {
  static State state;
  return state;
}

TestHooks& Hooks() {
  static TestHooks hooks;
  return hooks;
}

void PostQuitMessage(int code) {
  QMetaObject::invokeMethod(
      S().app.get(),
      [code] {
        S().quitCode = code;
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
  if (S().windows.empty() && S().loopRunning) PostQuitMessage(0);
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

// Writes one form setting to a control; false when the control has no such property or the
// value does not fit it.
bool ApplyControlSetting(skinkit::Control* control, const FormSetting& setting) {
  const int number = control->PropertyNumber(setting.key);
  if (number < 0) return false;
  const Text& v = setting.value;
  skinkit::Value value;
  switch (control->Properties()[number].type) {
    case skinkit::PropertyType::kInt: {
      std::optional<int> n = ParseInt(v);
      if (!n) return false;
      value = *n;
      break;
    }
    case skinkit::PropertyType::kBool: {
      std::optional<bool> on = ParseSwitch(v);
      if (!on) return false;
      value = std::int32_t{*on ? 1 : 0};
      break;
    }
    case skinkit::PropertyType::kText:
    case skinkit::PropertyType::kFont:
      value = ToQString(v);
      break;
    case skinkit::PropertyType::kColor: {
      std::optional<std::uint32_t> colour = ParseColor(v);
      if (!colour) return false;
      value = ToQColor(*colour);
      break;
    }
    case skinkit::PropertyType::kBytes:
      if (!setting.bytes) return false;
      value = std::span<const std::uint8_t>(*setting.bytes);
      break;
  }
  return control->SetProperty(number, value);
}

void ShowErrorBox(const Text& message) {
  if (Hooks().showErrorBox) {
    Hooks().showErrorBox(message);
    return;
  }
  const char* name = S().program != nullptr ? S().program->name : "runtime";
  const QString platform = S().app ? QGuiApplication::platformName() : QString();
  if (platform.isEmpty() || platform == QLatin1String("offscreen") ||
      platform == QLatin1String("minimal")) {
    // Nobody could see or close a box here: the message goes to the standard error instead.
    std::fprintf(stderr, "%s: %s\n", name, ToQString(message).toUtf8().constData());
    return;
  }
  QMessageBox::critical(nullptr, QString::fromLatin1(name), ToQString(message));
}

[[noreturn]] void EndProcess(int code) {
  if (Hooks().endProcess) {
    Hooks().endProcess(code);
    std::abort();  // the hook must not return
  }
  if (S().loop == nullptr) S().app.reset();
  std::fflush(nullptr);
  std::exit(code);
}

// Forgets everything RunProgram() set up; the application object goes last.
void ResetState() {
  std::vector<ProgramWindow*> windows = S().windows;
  for (ProgramWindow* w : windows) delete w;
  if (S().kitInitialised) skinkit::Release();
  std::unique_ptr<QApplication> app = std::move(S().app);
  S() = State();
  app.reset();
}

}  // namespace

int RunProgram(int& argc, char** argv, const Program& program) {
  struct Scope {
    ~Scope() { ResetState(); }
  } scope;
  ResetState();
  S().program = &program;
  QCoreApplication::setApplicationName(QString::fromLatin1(program.name));
  S().app = std::make_unique<QApplication>(argc, argv);
  S().app->setQuitOnLastWindowClosed(false);
  if (Hooks().applicationCreated) Hooks().applicationCreated();

  if (program.programMain() != 0) RunMessageLoop();
  ExitCleanUp();
  return S().quitCode;
}

void StartUp() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = error ? std::filesystem::path() : self.parent_path();
  if (!folder.empty()) std::filesystem::current_path(folder, error);

  skinkit::Initialise();
  S().kitInitialised = true;

  std::filesystem::path formPath(S().program->formFile);
  if (formPath.is_relative()) formPath = folder / formPath;
  S().form = LoadFormData(formPath);
  if (!S().form) RuntimeError(kFormDataError);
  auto handlers = BindCreationHandlers(*S().form, *S().program);
  if (!handlers) RuntimeError(kFormDataError);
  S().creationHandlers = std::move(*handlers);
}

void RegisterExitRoutine(Routine routine) {
  std::vector<Routine>& list = S().exitRoutines;
  if (std::find(list.begin(), list.end(), routine) == list.end()) list.push_back(routine);
}

void LoadStartWindow(const Text& name) {
  const FormWindow* form = S().form ? S().form->FindWindow(name) : nullptr;
  if (form == nullptr) RuntimeError(kStartWindowError);

  auto window = std::make_unique<ProgramWindow>(name);
  bool created = ApplyWindowSettings(window.get(), form->window);
  for (const FormObject& c : form->controls) {
    if (!created) break;
    skinkit::Control* control = skinkit::CreateControl(c.kind, window.get());
    created = control != nullptr;
    for (const FormSetting& s : c.settings) {
      if (!created) break;
      created = ApplyControlSetting(control, s);
    }
    if (created) window->AddControl(c.name, control);
  }
  if (!created) {
    window.reset();
    RuntimeError(kStartWindowError);
  }

  ProgramWindow* shown = window.release();
  S().windows.push_back(shown);
  auto handler = S().creationHandlers.find(name);
  if (handler != S().creationHandlers.end()) handler->second();
  if (std::find(S().windows.begin(), S().windows.end(), shown) != S().windows.end() &&
      std::find(S().closed.begin(), S().closed.end(), shown) == S().closed.end()) {
    shown->show();
  }
}

void RunMessageLoop() {
  S().loopRunning = true;
  if (S().windows.empty()) {
    S().loopRunning = false;
    return;
  }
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
  S().loopRunning = false;
}

void SetControlProperty(const Text& window, const Text& control, int number,
                        const PropertyValue& value) {
  if (Hooks().propertyWritten) Hooks().propertyWritten(window, control, number, value);
  ProgramWindow* w = FindWindow(window);
  skinkit::Control* c = w != nullptr ? w->FindControl(control) : nullptr;
  if (c == nullptr || number < 0 || static_cast<std::size_t>(number) >= c->Properties().size()) {
    return;
  }
  skinkit::Value converted;
  if (const auto* n = std::get_if<std::int32_t>(&value)) {
    if (c->Properties()[number].type == skinkit::PropertyType::kColor) {
      converted = QColor::fromRgb(static_cast<QRgb>(*n) & 0xFFFFFFu);
    } else {
      converted = *n;
    }
  } else if (const auto* t = std::get_if<Text>(&value)) {
    converted = ToQString(*t);
  } else {
    converted = std::get<std::span<const std::uint8_t>>(value);
  }
  (void)c->SetProperty(number, converted);
}

void ExitCleanUp() {
  if (S().cleanedUp) return;
  S().cleanedUp = true;
  for (std::size_t i = 0; i < S().exitRoutines.size(); ++i) {
    const Routine routine = S().exitRoutines[i];
    if (Hooks().exitRoutineCalled) Hooks().exitRoutineCalled(routine);
    routine();
  }
  std::vector<ProgramWindow*> windows = S().windows;
  for (ProgramWindow* w : windows) delete w;
  if (S().kitInitialised) {
    skinkit::Release();
    S().kitInitialised = false;
  }
  S().form.reset();
}

void RuntimeError(const Text& message) {
  ShowErrorBox(message);
  S().exitRoutines.clear();
  ExitCleanUp();
  EndProcess(-1);
}

void SetTestHooks(TestHooks hooks) { Hooks() = std::move(hooks); }

QWidget* FindWindowForTesting(const Text& name) { return FindWindow(name); }

int WindowCountForTesting() { return static_cast<int>(S().windows.size()); }

}  // namespace runtime
