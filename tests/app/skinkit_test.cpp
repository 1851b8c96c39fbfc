// File: tests/app/skinkit_test.cpp
//
// The skin kit's controls on Qt's offscreen platform: the Unicode-escaped face names, font
// settings, and the frame control's layout, drawing, buttons and dragging.

#include "platform/skinkit/skinkit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/skinkit/window_ex.h"
#include "resources/embedded.h"
#include "tests/app/skinkit_test_fixture.h"

namespace {

// Each test gets a new QApplication on the offscreen platform, chosen through argv, and a 348 x
// 162 host that kFramePoints is written for.
class SkinKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // QApplication keeps references to argc_ and argv_, so both must outlive app_. As members
    // declared before app_, they are destroyed after it.
    app_ = std::make_unique<QApplication>(argc_, argv_);
    window_ = std::make_unique<QWidget>();
    window_->setFixedSize(348, 162);
    QPalette palette = window_->palette();
    // The client colour F0F0F0 is what the drawing test expects where the frame paints nothing.
    palette.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    window_->setPalette(palette);
    // Without auto-fill, grab() would not show the palette colour in the client area.
    window_->setAutoFillBackground(true);
  }
  void TearDown() override {
    // Widgets must go before the QApplication they belong to.
    window_.reset();
    app_.reset();
  }

  skinkit::WindowEx* AddFrame(bool skinned) {
    // The cast is fine for the "WindowEx" kind. An unknown kind returns null.
    auto* frame =
        static_cast<skinkit::WindowEx*>(skinkit::CreateControl("WindowEx", window_.get()));
    if (skinned) {
      // Property 11 takes the frame's skin package, 12 the button skin and 32 the window icon.
      // Byte properties hold the writer's bytes by address, so these buffers must outlive the
      // frame.
      EXPECT_TRUE(frame->SetProperty(11, std::span<const std::uint8_t>(kSkinPackage)));
      EXPECT_TRUE(frame->SetProperty(12, std::span<const std::uint8_t>(buttons_)));
      EXPECT_TRUE(frame->SetProperty(32, std::span<const std::uint8_t>(kWindowIcon)));
    }
    return frame;
  }

  // A click of the frame's drawn button at `at` (window coordinates).
  void Click(const QPoint& at) {
    // childAt finds the child under the point. The click goes to the widget that draws the button,
    // in that widget's own coordinates.
    QWidget* target = window_->childAt(at);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(window_.get(), at));
  }

  // A member, so the button skin's bytes stay alive as long as the frames that view them.
  std::vector<std::uint8_t> buttons_ = apptest::skinkit_test::CloseButtonSkin();
  int argc_ = 3;
  char name_[10] = "skintests";
  char flag_[10] = "-platform";
  char platform_[10] = "offscreen";
  // The argv array ends with a null pointer as convention requires. The char arrays are writable
  // because QApplication takes char**.
  char* argv_[4] = {name_, flag_, platform_, nullptr};
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<QWidget> window_;
};

