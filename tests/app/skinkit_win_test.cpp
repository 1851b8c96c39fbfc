// File: tests/app/skinkit_win_test.cpp
//
// The skin kit's Win32 controls on a plain window of the test's own: control creation, the
// frame control's native-frame switch, its layout from the skins, its drawing, its buttons and
// its title bar as the caption for dragging.

#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/skinkit/skinkit_win.h"
#include "resources/embedded.h"
#include "tests/app/skinkit_test_fixture.h"

namespace {

// The class is registered in SetUp and unregistered in TearDown, so each test registers it afresh.
constexpr wchar_t kHostClass[] = L"SkinKitTestHost";

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class SkinKitWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // COM comes up before skinkit::Initialise, and TearDown undoes the two in reverse order.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    skinkit::Initialise();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // With DefWindowProcW, WM_CLOSE destroys the host, which the close test relies on.
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kHostClass;
    RegisterClassExW(&wc);
    // WS_CAPTION starts on so the frame test can see it taken away. The outer size of 348 x 162
    // matches kFramePoints.
    window_ = CreateWindowExW(0, kHostClass, L"host", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                              100, 100, 348, 162, nullptr, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    // Controls go first, so each one destroys its own window while the host still exists.
    controls_.clear();
    // The close test has already destroyed the host, hence the IsWindow check.
    if (IsWindow(window_)) DestroyWindow(window_);
    // Unregistering lets the next test's SetUp register the class again.
    UnregisterClassW(kHostClass, GetModuleHandleW(nullptr));
    skinkit::Release();
    CoUninitialize();
  }

  skinkit::WindowEx* AddFrame(bool skinned) {
    controls_.push_back(skinkit::CreateControl("WindowEx", window_));
    auto* frame = static_cast<skinkit::WindowEx*>(controls_.back().get());
    if (skinned) {
      EXPECT_TRUE(frame->SetProperty(11, std::span<const std::uint8_t>(kSkinPackage)));
      EXPECT_TRUE(frame->SetProperty(12, std::span<const std::uint8_t>(buttons_)));
      EXPECT_TRUE(frame->SetProperty(32, std::span<const std::uint8_t>(kWindowIcon)));
    }
    return frame;
  }

  void Click(POINT at) {
    // Client coordinates packed into the lParam.
    const LPARAM where = MAKELPARAM(at.x, at.y);
    // The move comes first so the frame knows which button is under the mouse before the press.
    // SendMessageW delivers all three synchronously.
    SendMessageW(window_, WM_MOUSEMOVE, 0, where);
    SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, where);
    SendMessageW(window_, WM_LBUTTONUP, 0, where);
  }

  // Drains posted messages, such as a close or minimise the frame posts instead of sending.
  void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  LRESULT HitTest(POINT client) {
    // WM_NCHITTEST takes screen coordinates, so the client point is converted first.
    ClientToScreen(window_, &client);
    return SendMessageW(window_, WM_NCHITTEST, 0, MAKELPARAM(client.x, client.y));
  }

  // The frames keep these bytes by address, so they live as long as the fixture.
  std::vector<std::uint8_t> buttons_ = apptest::skinkit_test::CloseButtonSkin();
  HWND window_ = nullptr;
  // Owns every control made through AddFrame or a test. Destroying an entry destroys that
  // control's window.
  std::vector<std::unique_ptr<skinkit::Control>> controls_;
};

TEST_F(SkinKitWinTest, CreateControlKnowsTheKitsKinds) {
  for (const char* kind : {"LabelEx", "ButtonEx", "WindowEx"}) {
    SCOPED_TRACE(kind);
    // The returned unique_ptr is a temporary, so each control and its window go at the end of the
    // statement.
    EXPECT_NE(skinkit::CreateControl(kind, window_), nullptr);
  }
  EXPECT_EQ(skinkit::CreateControl("FancyEx", window_), nullptr);
  EXPECT_EQ(skinkit::CreateControl("labelex", window_), nullptr);
}

