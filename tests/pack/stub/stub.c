/* A stand-in installer stub: it does nothing, but its resources and sections
   are laid out by the same tools as KavroSetup.exe's. */
int __stdcall StubEntry(void) { return 0; }