// Only the exact, case-sensitive prefix "&#UnicodeEX;" turns decoding on, and the prefix itself is
// dropped. Each "&#" decimal digits ";" becomes that character, so &#66; becomes B. Malformed
// escapes, signs and values above 16 bits stay as written. A stray "&" before an escape is kept,
// so "&&#65;" becomes "&A".
TEST(DecodeUnicodeEscaped, DecodesTheKitsEscapedForm) {
  const struct {
    const char* in;
    const char* out;  // UTF-8
  } cases[] = {
      {"&#UnicodeEX;&#23435;&#20307;", "\xE5\xAE\x8B\xE4\xBD\x93"},
      {"&#UnicodeEX;A&#66;C", "ABC"},
      {"&#UnicodeEX;", ""},
      // Not the escaped form: unchanged.
      {"&#23435;", "&#23435;"},
      {"Arial", "Arial"},
      {"&#unicodeex;&#65;", "&#unicodeex;&#65;"},
      // Escapes that are not "&#" digits ";" stay as written.
      {"&#UnicodeEX;&#abc;", "&#abc;"},
      {"&#UnicodeEX;&#;", "&#;"},
      {"&#UnicodeEX;&#65", "&#65"},
      {"&#UnicodeEX;&#+65;", "&#+65;"},
      {"&#UnicodeEX;&#70000;", "&#70000;"},
      {"&#UnicodeEX;&&#65;", "&A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(skinkit::DecodeUnicodeEscaped(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
  }
}

// A setting reads as face, point size, weight, italic, underline. Weight 700 gives bold and 400
// does not. A size that is not a positive number, or an empty face, keeps QFont's default.
TEST_F(SkinKitTest, ParseFontReadsFaceSizeAndStyle) {
  const struct {
    const char* setting;
    const char* family;  // UTF-8; null keeps the default
    int points;          // 0 keeps the default
    bool bold, italic, underline;
  } cases[] = {
      {"&#UnicodeEX;&#23435;&#20307;,12,400,0,0", "\xE5\xAE\x8B\xE4\xBD\x93", 12, false, false,
       false},
      {"\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91,16",
       "\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B"
       "\x85\xE9\xBB\x91",
       16, false, false, false},
      {"Face,10,700,1,1", "Face", 10, true, true, true},
      {"Face,abc", "Face", 0, false, false, false},
      {"Face,-3", "Face", 0, false, false, false},
      {",20", nullptr, 20, false, false, false},
  };
  // A default QFont needs the QApplication, which is why this test uses the fixture.
  const QFont standard;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    const QFont font = skinkit::ParseFont(QString::fromUtf8(c.setting));
    EXPECT_EQ(font.family(), c.family ? QString::fromUtf8(c.family) : standard.family());
    EXPECT_EQ(font.pointSize(), c.points ? c.points : standard.pointSize());
    EXPECT_EQ(font.bold(), c.bold);
    EXPECT_EQ(font.italic(), c.italic);
    EXPECT_EQ(font.underline(), c.underline);
  }
}

TEST_F(SkinKitTest, CreateControlKnowsTheKitsKinds) {
  EXPECT_NE(skinkit::CreateControl("LabelEx", window_.get()), nullptr);
  EXPECT_NE(skinkit::CreateControl("ButtonEx", window_.get()), nullptr);
  EXPECT_NE(skinkit::CreateControl("WindowEx", window_.get()), nullptr);
  EXPECT_EQ(skinkit::CreateControl("FancyEx", window_.get()), nullptr);
  // Kind names are matched case-sensitively.
  EXPECT_EQ(skinkit::CreateControl("labelex", window_.get()), nullptr);
}

