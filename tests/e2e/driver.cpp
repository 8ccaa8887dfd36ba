// Drives the installer's real window as a person would: finds it, reads its
// controls, clicks, answers message boxes, and checks what ended up on disk.
// One scenario per run:  kavro_driver <scenario> <installer path> [dpi or package]
// Prints what failed and exits non-zero; every wait is bounded.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/win32/control_ids.h"
#include "platform/win32/scoped_handle.h"

namespace {

using std::wstring;

constexpr DWORD kWaitMs = 20000;
int failures = 0;

void Fail(const wstring& what) {
  ++failures;
  std::fwprintf(stderr, L"FAIL: %ls\n", what.c_str());
}

void Expect(bool ok, const wstring& what) {
  if (!ok) Fail(what);
}

wstring Str(int n) { return std::to_wstring(n); }

// The editions in catalogue order: key, check box caption, destination under
// the sample hosts' install roots (the script registers C:\Corel\<key>\Config).
struct EditionInfo {
  const wchar_t* key;
  const wchar_t* caption;
  bool win64;
};
constexpr EditionInfo kEditions[12] = {
    {L"X4", L"X4", false},       {L"X5", L"X5", false},           {L"X6_32", L"X6", false},
    {L"X6_64", L"X6 64", true},  {L"X7_32", L"X7", false},        {L"X7_64", L"X7 64", true},
    {L"X8_32", L"X8", false},    {L"X8_64", L"X8 64", true},      {L"2017_32", L"2017", false},
    {L"2017_64", L"2017 64", true}, {L"2018_32", L"2018", false}, {L"2018_64", L"2018 64", true},
};
// Which editions the script registers (in either view).
constexpr bool kRegistered[12] = {true, true, false, false, true, false, true, true, false, false, false, true};

wstring PluginPath(int edition) {
  return wstring(L"C:\\Corel\\") + kEditions[edition].key +
         (kEditions[edition].win64 ? L"\\Draw\\Plugins64\\Pelmo.cpg" : L"\\Draw\\Plugins\\Pelmo.cpg");
}

wstring SettingsDir() {
  wchar_t path[MAX_PATH];
  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path);
  return wstring(path) + L"\\Kavro\\settings\\";
}

wstring WorkDir() {
  wchar_t path[MAX_PATH];
  GetTempPathW(MAX_PATH, path);
  return wstring(path) + L"cpginstall\\";
}

