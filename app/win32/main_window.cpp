#include "app/win32/main_window.h"

#include "app/win32/control_ids.h"
#include "platform/win32/wide.h"

namespace {

constexpr COLORREF kMaroon = RGB(128, 0, 0);
constexpr int kGroupLeft = 4, kGroupTop = 25;

// Each edition's box, relative to the group box, at 96 DPI.
struct EditionBox {
  int left, top, width, height;
};

// In catalogue order.
constexpr std::array<EditionBox, kEditionCount> kEditionBoxes = {{
    {13, 22, 35, 17},   // X4
    {69, 22, 35, 17},   // X5
    {13, 54, 36, 17},   // X6
    {69, 54, 59, 17},   // X6 64
    {13, 88, 36, 17},   // X7
    {67, 88, 55, 17},   // X7 64
    {134, 22, 44, 17},  // X8
    {199, 22, 59, 17},  // X8 64
    {134, 54, 44, 17},  // 2017
    {198, 54, 72, 17},  // 2017 64
    {134, 88, 66, 17},  // 2018
    {198, 88, 72, 17},  // 2018 64
}};

// Tab order within the group box, by catalogue position: down the two left
// columns, then the right ones with "2017 64" before "2017".
constexpr std::array<int, kEditionCount> kEditionTabOrder = {0, 1, 2, 3, 4, 5, 6, 7, 9, 8, 10, 11};

}  // namespace

MainWindow::MainWindow(HINSTANCE instance) : Form(Scale::System()) {
  windowFont_ = MakeFont({L"Tahoma", 11, false, DEFAULT_CHARSET}, scale());
  headlineFont_ = MakeFont({L"微软雅黑", 13, true, ANSI_CHARSET}, scale());
  // Red is asked for, but a standard push button draws its text in the button-text colour.
  uninstallFont_ = MakeFont({L"微软雅黑", 12, false, ANSI_CHARSET}, scale());
  creditFont_ = MakeFont({L"微软雅黑", 12, false, ANSI_CHARSET}, scale());
  if (Create(instance, {KAVRO_FORM_CLASS, L"Kavro插件V1.20", L"MAINICON", 283, 223})) MakeControls();
}

Box MainWindow::Place(int left, int top, int width, int height) const {
  const Scale& s = scale();
  return {s(left), s(top), s(width), s(height)};
}

void MainWindow::MakeControls() {
  HWND window = handle();
  const Scale& s = scale();
  // Made in tab order: the dialog manager walks the controls in the order they were made.
  headline_ = MakeLabel(window, kIdHeadline, L"支持CDR X4—2018 32 _ 64位版本", s(34), s(4), headlineFont_.get(), true);
  MakeGroupBox(window, kIdGroupBox, Place(kGroupLeft, kGroupTop, 273, 131), windowFont_.get());
  for (int edition : kEditionTabOrder) {
    const EditionBox& b = kEditionBoxes[edition];
    // Scaled relative to the group box, then moved by the group box's own scaled offset.
    Box box = Place(b.left, b.top, b.width, b.height);
    box.left += s(kGroupLeft);
    box.top += s(kGroupTop);
    editions_[edition] = MakeCheckBox(window, kIdFirstEdition + edition, Wide(EditionCatalogue[edition].caption),
                                      box, windowFont_.get());
  }
  MakePushButton(window, kIdInstall, L"安装", Place(203, 164, 74, 25), windowFont_.get(), true);
  uninstall_ = MakePushButton(window, kIdUninstall, L"卸载", Place(17, 164, 74, 25), uninstallFont_.get(), false);
  MakeLabel(window, kIdCredit, L"安装程序：Kavro 插件开发组", s(63), s(198), creditFont_.get(), false);
}

void MainWindow::Show(int showCommand) {
  ShowWindow(handle(), showCommand);
  UpdateWindow(handle());
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // Enter and Escape arrive as IDOK and IDCANCEL, which no control has: they run nothing.
      if (HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == kIdInstall && events_.install) events_.install();
        if (LOWORD(wParam) == kIdUninstall && events_.uninstall) events_.uninstall();
      }
      return 0;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      bool headline = reinterpret_cast<HWND>(lParam) == headline_;
      SetTextColor(dc, headline ? kMaroon : GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_ACTIVATE:
      // A dialog's own handling: focus leaves with the window and comes back with it.
      if (LOWORD(wParam) == WA_INACTIVE) {
        RememberFocus();
      } else {
        RestoreFocus();
      }
      return 0;
    case WM_SETFOCUS:
      RestoreFocus();
      return 0;
    case WM_CLOSE:
      if (events_.close) events_.close();
      DestroyWindow(handle());
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return Form::OnMessage(message, wParam, lParam);
  }
}

bool MainWindow::EditionChecked(int edition) {
  return SendMessageW(editions_[edition], BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void MainWindow::SetEditionChecked(int edition, bool checked) {
  SendMessageW(editions_[edition], BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void MainWindow::SetEditionEnabled(int edition, bool enabled) { EnableWindow(editions_[edition], enabled); }

void MainWindow::SetUninstallEnabled(bool enabled) { EnableWindow(uninstall_, enabled); }

Text MainWindow::Caption() {
  Text caption(static_cast<size_t>(GetWindowTextLengthW(handle())) + 1, u'\0');
  int length = GetWindowTextW(handle(), reinterpret_cast<wchar_t*>(caption.data()), static_cast<int>(caption.size()));
  caption.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return caption;
}

int MainWindow::MessageBox(const Text& text, const Text& title, uint32_t style) {
  NoteFocusBeforeBox();
  int answer = ::MessageBoxW(handle(), Wide(text), Wide(title), style);
  RestoreFocus();
  return answer;
}

void MainWindow::ShowErrorBox(const Text& text, const Text& title) {
  // Before the window is shown the box stands alone, with its own task-bar button.
  HWND owner = IsWindowVisible(handle()) ? handle() : nullptr;
  NoteFocusBeforeBox();
  ::MessageBoxW(owner, Wide(text), Wide(title), MB_OK | MB_ICONERROR | (owner ? 0 : MB_TASKMODAL));
  if (owner) RestoreFocus();
}

void MainWindow::RememberFocus() {
  HWND focus = GetFocus();
  if (focus && IsChild(handle(), focus)) focus_ = focus;
}

void MainWindow::NoteFocusBeforeBox() {
  // None of the controls has it when the action disabled the one that had it.
  HWND focus = GetFocus();
  focus_ = focus && IsChild(handle(), focus) ? focus : nullptr;
}

void MainWindow::RestoreFocus() {
  bool usable = focus_ && IsWindowEnabled(focus_) && IsWindowVisible(focus_);
  HWND target = usable ? focus_ : FirstTabStop();
  if (target) SetFocus(target);
}

HWND MainWindow::FirstTabStop() const {
  for (HWND child = GetWindow(handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if ((GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) && IsWindowEnabled(child) && IsWindowVisible(child)) {
      return child;
    }
  }
  return nullptr;
}
