/*
 * Registers the window class and creates a top-level window whose procedure forwards messages to
 * the Form object that created it. The object's pointer rides in the create parameters, is stored
 * in the window's user data at WM_NCCREATE and cleared at WM_NCDESTROY, so messages before that
 * link or after it get DefWindowProcW. The destructor clears the link before destroying the
 * window, so destruction never calls back into a half-destroyed subclass.
 */
#include "app/win32/form.h"

namespace {

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = WS_EX_WINDOWEDGE;

}  // namespace

Form::~Form() {
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

bool Form::Create(HINSTANCE instance, const FormSpec& formSpec) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &Form::Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system-colour brush is given as the colour index plus one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = formSpec.className;
  windowClass.hIcon = static_cast<HICON>(LoadImageW(instance, formSpec.iconName, IMAGE_ICON,
                                                    GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                                                    LR_SHARED));
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, formSpec.iconName, IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON),
                                                      GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  // A second Form with the same class name reuses the class already registered; any other
  // registration failure ends creation.
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  // The client size is scaled first and then grown by the frame: at 144 DPI, 283 by 223 becomes
  // 425 by 335 before the caption and borders are added.
  RECT frame{0, 0, scale_(formSpec.clientWidth), scale_(formSpec.clientHeight)};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  // Centred on the primary screen from the outer frame size, not the client size.
  int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  // No owner: the window stands on the task bar itself.
  return CreateWindowExW(kExStyle, formSpec.className, formSpec.caption, kStyle, left, top, width, height, nullptr,
                         nullptr, instance, this) != nullptr;
}

LRESULT Form::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK Form::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages that arrive before WM_NCCREATE, or after the link is cleared, find no object.
  if (!form) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    form->window_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return form->OnMessage(message, wParam, lParam);
}