bool Exists(const wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFile(const wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The destination that the install record lists for an edition, or empty.
wstring Recorded(const wchar_t* key) {
  wchar_t value[1024] = {};
  GetPrivateProfileStringW(L"已安装", key, L"", value, 1024, (SettingsDir() + L"Pelmo.ini").c_str());
  return value;
}

// Polls until the condition holds or the time is up.
template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs = kWaitMs) {
  for (DWORD waited = 0;; waited += 50) {
    if (condition()) return true;
    if (waited >= timeoutMs) return false;
    Sleep(50);
  }
}

wstring TextOf(HWND window) {
  wchar_t buffer[4096] = {};
  GetWindowTextW(window, buffer, 4096);
  return buffer;
}

// A key pressed and released where the keyboard input goes: the focused control.
void PressKey(HWND focus, WPARAM key) {
  PostMessageW(focus, WM_KEYDOWN, key, 1);
  PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
}

class Installer {
 public:
  explicit Installer(const wstring& exe) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    wstring commandLine = L"\"" + exe + L"\"";
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
      Fail(L"cannot start " + exe);
    }
    process_.reset(started.hProcess);
    const ScopedHandle thread(started.hThread);  // never waited on: closed at once
    id_ = started.dwProcessId;
  }
  ~Installer() {
    if (process_.valid() && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) TerminateProcess(process_.get(), 1);
  }

  // The main window once it is shown.
  HWND Window() {
    if (!form_) {
      WaitFor([&] {
        form_ = FindWindowW(KAVRO_FORM_CLASS, nullptr);
        return form_ && IsWindowVisible(form_);
      });
      if (!form_ || !IsWindowVisible(form_)) Fail(L"the main window did not show");
    }
    return form_;
  }
  HWND Control(int id) { return GetDlgItem(Window(), id); }
  HWND Edition(int edition) { return Control(kIdFirstEdition + edition); }

  // A message box of this process, once one is up.
  HWND Box() {
    HWND found = nullptr;
    WaitFor([&] {
      for (HWND w = FindWindowW(L"#32770", nullptr); w; w = FindWindowExW(nullptr, w, L"#32770", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == id_ && IsWindowVisible(w)) return (found = w) != nullptr;
      }
      return false;
    });
    return found;
  }
  // Expects a box with that title and text, and answers it.
  void AnswerBox(const wstring& title, const wstring& text, int answer) {
    HWND box = Box();
    if (!box) return Fail(L"no message box \"" + text + L"\"");
    Expect(TextOf(box) == title, L"box title \"" + TextOf(box) + L"\", expected \"" + title + L"\"");
    wstring shown = TextOf(GetDlgItem(box, 0xFFFF));
    Expect(shown == text, L"box text \"" + shown + L"\", expected \"" + text + L"\"");
    SendMessageW(box, WM_COMMAND, answer, 0);
    WaitFor([&] { return !IsWindow(box); });
  }
  // Expects a box with that title whose text holds each of the parts, answers it
  // and gives its text.
  wstring AnswerBoxHolding(const wstring& title, const std::vector<wstring>& parts, int answer) {
    HWND box = Box();
    if (!box) {
      Fail(L"no message box titled \"" + title + L"\"");
      return wstring();
    }
    Expect(TextOf(box) == title, L"box title \"" + TextOf(box) + L"\", expected \"" + title + L"\"");
    wstring shown = TextOf(GetDlgItem(box, 0xFFFF));
    for (const wstring& part : parts) {
      Expect(shown.find(part) != wstring::npos, L"box text \"" + shown + L"\" does not name \"" + part + L"\"");
    }
    SendMessageW(box, WM_COMMAND, answer, 0);
    WaitFor([&] { return !IsWindow(box); });
    return shown;
  }
  // The control that has the keyboard focus in the installer's window.
  HWND Focus() {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(Window(), nullptr), &info)) return nullptr;
    return info.hwndFocus;
  }
  bool NoBoxFor(DWORD ms) {
    return !WaitFor([&] {
      HWND w = FindWindowW(L"#32770", nullptr);
      DWORD pid = 0;
      if (w) GetWindowThreadProcessId(w, &pid);
      return w && pid == id_;
    }, ms);
  }
  void Click(int id) { PostMessageW(Control(id), BM_CLICK, 0, 0); }
  // A real mouse click at the control's centre: unlike BM_CLICK it respects a disabled control.
  void MouseClick(int id) {
    RECT r;
    GetWindowRect(Control(id), &r);
    SetForegroundWindow(Window());
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
  }
  void Close() {
    PostMessageW(Window(), WM_CLOSE, 0, 0);
    Expect(WaitForSingleObject(process_.get(), kWaitMs) == WAIT_OBJECT_0, L"the installer did not end on close");
  }
  DWORD Id() const { return id_; }

 private:
  ScopedHandle process_;
  DWORD id_ = 0;
  HWND form_ = nullptr;
};

bool Checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void RemoveRecordAndPlugins() {
  for (int e = 0; e < 12; ++e) DeleteFileW(PluginPath(e).c_str());
  DeleteFileW((SettingsDir() + L"Pelmo.ini").c_str());
}

void ExpectInstalled(const bool (&expected)[12]) {
  for (int e = 0; e < 12; ++e) {
    Expect(IsFile(PluginPath(e)) == expected[e],
           wstring(kEditions[e].key) + (expected[e] ? L" not installed" : L" installed though not expected"));
  }
}

void ExpectClosedCleanly(Installer& installer) {
  installer.Close();
  Expect(!Exists(WorkDir()), L"the work folder is still there after closing");
}