TEST_F(SkinKitWinTest, FrameTurnsTheNativeFrameOffAndKeepsTheOuterSize) {
  ASSERT_NE(GetWindowLongPtrW(window_, GWL_STYLE) & WS_CAPTION, 0);
  skinkit::WindowEx* frame = AddFrame(true);
  const LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
  // The frame swaps the caption for WS_POPUP and keeps the minimise box and system menu.
  EXPECT_EQ(style & WS_CAPTION, 0);
  EXPECT_NE(style & WS_POPUP, 0);
  EXPECT_NE(style & WS_MINIMIZEBOX, 0);
  EXPECT_NE(style & WS_SYSMENU, 0);
  RECT outer, client;
  GetWindowRect(window_, &outer);
  GetClientRect(window_, &client);
  // The outer size is unchanged, and the client area now covers the whole window because no native
  // frame is left.
  EXPECT_EQ(outer.right - outer.left, 348);
  EXPECT_EQ(outer.bottom - outer.top, 162);
  EXPECT_EQ(client.right, 348);
  EXPECT_EQ(client.bottom, 162);
  // The frame control has no window of its own; it draws on the host.
  EXPECT_EQ(frame->handle(), nullptr);
  EXPECT_TRUE(frame->SetProperty(5, std::int32_t{1}));  // the placeholder stays without a window
  // The host has a big icon from property 32.
  EXPECT_NE(SendMessageW(window_, WM_GETICON, ICON_BIG, 0), 0);
}

TEST_F(SkinKitWinTest, FrameLaysOutItsButtonsFromTheSkins) {
  skinkit::WindowEx* frame = AddFrame(true);
  // The skins' button pictures: 40 x 32 per state; the close button rightmost.
  EXPECT_TRUE(SameRect(frame->closeButtonRect(), RECT{308, 0, 348, 32}));
  EXPECT_TRUE(SameRect(frame->minimiseButtonRect(), RECT{268, 0, 308, 32}));
  EXPECT_EQ(frame->titleHeight(), 32);
  EXPECT_TRUE(frame->SetProperty(skinkit::WindowEx::kMinButton, std::int32_t{0}));
  const RECT noMinimise = frame->minimiseButtonRect();
  EXPECT_TRUE(IsRectEmpty(&noMinimise));
  EXPECT_TRUE(frame->SetProperty(skinkit::WindowEx::kButtonRight, std::int32_t{6}));
  // kButtonRight 6 gives 348 - 6 = 342 for the right edge and 302 for the left.
  EXPECT_TRUE(SameRect(frame->closeButtonRect(), RECT{302, 0, 342, 32}));
}

TEST_F(SkinKitWinTest, FrameFallsBackToThePlainStyleWithoutASkin) {
  skinkit::WindowEx* frame = AddFrame(false);
  // The plain style without a skin is 30 pixels high.
  EXPECT_TRUE(SameRect(frame->closeButtonRect(), RECT{308, 0, 348, 30}));
  const std::uint8_t junk[] = {'S', 'K', 'P', 'K', 0};
  // An unreadable package is accepted as a write. The layout stays plain, and the property holds
  // the junk bytes by address.
  EXPECT_TRUE(frame->SetProperty(11, std::span<const std::uint8_t>(junk)));
  EXPECT_TRUE(SameRect(frame->closeButtonRect(), RECT{308, 0, 348, 30}));
  EXPECT_EQ(frame->bytes(11).data(), junk);
  // A string is the wrong type for property 11, so the write fails and nothing changes.
  EXPECT_FALSE(frame->SetProperty(11, std::wstring(L"x")));
  EXPECT_FALSE(frame->SetProperty(43, std::int32_t{0}));
  EXPECT_FALSE(frame->SetProperty(-1, std::int32_t{0}));
  EXPECT_FALSE(frame->SetProperty(skinkit::WindowEx::kMinButton, std::int32_t{2}));
}

