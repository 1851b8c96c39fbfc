// File: tests/app/window_settings_test.cpp
//
// The run time's platform-neutral reading of window settings: the centred place, the settings of
// the shipped main window, rejected settings and the binding of creation handlers.

#include "platform/runtime/window_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every case centres a 348 x 162 window by halving the spare room with integer division, which
// truncates toward zero. For 1920 x 1080: (1920 - 348) / 2 = 786 and (1080 - 162) / 2 = 459. For a
// 301-wide screen: (301 - 348) / 2 = -47 / 2 = -23, not -24.
TEST(CentredPlace, HalvesTheDifferenceTowardZero) {
  const struct {
    int screenWidth, screenHeight;
    int left, top;
  } cases[] = {
      {1920, 1080, 786, 459},
      {800, 600, 226, 219},
      {1024, 768, 338, 303},
      // Narrower than the window: negative, halved toward zero.
      {301, 600, -23, 219},
      {347, 161, 0, 0},  // -1 / 2 is 0, not -1
      {349, 163, 0, 0},
      {1366, 768, 509, 303},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
    // 348 x 162 is the size the shipped main window reads as below, so these cases match the real
    // program's first placement.
    EXPECT_EQ(runtime::CentredPlace(c.screenWidth, c.screenHeight, 348, 162),
              (runtime::Place{c.left, c.top}));
  }
}

TEST(ReadWindowSettings, ReadsTheShippedMainWindow) {
  auto form = runtime::LoadFormData(WEBCLIENT_RESOURCES_DIR "/main_window.form");
  ASSERT_TRUE(form.has_value());
  // at(0) throws if the form declares no window, so an empty form fails here rather than reading
  // garbage.
  auto settings = runtime::ReadWindowSettings(form->windows.at(0).window);
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->width, 348);
  EXPECT_EQ(settings->height, 162);
  EXPECT_EQ(settings->left, 50);
  EXPECT_EQ(settings->top, 50);
  EXPECT_TRUE(settings->centred);
  EXPECT_TRUE(settings->fixed);
  EXPECT_FALSE(settings->frameless);
  EXPECT_TRUE(settings->controlBox);
  EXPECT_TRUE(settings->minButton);
  EXPECT_FALSE(settings->maxButton);
  EXPECT_TRUE(settings->movable);
  EXPECT_TRUE(settings->inTaskbar);
  EXPECT_FALSE(settings->onTop);
  EXPECT_EQ(settings->backColor, runtime::kButtonFace);
  ASSERT_TRUE(settings->caption.has_value());
  EXPECT_FALSE(settings->caption->empty());
}

// Each case builds a window with one property, so a rejection can come only from that key or
// value. One unknown key or unreadable value rejects the whole settings. Width must be above zero,
// while Left may be negative but takes no plus sign or unit. BackColor needs '#' and exactly six
// hex digits.
TEST(ReadWindowSettings, RejectsUnknownKeysAndUnreadableValues) {
  const struct {
    const char* key;
    const char* value;
    bool accepted;
  } cases[] = {
      {"Width", "348", true},       {"Width", "0", false},       {"Width", "-5", false},
      {"Left", "-20", true},        {"Left", "+20", false},      {"Left", "20px", false},
      {"Border", "Sizable", true},  {"Border", "Thick", false},  {"TopMost", "1", true},
      {"TopMost", "yes", false},    {"BackColor", "#1F2D3D", true},
      {"BackColor", "#1F2D3", false}, {"BackColor", "red", false}, {"Colour", "1", false},
      {"StartPosition", "Manual", true}, {"StartPosition", "Centre", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    runtime::FormObject window{"Window", "W", {{c.key, c.value, std::nullopt}}};
    EXPECT_EQ(runtime::ReadWindowSettings(window).has_value(), c.accepted);
  }
  // Hex digits are read without regard to case.
  runtime::FormObject colour{"Window", "W", {{"BackColor", "#1f2D3d", std::nullopt}}};
  EXPECT_EQ(runtime::ReadWindowSettings(colour)->backColor, 0x1F2D3Du);
}

void Handler() {}

TEST(BindCreationHandlers, BindsByNameAndRejectsUnknownNames) {
  static constexpr runtime::EventHandler kHandlers[] = {{"OnCreated", &Handler}};
  const runtime::Program program{"test", nullptr, kHandlers, "test.form"};
  // Window B has no OnCreate key, so it gets no entry and the map holds only A.
  auto good = runtime::ParseFormData("[Window A]\nOnCreate=OnCreated\n[Window B]\n", ".");
  ASSERT_TRUE(good.has_value());
  auto bound = runtime::BindCreationHandlers(*good, program);
  ASSERT_TRUE(bound.has_value());
  EXPECT_EQ(bound->size(), 1u);
  EXPECT_EQ(bound->at("A"), &Handler);
  // Handler names match case-sensitively, and one unknown name fails the whole binding rather than
  // dropping that window.
  auto bad = runtime::ParseFormData("[Window A]\nOnCreate=oncreated\n", ".");
  ASSERT_TRUE(bad.has_value());
  EXPECT_FALSE(runtime::BindCreationHandlers(*bad, program).has_value());
}

}  // namespace
