// Export macro of the VELOS library: what its headers mark VEL_OS_EXPORT is its whole interface.
#pragma once

#if defined(_WIN32)
#if defined(VELOS_EXPORTS)
#define VEL_OS_EXPORT __declspec(dllexport)
#else
#define VEL_OS_EXPORT __declspec(dllimport)
#endif
#else
#define VEL_OS_EXPORT __attribute__((visibility("default")))
#endif
