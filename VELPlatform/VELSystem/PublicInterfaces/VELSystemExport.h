// Export macro of the VELSystem library: what its headers mark VEL_SYSTEM_EXPORT is its whole interface.
#pragma once

#if defined(_WIN32)
#if defined(VELSystem_EXPORTS)
#define VEL_SYSTEM_EXPORT __declspec(dllexport)
#else
#define VEL_SYSTEM_EXPORT __declspec(dllimport)
#endif
#else
#define VEL_SYSTEM_EXPORT __attribute__((visibility("default")))
#endif
