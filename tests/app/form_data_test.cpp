// File: tests/app/form_data_test.cpp
//
// The run time's form-data reader on the shipped form and on malformed ones.

#include "platform/runtime/form_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Loads the form from the source tree and checks it setting by setting: each window setting by
// key, the three controls in file order with their rectangles, the font prefixes and the frame's
// file-backed setting. The ASSERTs on the optional and the count stop the test before windows[0]
// is read on a bad load.
TEST(LoadFormData, ReadsTheShippedMainWindow) {
  auto form = runtime::LoadFormData(WEBCLIENT_RESOURCES_DIR "/main_window.form");
  ASSERT_TRUE(form.has_value());
  ASSERT_EQ(form->windows.size(), 1u);
  const runtime::FormWindow& main = form->windows[0];
  EXPECT_EQ(main.window.name, "MainWindow");
  const struct {
    const char* key;
    const char* value;
  } windowSettings[] = {
      {"Left", "50"},
      {"Top", "50"},
      {"Width", "348"},
      {"Height", "162"},
      {"StartPosition", "CenterScreen"},
      {"Border", "FixedSingle"},
      {"ControlBox", "1"},
      {"MinButton", "1"},
      {"MaxButton", "0"},
      {"Movable", "1"},
      {"ShowInTaskbar", "1"},
      {"TopMost", "0"},
      {"BackColor", "ButtonFace"},
      {"OnCreate", "OnMainWindowCreated"},
  };
  // SCOPED_TRACE tags any failure in this iteration with the key, and the ASSERT_NE ends the test
  // before a missing setting is dereferenced.
  for (const auto& s : windowSettings) {
    SCOPED_TRACE(s.key);
    const runtime::FormSetting* setting = main.window.Setting(s.key);
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->value, s.value);
  }
  // The caption's text is not compared; it only has to exist and be non-empty.
  ASSERT_NE(main.window.Setting("Caption"), nullptr);
  EXPECT_FALSE(main.window.Setting("Caption")->value.empty());

  const struct {
    const char* kind;
    const char* name;
    const char* left;
    const char* top;
    const char* width;
    const char* height;
  } controls[] = {
      {"LabelEx",
       "\xB1\xEA\xC7\xA9"
       "EX1",
       "16", "48", "280", "48"},
      {"ButtonEx",
       "\xB0\xB4\xC5\xA5"
       "EX1",
       "96", "104", "152", "40"},
      {"WindowEx",
       "\xB4\xB0\xBF\xDA"
       "EX1",
       "8", "64", "48", "48"},
  };
  // Controls are expected in the order their headers appear in the file, so index i of the table
  // is checked against index i of main.controls.
  ASSERT_EQ(main.controls.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const runtime::FormObject& c = main.controls[i];
    EXPECT_EQ(c.kind, controls[i].kind);
    EXPECT_EQ(c.name, controls[i].name);
    EXPECT_EQ(c.Setting("Left")->value, controls[i].left);
    EXPECT_EQ(c.Setting("Top")->value, controls[i].top);
    EXPECT_EQ(c.Setting("Width")->value, controls[i].width);
    EXPECT_EQ(c.Setting("Height")->value, controls[i].height);
  }
  // Fonts: face and size; the button's face in the kit's Unicode-escaped form.
  const Text yaHei = "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA";
  // rfind(prefix, 0) can only match at offset 0, so it returns 0 exactly when the value starts
  // with the prefix and npos otherwise; whatever follows the size is not checked.
  EXPECT_EQ(main.controls[0].Setting("Font")->value.rfind(yaHei + ",16,", 0), 0u);
  EXPECT_EQ(main.controls[1].Setting("Font")->value.rfind("&#UnicodeEX;&#23435;&#20307;,12,", 0),
            0u);
  EXPECT_EQ(main.controls[2].Setting("TitleFont")->value.rfind(yaHei + ",14,", 0), 0u);
  // The frame's title text is the window's caption; its control-button skin is loaded with it.
  EXPECT_EQ(main.controls[2].Setting("TitleText")->value, main.window.Setting("Caption")->value);
  // A setting whose value referred to a file holds that file's contents in bytes; 1128 is the
  // expected length of the button skin.
  const runtime::FormSetting* buttons = main.controls[2].Setting("ControlButtonSkin");
  ASSERT_NE(buttons, nullptr);
  ASSERT_TRUE(buttons->bytes.has_value());
  EXPECT_EQ(buttons->bytes->size(), 1128u);
}