TEST_F(SkinKitTest, FrameReplacesTheNativeFrameAndHidesItself) {
  skinkit::WindowEx* frame = AddFrame(true);
  window_->show();
  // Adding the frame turns off the native frame of its parent.
  EXPECT_TRUE(window_->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_FALSE(frame->isVisible());
  // The write to property 5 succeeds but does not show the placeholder widget.
  EXPECT_TRUE(frame->SetProperty(5, std::int32_t{1}));  // the placeholder stays hidden
  EXPECT_FALSE(frame->isVisible());
  // The icon comes from property 32.
  EXPECT_FALSE(window_->windowIcon().isNull());
}

TEST_F(SkinKitTest, FrameLaysOutItsButtonsFromTheSkins) {
  skinkit::WindowEx* frame = AddFrame(true);
  // The skins' button pictures: 40 x 32 per state; the close button rightmost.
  EXPECT_EQ(frame->closeButtonRect(), QRect(308, 0, 40, 32));
  EXPECT_EQ(frame->minimiseButtonRect(), QRect(268, 0, 40, 32));
  EXPECT_TRUE(frame->SetProperty(skinkit::WindowEx::kMinButton, std::int32_t{0}));
  // kMinButton 0 removes the minimise button, so its rect becomes null.
  EXPECT_TRUE(frame->minimiseButtonRect().isNull());
  EXPECT_TRUE(frame->SetProperty(skinkit::WindowEx::kButtonRight, std::int32_t{6}));
  // kButtonRight 6 moves the close button in from the right edge: 348 - 6 - 40 = 302.
  EXPECT_EQ(frame->closeButtonRect(), QRect(302, 0, 40, 32));
}

TEST_F(SkinKitTest, FrameFallsBackToThePlainStyleWithoutASkin) {
  skinkit::WindowEx* frame = AddFrame(false);
  // Without a skin, the plain style uses a 30-pixel-high button.
  EXPECT_EQ(frame->closeButtonRect(), QRect(308, 0, 40, 30));
  // A broken skin is no skin; the writer's bytes are still what the property holds.
  const std::uint8_t junk[] = {'S', 'K', 'P', 'K', 0};
  // A package that fails to read is still accepted as a write. The layout stays plain, but the
  // property keeps the junk bytes by address.
  EXPECT_TRUE(frame->SetProperty(11, std::span<const std::uint8_t>(junk)));
  EXPECT_EQ(frame->closeButtonRect(), QRect(308, 0, 40, 30));
  EXPECT_EQ(frame->bytes(11).data(), junk);
  // Wrong types and numbers change nothing.
  EXPECT_FALSE(frame->SetProperty(11, QString("x")));
  // Property numbers 43 and -1 are rejected, and kMinButton takes 0 but not 2.
  EXPECT_FALSE(frame->SetProperty(43, std::int32_t{0}));
  EXPECT_FALSE(frame->SetProperty(-1, std::int32_t{0}));
  EXPECT_FALSE(frame->SetProperty(skinkit::WindowEx::kMinButton, std::int32_t{2}));
}

TEST_F(SkinKitTest, FrameDrawsTitleBarBorderAndClientArea) {
  AddFrame(true);
  window_->show();
  const QImage image = window_->grab().toImage();
  ASSERT_EQ(image.size(), QSize(348, 162));
  for (const apptest::skinkit_test::FramePoint& p : apptest::skinkit_test::kFramePoints) {
    SCOPED_TRACE(p.what);
    const QColor c = image.pixelColor(QPoint(p.x, p.y));
    if (p.blue) {
      // The skin's blue must have more than 60 more blue than red.
      EXPECT_GT(c.blue(), c.red() + 60);
    } else {
      EXPECT_EQ(c, QColor(0xF0, 0xF0, 0xF0));
    }
  }
}

TEST_F(SkinKitTest, CloseButtonClosesTheWindow) {
  skinkit::WindowEx* frame = AddFrame(true);
  window_->show();
  ASSERT_TRUE(window_->isVisible());
  // QRect::center of (308,0,40,32) is about (327,15), well inside the button.
  Click(frame->closeButtonRect().center());
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(SkinKitTest, MinimiseButtonMinimisesTheWindow) {
  skinkit::WindowEx* frame = AddFrame(true);
  window_->show();
  Click(frame->minimiseButtonRect().center());
  // A minimised window still counts as visible to Qt.
  EXPECT_TRUE(window_->isMinimized());
  EXPECT_TRUE(window_->isVisible());
}

TEST_F(SkinKitTest, DraggingTheTitleBarMovesTheWindow) {
  AddFrame(true);
  window_->move(100, 100);
  window_->show();
  QWidget* bar = window_->childAt(QPoint(120, 10));
  ASSERT_NE(bar, nullptr);
  // The bar is found at window point (120,10), and the press uses the same point in the bar's
  // coordinates. The drag of (50,30) moves the window from (100,100) to (150,130).
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(120, 10));
  QTest::mouseMove(bar, QPoint(170, 40));
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(170, 40));
  EXPECT_EQ(window_->pos(), QPoint(150, 130));
}

TEST_F(SkinKitTest, TitleBarDoesNotMoveAWindowThatIsNotMovable) {
  AddFrame(true);
  // A false "movable" dynamic property on the host makes the title bar ignore the drag.
  window_->setProperty("movable", false);
  window_->move(100, 100);
  window_->show();
  QWidget* bar = window_->childAt(QPoint(120, 10));
  ASSERT_NE(bar, nullptr);
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(120, 10));
  QTest::mouseMove(bar, QPoint(170, 40));
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(170, 40));
  EXPECT_EQ(window_->pos(), QPoint(100, 100));
}

TEST_F(SkinKitTest, ClientAreaStaysReachableUnderTheFrame) {
  AddFrame(true);
  // The label is created after the frame, so it lies above the frame's widgets at (50,60).
  auto* label = skinkit::CreateControl("LabelEx", window_.get());
  label->setGeometry(16, 48, 280, 48);
  window_->show();
  EXPECT_EQ(window_->childAt(QPoint(50, 60)), label);
}

}  // namespace