// Ticked and enabled exactly for the registered editions; uninstall offered
// only when the record lists something.
void Hosts(const wstring& exe) {
  RemoveRecordAndPlugins();
  Installer installer(exe);
  for (int e = 0; e < 12; ++e) {
    HWND box = installer.Edition(e);
    Expect(TextOf(box) == kEditions[e].caption, L"caption of box " + Str(e) + L": " + TextOf(box));
    Expect(Checked(box) == kRegistered[e], wstring(kEditions[e].key) + L" ticked wrongly");
    Expect(IsWindowEnabled(box) == (kRegistered[e] ? TRUE : FALSE), wstring(kEditions[e].key) + L" enabled wrongly");
  }
  Expect(IsWindowEnabled(installer.Control(kIdInstall)), L"install button disabled");
  Expect(!IsWindowEnabled(installer.Control(kIdUninstall)), L"uninstall button enabled on a first start");
  // A disabled box stays unticked whatever is clicked.
  installer.MouseClick(kIdFirstEdition + 2);
  Sleep(300);
  Expect(!Checked(installer.Edition(2)), L"a disabled box was ticked");
  ExpectClosedCleanly(installer);
}

void InstallAll(const wstring& exe) {
  RemoveRecordAndPlugins();
  Installer installer(exe);
  installer.Click(kIdInstall);
  installer.AnswerBox(L"提示", L"Kavro插件安装完成", IDOK);
  ExpectInstalled(kRegistered);
  Expect(IsWindowEnabled(installer.Control(kIdUninstall)), L"uninstall button not enabled by the install");
  Expect(Exists(SettingsDir() + L"CT.exe"), L"CT.exe not in the settings folder");
  Expect(Exists(SettingsDir() + L"Pelmo.ini"), L"no install record");
  // The user has a Chinese name: the work and settings folders have Chinese paths.
  Expect(SettingsDir().find(L"张三") != wstring::npos, L"settings folder " + SettingsDir());
  Expect(WorkDir().find(L"张三") != wstring::npos, L"work folder " + WorkDir());
  ExpectClosedCleanly(installer);
  // The next start offers uninstall.
  Installer again(exe);
  Expect(IsWindowEnabled(again.Control(kIdUninstall)), L"uninstall button disabled after an install");
  ExpectClosedCleanly(again);
}

void UntickOne(const wstring& exe) {
  RemoveRecordAndPlugins();
  Installer installer(exe);
  installer.Click(kIdFirstEdition + 7);  // X8 64
  WaitFor([&] { return !Checked(installer.Edition(7)); }, 2000);
  installer.Click(kIdInstall);
  installer.AnswerBox(L"提示", L"Kavro插件安装完成", IDOK);
  bool expected[12];
  for (int e = 0; e < 12; ++e) expected[e] = kRegistered[e] && e != 7;
  ExpectInstalled(expected);
  ExpectClosedCleanly(installer);
}

void Uninstall(const wstring& exe) {
  InstallAll(exe);
  Installer installer(exe);
  installer.Click(kIdUninstall);
  installer.AnswerBox(L"提示", L"Kavro插件已卸载", IDOK);
  ExpectInstalled({});
  Expect(!IsWindowEnabled(installer.Control(kIdUninstall)), L"uninstall button still enabled");
  Expect(Exists(SettingsDir() + L"CT.exe"), L"CT.exe went with the uninstall");
  ExpectClosedCleanly(installer);
}

// A program named CorelDRW.exe that waits, bounded, to be ended.
struct FakeHost {
  ScopedHandle process;
  explicit FakeHost(const wstring& self) {
    wstring host = WorkDir().substr(0, WorkDir().size() - 11) + L"CorelDRW.exe";
    CopyFileW(self.c_str(), host.c_str(), FALSE);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    wstring commandLine = L"\"" + host + L"\" idle";
    PROCESS_INFORMATION started{};
    Expect(CreateProcessW(host.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &started) != 0,
           L"cannot start CorelDRW.exe");
    process.reset(started.hProcess);
    const ScopedHandle thread(started.hThread);  // never waited on: closed at once
  }
  bool Running() { return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT; }
  ~FakeHost() { TerminateProcess(process.get(), 0); }
};

void Guard(const wstring& exe, const wstring& self, bool consent) {
  RemoveRecordAndPlugins();
  FakeHost host(self);
  Installer installer(exe);
  installer.Click(kIdInstall);
  installer.AnswerBox(L"提示", L"CorelDraw运行中，将关闭CDR进程！", consent ? IDOK : IDCANCEL);
  if (consent) {
    installer.AnswerBox(L"提示", L"Kavro插件安装完成", IDOK);
    Expect(WaitFor([&] { return !host.Running(); }, 5000), L"CorelDRW.exe still runs after OK");
    ExpectInstalled(kRegistered);
  } else {
    Expect(installer.NoBoxFor(1500), L"a box after Cancel");
    Expect(host.Running(), L"CorelDRW.exe ended after Cancel");
    ExpectInstalled({});
  }
  ExpectClosedCleanly(installer);
}

