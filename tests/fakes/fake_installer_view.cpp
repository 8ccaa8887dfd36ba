/*
 * Implements the scripted window. Every edition starts enabled and unticked, and Tick changes only
 * enabled boxes. Each message box is recorded, runs whileBoxOpen, then answers from the front of
 * the queue. Error boxes are only recorded, with the OK and error style.
 */
#include "tests/fakes/fake_installer_view.h"

#include <gtest/gtest.h>

FakeInstallerView::FakeInstallerView() { enabled.fill(true); }

void FakeInstallerView::Tick(int edition, bool value) {
  if (enabled[edition]) checked[edition] = value;
}

void FakeInstallerView::Answer(std::initializer_list<int> list) { answers.insert(answers.end(), list); }

int FakeInstallerView::MessageBox(const Text& text, const Text& title, uint32_t style) {
  boxes.push_back({text, title, style});
  // The hook runs before an answer is taken, so it can still add answers or change state that the
  // caller reads after the box.
  if (whileBoxOpen) whileBoxOpen();
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected message box: " << ToUtf8(text);
    return 0;
  }
  int answer = answers.front();
  answers.pop_front();
  return answer;
}

void FakeInstallerView::ShowErrorBox(const Text& text, const Text& title) {
  errorBoxes.push_back({text, title, kMbOk | kMbIconError});
}

ShownBox HostQuestionBox() { return {u"CorelDraw运行中，将关闭CDR进程！", u"提示", kMbOkCancel | kMbIconInformation}; }
ShownBox InstalledBox() { return {u"Kavro插件安装完成", u"提示", kMbIconInformation}; }
ShownBox UninstalledBox() { return {u"Kavro插件已卸载", u"提示", kMbIconInformation}; }