TEST_F(SkinKitWinTest, FrameDrawsTitleBarBorderAndClientArea) {
  skinkit::WindowEx* frame = AddFrame(true);
  HDC screen = GetDC(nullptr);
  // A memory DC with a 348 x 162 bitmap lets Paint draw off screen, where GetPixel can read it.
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 348, 162);
  // The screen DC was needed only to make compatible objects.
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  frame->Paint(dc);
  // Client points must stay the host's button-face colour.
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  for (const apptest::skinkit_test::FramePoint& p : apptest::skinkit_test::kFramePoints) {
    SCOPED_TRACE(p.what);
    const COLORREF c = GetPixel(dc, p.x, p.y);
    if (p.blue) {
      EXPECT_GT(GetBValue(c), GetRValue(c) + 60);
    } else {
      EXPECT_EQ(c, face);
    }
  }
  // The close button's picture: white cross on the title bar's blue, lit red under the mouse.
  const COLORREF closeNormal = GetPixel(dc, 338, 4);
  // A move to (328,16), over the close button, makes the next Paint draw it hovered.
  SendMessageW(window_, WM_MOUSEMOVE, 0, MAKELPARAM(328, 16));
  frame->Paint(dc);
  const COLORREF closeHover = GetPixel(dc, 338, 4);
  EXPECT_GT(GetBValue(closeNormal), GetRValue(closeNormal));
  EXPECT_GT(GetRValue(closeHover), GetBValue(closeHover) + 80);
  // The old bitmap goes back first, because a bitmap still selected into a DC should not be
  // deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(SkinKitWinTest, CloseButtonClosesTheWindow) {
  skinkit::WindowEx* frame = AddFrame(true);
  ShowWindow(window_, SW_SHOW);
  const RECT close = frame->closeButtonRect();
  // The centre works out to (328,16).
  Click(POINT{(close.left + close.right) / 2, (close.top + close.bottom) / 2});
  Pump();  // the close is posted; the host's default WM_CLOSE destroys the window
  EXPECT_FALSE(IsWindow(window_));
}

TEST_F(SkinKitWinTest, PressingAButtonAndLeavingItDoesNothing) {
  skinkit::WindowEx* frame = AddFrame(true);
  ShowWindow(window_, SW_SHOW);
  const RECT close = frame->closeButtonRect();
  // The press lands on the close button at height 10.
  const LPARAM on = MAKELPARAM((close.left + close.right) / 2, 10);
  SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, on);
  // The release at (100,100) is off the button, so no click happens; a click needs press and
  // release on the same button.
  SendMessageW(window_, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
  Pump();
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_TRUE(IsWindowVisible(window_));
}

TEST_F(SkinKitWinTest, MinimiseButtonMinimisesTheWindow) {
  skinkit::WindowEx* frame = AddFrame(true);
  ShowWindow(window_, SW_SHOW);
  const RECT minimise = frame->minimiseButtonRect();
  // The centre works out to (288,16).
  Click(POINT{(minimise.left + minimise.right) / 2, (minimise.top + minimise.bottom) / 2});
  Pump();
  // The minimise takes effect only after the pump, and the window still exists.
  EXPECT_TRUE(IsIconic(window_));
  EXPECT_TRUE(IsWindow(window_));
}