wstring AppTitle(const wstring& exe) {
  wstring name = exe.substr(exe.find_last_of(L"\\:") + 1);
  name = name.substr(0, name.find(L'.'));
  CharLowerBuffW(name.data() + 1, static_cast<DWORD>(name.size() - 1));
  return name;
}

// The script has registered a "ConfigDir" of type REG_DWORD: the error box
// comes before the window, which then shows its initial state.
void FailedStart(const wstring& exe) {
  Installer installer(exe);
  HWND box = installer.Box();
  HWND form = FindWindowW(KAVRO_FORM_CLASS, nullptr);
  Expect(!form || !IsWindowVisible(form), L"the window showed before the error box");
  installer.AnswerBox(AppTitle(exe), L"Invalid data type for 'ConfigDir'", IDOK);
  (void)box;
  for (int e = 0; e < 12; ++e) {
    Expect(!Checked(installer.Edition(e)) && IsWindowEnabled(installer.Edition(e)),
           wstring(kEditions[e].key) + L" not in its initial state");
  }
  Expect(IsWindowEnabled(installer.Control(kIdInstall)), L"install disabled after a failed start");
  Expect(!IsWindowEnabled(installer.Control(kIdUninstall)), L"uninstall enabled after a failed start");
  ExpectClosedCleanly(installer);
}

// A folder where the record should be: the write fails and says where.
void UnwritableRecord(const wstring& exe) {
  RemoveRecordAndPlugins();
  wstring record = SettingsDir() + L"Pelmo.ini";
  CreateDirectoryW(record.c_str(), nullptr);
  Installer installer(exe);
  installer.Click(kIdInstall);
  installer.AnswerBox(AppTitle(exe), L"Unable to write to " + record + L".", IDOK);
  Expect(installer.NoBoxFor(1000), L"a completion box after the write error");
  Expect(IsWindowEnabled(installer.Control(kIdInstall)), L"the window is not usable after the error");
  ExpectClosedCleanly(installer);
  RemoveDirectoryW(record.c_str());
}

int Scaled(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }

