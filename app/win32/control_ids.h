// Identifiers of the main window and its controls, shared with the program
// that drives the window in the end-to-end tests.
#pragma once

// The main window's class name.
#define KAVRO_FORM_CLASS L"TForm1"

enum KavroControlId : int {
  kIdGroupBox = 100,
  kIdFirstEdition = 101,  // the edition check boxes follow in catalogue order: 101 to 112
  kIdInstall = 120,
  kIdUninstall = 121,
  kIdHeadline = 130,
  kIdCredit = 131,
};