TEST_F(SkinKitWinTest, TitleBarIsTheCaptionForDraggingUnlessTheWindowIsImmovable) {
  skinkit::WindowEx* frame = AddFrame(true);
  ShowWindow(window_, SW_SHOW);
  const struct {
    const char* what;
    POINT at;
    LRESULT hit;
  } cases[] = {
      {"title bar", {120, 10}, HTCAPTION},
      {"title bar's left end", {2, 2}, HTCAPTION},
      {"close button", {328, 16}, HTCLIENT},
      {"minimise button", {288, 16}, HTCLIENT},
      {"client area", {200, 100}, HTCLIENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HitTest(c.at), c.hit);
  }
  // kDragByClient 1 makes the client area a caption too.
  EXPECT_TRUE(frame->SetProperty(skinkit::WindowEx::kDragByClient, std::int32_t{1}));
  EXPECT_EQ(HitTest(POINT{200, 100}), HTCAPTION);
  // The host's immovable window property overrides the title bar's caption.
  SetPropW(window_, skinkit::kImmovableProperty, reinterpret_cast<HANDLE>(1));
  EXPECT_EQ(HitTest(POINT{120, 10}), HTCLIENT);
  // The property is removed so the next check tests kDraggable alone.
  RemovePropW(window_, skinkit::kImmovableProperty);
  EXPECT_TRUE(frame->SetProperty(skinkit::WindowEx::kDraggable, std::int32_t{0}));
  EXPECT_EQ(HitTest(POINT{120, 10}), HTCLIENT);
}

TEST_F(SkinKitWinTest, LabelAndButtonTakeTheirPlaceAndText) {
  controls_.push_back(skinkit::CreateControl("LabelEx", window_));
  skinkit::Control* label = controls_.back().get();
  // Place and size are separate properties: 16,48 with 280 x 48 gives the rect 16,48,296,96.
  EXPECT_TRUE(label->SetProperty(skinkit::kLeft, std::int32_t{16}));
  EXPECT_TRUE(label->SetProperty(skinkit::kTop, std::int32_t{48}));
  EXPECT_TRUE(label->SetProperty(skinkit::kWidth, std::int32_t{280}));
  EXPECT_TRUE(label->SetProperty(skinkit::kHeight, std::int32_t{48}));
  EXPECT_TRUE(label->SetProperty(skinkit::LabelExProperty::kText, std::wstring(L"\u4F60\u597D")));
  EXPECT_TRUE(label->SetProperty(skinkit::LabelExProperty::kFont,
                                 std::wstring(L"&#UnicodeEX;&#23435;&#20307;,12")));
  // The text property takes only a string, so an integer is refused.
  EXPECT_FALSE(label->SetProperty(skinkit::LabelExProperty::kText, std::int32_t{1}));
  EXPECT_TRUE(label->SetProperty(skinkit::kVisible, std::int32_t{0}));
  EXPECT_FALSE(IsWindowVisible(label->handle()));
  EXPECT_TRUE(label->SetProperty(skinkit::kDisabled, std::int32_t{1}));
  EXPECT_FALSE(IsWindowEnabled(label->handle()));
  RECT place;
  GetWindowRect(label->handle(), &place);
  // Screen to host client coordinates, both corners at once.
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&place), 2);
  EXPECT_TRUE(SameRect(place, RECT{16, 48, 296, 96}));
  EXPECT_EQ(static_cast<skinkit::LabelEx*>(label)->text(), L"\u4F60\u597D");

  controls_.push_back(skinkit::CreateControl("ButtonEx", window_));
  skinkit::Control* button = controls_.back().get();
  EXPECT_TRUE(button->SetProperty(skinkit::ButtonExProperty::kCaption, std::wstring(L"Go")));
  EXPECT_TRUE(button->SetProperty(skinkit::ButtonExProperty::kButtonColor,
                                  skinkit::Color(0x2F6FD1)));
  // The radius property does not take a string.
  EXPECT_FALSE(button->SetProperty(skinkit::ButtonExProperty::kRadius, std::wstring(L"4")));
  EXPECT_EQ(static_cast<skinkit::ButtonEx*>(button)->caption(), L"Go");
  // A control's window goes with the control.
  HWND handle = button->handle();
  // Dropping the unique_ptr destroys the button, and its window with it.
  controls_.pop_back();
  EXPECT_FALSE(IsWindow(handle));
}

}  // namespace