RECT RectIn(HWND control, HWND reference) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, reference, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void ExpectRect(HWND control, HWND reference, const wchar_t* name, int left, int top, int width, int height,
                int dpi) {
  RECT r = RectIn(control, reference);
  int want[4] = {Scaled(left, dpi), Scaled(top, dpi), Scaled(width, dpi), Scaled(height, dpi)};
  int got[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  for (int i = 0; i < 4; ++i) {
    if (want[i] != got[i]) {
      Fail(wstring(name) + L" at " + Str(got[0]) + L"," + Str(got[1]) + L" " + Str(got[2]) + L"x" + Str(got[3]) +
           L", expected " + Str(want[0]) + L"," + Str(want[1]) + L" " + Str(want[2]) + L"x" + Str(want[3]));
      return;
    }
  }
}

void Geometry(const wstring& exe, int dpi) {
  Installer installer(exe);
  HWND form = installer.Window();
  if (!form) return;
  RECT client;
  GetClientRect(form, &client);
  Expect(client.right == Scaled(283, dpi) && client.bottom == Scaled(223, dpi),
         L"client area " + Str(client.right) + L"x" + Str(client.bottom));
  LONG style = GetWindowLongW(form, GWL_STYLE);
  Expect((style & (WS_SYSMENU | WS_MINIMIZEBOX)) == (WS_SYSMENU | WS_MINIMIZEBOX), L"close or minimise missing");
  Expect(!(style & (WS_MAXIMIZEBOX | WS_THICKFRAME)), L"the window can be maximised or resized");
  Expect(!(GetWindowLongW(form, GWL_EXSTYLE) & WS_EX_CONTEXTHELP), L"a help button");
  Expect(TextOf(form) == L"Kavro插件V1.20", L"caption " + TextOf(form));
  Expect(GetWindow(form, GW_OWNER) == nullptr, L"the window is owned, so it has no task-bar button");
  RECT frame;
  GetWindowRect(form, &frame);
  int dx = (GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2 - frame.left;
  int dy = (GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 2 - frame.top;
  Expect(dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1, L"the window is not centred");

  HWND group = installer.Control(kIdGroupBox);
  ExpectRect(group, form, L"grp1", 4, 25, 273, 131, dpi);
  ExpectRect(installer.Control(kIdInstall), form, L"btn_Install", 203, 164, 74, 25, dpi);
  ExpectRect(installer.Control(kIdUninstall), form, L"btn_Uninstall", 17, 164, 74, 25, dpi);
  const int boxes[12][4] = {{13, 22, 35, 17},  {69, 22, 35, 17},  {13, 54, 36, 17},  {69, 54, 59, 17},
                            {13, 88, 36, 17},  {67, 88, 55, 17},  {134, 22, 44, 17}, {199, 22, 59, 17},
                            {134, 54, 44, 17}, {198, 54, 72, 17}, {134, 88, 66, 17}, {198, 88, 72, 17}};
  for (int e = 0; e < 12; ++e) {
    ExpectRect(installer.Edition(e), group, kEditions[e].caption, boxes[e][0], boxes[e][1], boxes[e][2],
               boxes[e][3], dpi);
  }
  // Labels size themselves to their text in whatever font the system has; their place is fixed.
  RECT headline = RectIn(installer.Control(kIdHeadline), form);
  RECT credit = RectIn(installer.Control(kIdCredit), form);
  Expect(headline.left == Scaled(34, dpi) && headline.top == Scaled(4, dpi) && headline.right > headline.left,
         L"lbl3 misplaced");
  Expect(credit.left == Scaled(63, dpi) && credit.top == Scaled(198, dpi) && credit.right > credit.left,
         L"lbl2 misplaced");
  Expect(TextOf(installer.Control(kIdHeadline)) == L"支持CDR X4—2018 32 _ 64位版本", L"lbl3 text");
  Expect(!IsWindowEnabled(installer.Control(kIdCredit)), L"lbl2 is not greyed");

  // Tab order: the group's boxes (2017 64 before 2017), then install, then uninstall.
  std::vector<int> order;
  for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetWindowLongW(c, GWL_STYLE) & WS_TABSTOP) order.push_back(GetDlgCtrlID(c));
  }
  std::vector<int> expected;
  for (int e : {0, 1, 2, 3, 4, 5, 6, 7, 9, 8, 10, 11}) expected.push_back(kIdFirstEdition + e);
  expected.push_back(kIdInstall);
  expected.push_back(kIdUninstall);
  Expect(order == expected, L"tab order");

  // Enter and Escape with the focus on a check box run nothing.
  SetForegroundWindow(form);
  for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
    PostMessageW(installer.Edition(0), WM_KEYDOWN, key, 0);
    PostMessageW(installer.Edition(0), WM_KEYUP, key, 0xC0000000);
  }
  Expect(installer.NoBoxFor(1000), L"Enter or Escape started an action");
  Expect(IsWindow(form), L"Escape closed the window");
  ExpectClosedCleanly(installer);
}

// A file where X5's folder must go and a folder where X7's plug-in must go:
// both are named with a reason, the other editions are installed and recorded.
void InstallFailures(const wstring& exe) {
  RemoveRecordAndPlugins();
  const wstring blocked = L"C:\\Corel\\X5\\Draw";
  RemoveDirectoryW((blocked + L"\\Plugins").c_str());
  RemoveDirectoryW(blocked.c_str());
  Expect(ScopedHandle(CreateFileW(blocked.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)).valid(),
         L"cannot make " + blocked);
  const wstring taken = PluginPath(4);
  SHCreateDirectoryExW(nullptr, taken.c_str(), nullptr);

  Installer installer(exe);
  installer.Click(kIdInstall);
  wstring shown = installer.AnswerBoxHolding(L"提示", {PluginPath(1), taken, L"其余文件已安装"}, IDOK);
  Expect(shown.find(PluginPath(0)) == wstring::npos, L"an installed edition is listed as failed");
  bool expected[12];
  for (int e = 0; e < 12; ++e) expected[e] = kRegistered[e] && e != 1 && e != 4;
  ExpectInstalled(expected);
  Expect(Recorded(L"X4") == PluginPath(0), L"X4 not recorded");
  Expect(Recorded(L"X5").empty() && Recorded(L"X7_32").empty(), L"a failed edition is recorded");
  Expect(IsWindowEnabled(installer.Control(kIdUninstall)), L"uninstall button not enabled");
  ExpectClosedCleanly(installer);
  DeleteFileW(blocked.c_str());
  RemoveDirectoryW(taken.c_str());
}

