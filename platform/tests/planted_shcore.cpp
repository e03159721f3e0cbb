// A shcore.dll of our own, planted beside a test program: a load by the bare
// name would take it, a load from the system folder never does.
#include <windows.h>

extern "C" __declspec(dllexport) HRESULT WINAPI SetProcessDpiAwareness(int) { return 0x7357; }