// Parses text directly, with a folder for @ references whose name carries the process id so that
// concurrent runs do not share it. The input mixes CRLF and LF endings, a ';' comment and a blank
// line.
TEST(ParseFormData, ReadsObjectsAndSettings) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("form_data_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // The explicit length 3 keeps the leading zero byte; without it the string would end at the
  // first zero and the file would be empty.
  std::ofstream(folder / "blob.bin", std::ios::binary) << std::string("\x00\x01\xFF", 3);
  auto form = runtime::ParseFormData(
      "; comment\r\n\r\n[Window A]\r\nCaption=x=y\r\nEmpty=\r\n[LabelEx L 1]\r\n"
      "Data=@blob.bin\r\n[Window B]\n[ButtonEx L 1]\n",
      folder);
  // The folder is removed before the checks, so the bytes asserted below must already be held by
  // the parsed form, and a failed ASSERT cannot leave the folder behind.
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(form.has_value());
  ASSERT_EQ(form->windows.size(), 2u);
  EXPECT_EQ(form->windows[0].window.Setting("Caption")->value, "x=y");  // value runs to the end
  // An "Empty=" line still makes a setting, with an empty value.
  EXPECT_EQ(form->windows[0].window.Setting("Empty")->value, "");
  EXPECT_EQ(form->windows[0].controls[0].name, "L 1");  // the name runs to the "]"
  const runtime::FormSetting* data = form->windows[0].controls[0].Setting("Data");
  ASSERT_TRUE(data->bytes.has_value());
  EXPECT_EQ(*data->bytes, (ByteBuffer{0x00, 0x01, 0xFF}));
  EXPECT_FALSE(form->windows[0].window.Setting("Caption")->bytes.has_value());
  // A control name may repeat in another window.
  EXPECT_EQ(form->windows[1].controls[0].name, "L 1");
  // FindWindow matches the window's name and returns a pointer into windows, or nullptr when no
  // window has that name.
  EXPECT_EQ(form->FindWindow("B"), &form->windows[1]);
  EXPECT_EQ(form->FindWindow("C"), nullptr);
}

// Each case on its own must make ParseFormData return an empty optional. The folder is the temp
// directory, so "@." names a directory rather than a file.
TEST(ParseFormData, RejectsMalformedForms) {
  const struct {
    const char* what;
    const char* content;
  } cases[] = {
      {"setting before any object", "Left=1\n[Window A]\n"},
      {"control before any window", "[LabelEx L]\n[Window A]\n"},
      {"line that is nothing", "[Window A]\njust words\n"},
      {"empty key", "[Window A]\n=1\n"},
      {"key twice", "[Window A]\nLeft=1\nLeft=2\n"},
      {"header without name", "[Window]\n"},
      {"header with empty name", "[Window ]\n"},
      {"header with empty kind", "[ A]\n"},
      {"header not closed", "[Window A\n"},
      {"two windows of one name", "[Window A]\n[Window A]\n"},
      {"two controls of one name", "[Window A]\n[LabelEx L]\n[ButtonEx L]\n"},
      {"missing file", "[Window A]\n[WindowEx F]\nSkin=@no-such-file\n"},
      {"file is a folder", "[Window A]\n[WindowEx F]\nSkin=@.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(runtime::ParseFormData(c.content, std::filesystem::temp_directory_path()));
  }
}

// A path that cannot be opened gives an empty optional.
TEST(LoadFormData, FailsOnAMissingFile) {
  EXPECT_FALSE(runtime::LoadFormData("/nonexistent/form"));
}

}  // namespace