// X4's plug-in held open: the uninstall names it, keeps its key and stays
// offered; once it is free a second uninstall finishes.
void HeldFile(const wstring& exe) {
  InstallAll(exe);
  ScopedHandle held(CreateFileW(PluginPath(0).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  Expect(held.valid(), L"cannot hold X4's plug-in open");
  Installer installer(exe);
  installer.Click(kIdUninstall);
  wstring shown = installer.AnswerBoxHolding(L"提示", {PluginPath(0)}, IDOK);
  Expect(shown.find(PluginPath(1)) == wstring::npos, L"a deleted file is named");
  bool expected[12] = {true};
  ExpectInstalled(expected);
  Expect(Recorded(L"X4") == PluginPath(0), L"the held file's key is gone");
  Expect(Recorded(L"X5").empty(), L"a deleted file's key stays");
  Expect(IsWindowEnabled(installer.Control(kIdUninstall)), L"uninstall button disabled with a file left");
  held.reset();
  installer.Click(kIdUninstall);
  installer.AnswerBox(L"提示", L"Kavro插件已卸载", IDOK);
  ExpectInstalled({});
  Expect(Recorded(L"X4").empty(), L"X4 still recorded");
  Expect(!IsWindowEnabled(installer.Control(kIdUninstall)), L"uninstall button still enabled");
  ExpectClosedCleanly(installer);
}

// The script registers X5 with "C:\Corel\X5\Config\" (a trailing backslash)
// and X7 under a folder whose name has characters outside GBK.
void UnusualHosts(const wstring& exe) {
  RemoveRecordAndPlugins();
  const wstring unicodePlugin = L"C:\\Corel\\Ωμέγα한글😀\\Draw\\Plugins\\Pelmo.cpg";
  Installer installer(exe);
  Expect(Checked(installer.Edition(1)) && Checked(installer.Edition(4)), L"X5 or X7 not offered");
  installer.Click(kIdInstall);
  installer.AnswerBox(L"提示", L"Kavro插件安装完成", IDOK);
  Expect(IsFile(PluginPath(1)), L"X5's plug-in is not in the host's folder");
  Expect(!Exists(L"C:\\Corel\\X5\\CDraw"), L"X5's plug-in went to C:\\Corel\\X5\\CDraw");
  Expect(IsFile(unicodePlugin), L"X7's plug-in is not under its Unicode folder");
  Expect(Recorded(L"X7_32") == unicodePlugin, L"X7 recorded as " + Recorded(L"X7_32"));
  installer.Click(kIdUninstall);
  installer.AnswerBox(L"提示", L"Kavro插件已卸载", IDOK);
  Expect(!Exists(unicodePlugin), L"X7's plug-in stays after the uninstall");
  ExpectClosedCleanly(installer);
}

// The focus starts on the first enabled box, so Space works at once; after a
// message box it is back on the control that had it; Enter and Escape run nothing.
void Focus(const wstring& exe) {
  RemoveRecordAndPlugins();
  Installer installer(exe);
  HWND x4 = installer.Edition(0), x5 = installer.Edition(1);
  Expect(WaitFor([&] { return installer.Focus() == x4; }, 5000), L"X4 has no focus at start");
  PressKey(installer.Focus(), VK_SPACE);
  Expect(WaitFor([&] { return !Checked(x4); }, 2000), L"Space did not untick X4");
  PressKey(installer.Focus(), VK_TAB);
  Expect(WaitFor([&] { return installer.Focus() == x5; }, 2000), L"Tab did not move to X5");
  // A click gives the button the focus, as a mouse click does.
  HWND install = installer.Control(kIdInstall);
  installer.Click(kIdInstall);
  installer.AnswerBox(L"提示", L"Kavro插件安装完成", IDOK);
  Expect(WaitFor([&] { return installer.Focus() == install; }, 2000),
         L"the focus did not come back to the install button");
  PressKey(install, VK_TAB);
  Expect(WaitFor([&] { return installer.Focus() == installer.Control(kIdUninstall); }, 2000),
         L"Tab did not move to the uninstall button");
  installer.Click(kIdUninstall);
  installer.AnswerBox(L"提示", L"Kavro插件已卸载", IDOK);
  // The uninstall button had the focus but is disabled now: the first enabled box gets it.
  Expect(WaitFor([&] { return installer.Focus() == x4; }, 2000), L"the focus is on control " + Str(GetDlgCtrlID(installer.Focus())) + L", not on X4, after the uninstall");
  for (WPARAM key : {VK_RETURN, VK_ESCAPE}) PressKey(x4, key);
  Expect(installer.NoBoxFor(1000), L"Enter or Escape started an action");
  Expect(IsWindowVisible(installer.Window()), L"Escape closed the window");
  ExpectInstalled({});
  ExpectClosedCleanly(installer);
}

// A copy of the installer, in the user's Chinese temporary folder, that carries
// another package; X4 gets the package's odd-named file beside the plug-in.
// A copy of the installer, named copyName beside the temporary folder, that carries the package zip.
wstring InstallerCarrying(const wstring& exe, const wstring& zip, const wstring& copyName) {
  const wstring copy = WorkDir().substr(0, WorkDir().size() - 11) + copyName;
  Expect(CopyFileW(exe.c_str(), copy.c_str(), FALSE) != 0, L"cannot copy the installer to " + copy);
  std::vector<char> bytes;
  {
    const ScopedHandle file(CreateFileW(zip.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    DWORD size = GetFileSize(file.get(), nullptr), got = 0;
    bytes.resize(size);
    Expect(file.valid() && ReadFile(file.get(), bytes.data(), size, &got, nullptr) && got == size,
           L"cannot read " + zip);
  }
  const DWORD size = static_cast<DWORD>(bytes.size());
  HANDLE update = BeginUpdateResourceW(copy.c_str(), FALSE);
  Expect(update && UpdateResourceW(update, RT_RCDATA, L"INSTALL", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                   bytes.data(), size) &&
             EndUpdateResourceW(update, FALSE),
         L"cannot put the package into " + copy);
  return copy;
}

void PackageNames(const wstring& exe, const wstring& zip, const wstring& oddName) {
  RemoveRecordAndPlugins();
  const wstring copy = InstallerCarrying(exe, zip, L"安装程序.exe");
  {
    Installer installer(copy);
    for (int e = 0; e < 12; ++e) {
      Expect(Checked(installer.Edition(e)) == (e == 0), wstring(kEditions[e].key) + L" ticked wrongly");
    }
    Expect(IsFile(WorkDir() + L"install\\32\\" + oddName), L"the package's file was not unpacked as " + oddName);
    installer.Click(kIdInstall);
    installer.AnswerBox(L"提示", L"Kavro插件安装完成", IDOK);
    Expect(IsFile(PluginPath(0)), L"X4's plug-in not installed");
    Expect(IsFile(L"C:\\Corel\\X4\\Draw\\Plugins\\" + oddName), oddName + L" not installed");
    ExpectClosedCleanly(installer);
  }
  DeleteFileW((L"C:\\Corel\\X4\\Draw\\Plugins\\" + oddName).c_str());
  DeleteFileW(copy.c_str());
}

// A program of the user writes a system file into the record: uninstall
// leaves the file and its key, and names it.
void TamperedRecord(const wstring& exe) {
  RemoveRecordAndPlugins();
  const wstring victim = L"C:\\windows\\kavro_victim.dll";
  Expect(ScopedHandle(CreateFileW(victim.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)).valid(),
         L"cannot make " + victim);
  WritePrivateProfileStringW(L"已安装", L"X4", victim.c_str(), (SettingsDir() + L"Pelmo.ini").c_str());
  Installer installer(exe);
  Expect(IsWindowEnabled(installer.Control(kIdUninstall)), L"uninstall not offered for the tampered record");
  installer.Click(kIdUninstall);
  installer.AnswerBoxHolding(L"提示", {victim}, IDOK);
  Expect(IsFile(victim), victim + L" was deleted");
  Expect(Recorded(L"X4") == victim, L"the tampered key left the record");
  Expect(IsWindowEnabled(installer.Control(kIdUninstall)), L"uninstall button disabled with a path kept");
  ExpectClosedCleanly(installer);
  DeleteFileW(victim.c_str());
  RemoveRecordAndPlugins();
}

// A program of the user replaces the unpacked 32-bit plug-in between the start
// and the click: it reaches no host, and the box names where it would have gone.
void ReplacedPackageFile(const wstring& exe) {
  RemoveRecordAndPlugins();
  Installer installer(exe);
  installer.Window();
  const wstring planted = WorkDir() + L"install\\32\\1.cpg";
  {
    const ScopedHandle file(
        CreateFileW(planted.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr));
    Expect(file.valid(), L"cannot replace " + planted);
    DWORD written = 0;
    WriteFile(file.get(), "attacker's code", 15, &written, nullptr);
  }
  installer.Click(kIdInstall);
  installer.AnswerBoxHolding(L"提示", {PluginPath(0), PluginPath(1), PluginPath(4), PluginPath(6), L"其余文件已安装"},
                             IDOK);
  bool expected[12] = {};
  expected[7] = expected[11] = true;  // the 64-bit plug-in was not touched
  ExpectInstalled(expected);
  Expect(Recorded(L"X4").empty() && Recorded(L"X8_32").empty(), L"a refused copy is recorded");
  Expect(Recorded(L"X8_64") == PluginPath(7), L"X8_64 not recorded");
  ExpectClosedCleanly(installer);
  RemoveRecordAndPlugins();
}

// An install.ini whose fields leave their folders stops the start with an
// error that names the section, the key and the value.
void ConfinedPlan(const wstring& exe, const wstring& zip) {
  RemoveRecordAndPlugins();
  const wstring copy = InstallerCarrying(exe, zip, L"confined.exe");
  {
    Installer installer(copy);
    const wstring value = L"\"..\\..\\evil.cpg;Draw\\Plugins\\Pelmo.cpg\"";
    installer.AnswerBoxHolding(AppTitle(copy), {L"\"文件1\"", L"\"X4\"", value}, IDOK);
    Expect(!Checked(installer.Edition(0)), L"X4 ticked after the refused package");
    Expect(!Exists(L"C:\\Corel\\evil.cpg") && !Exists(L"C:\\Windows\\evil.dll"), L"a file left its folder");
    ExpectClosedCleanly(installer);
  }
  DeleteFileW(copy.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && wstring(argv[1]) == L"idle") {
    Sleep(60000);  // stands in for a running host; ended by the test, or by itself
    return 0;
  }
  if (argc < 3) {
    std::fwprintf(stderr, L"usage: kavro_driver <scenario> <installer> [dpi]\n");
    return 2;
  }
  wstring scenario = argv[1], exe = argv[2];
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (scenario == L"hosts") Hosts(exe);
  else if (scenario == L"install_all") InstallAll(exe);
  else if (scenario == L"untick_one") UntickOne(exe);
  else if (scenario == L"uninstall") Uninstall(exe);
  else if (scenario == L"guard_ok") Guard(exe, self, true);
  else if (scenario == L"guard_cancel") Guard(exe, self, false);
  else if (scenario == L"failed_start") FailedStart(exe);
  else if (scenario == L"unwritable_record") UnwritableRecord(exe);
  else if (scenario == L"geometry") Geometry(exe, argc > 3 ? _wtoi(argv[3]) : 96);
  else if (scenario == L"install_failures") InstallFailures(exe);
  else if (scenario == L"held_file") HeldFile(exe);
  else if (scenario == L"unusual_hosts") UnusualHosts(exe);
  else if (scenario == L"focus") Focus(exe);
  else if (scenario == L"names_cp437" && argc > 3) PackageNames(exe, argv[3], L"Café.cpg");
  else if (scenario == L"names_utf8" && argc > 3) PackageNames(exe, argv[3], L"插件说明.cpg");
  else if (scenario == L"tampered_record") TamperedRecord(exe);
  else if (scenario == L"replaced_package_file") ReplacedPackageFile(exe);
  else if (scenario == L"confined_plan" && argc > 3) ConfinedPlan(exe, argv[3]);
  else {
    std::fwprintf(stderr, L"unknown scenario %ls\n", scenario.c_str());
    return 2;
  }
  std::fwprintf(stderr, L"%ls: %ls\n", scenario.c_str(), failures ? L"FAILED" : L"ok");
  return failures ? 1 : 0;
}
