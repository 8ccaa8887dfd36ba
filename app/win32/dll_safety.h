// The installer runs elevated from a folder where anyone may drop a DLL
// (a download folder): DLLs must come from the system folder only.
#pragma once

// Restricts later DLL loads to the system folder, and loads from there by
// full path the libraries that the controls pull in on their own, for the
// Windows versions that lack the restriction. Call first thing, before any
// window exists.
void LoadDllsFromSystemFolderOnly();
