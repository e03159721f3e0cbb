#pragma once
// Symbols of the platform layer. Outside Windows it is one shared library, so
// that every module of a process sees the same simulated desktop; its
// functions are exported from it while the modules keep everything else
// hidden.
#if defined(_WIN32)
#define OX_PLATFORM_API
#else
#define OX_PLATFORM_API __attribute__((visibility("default")))
#endif
