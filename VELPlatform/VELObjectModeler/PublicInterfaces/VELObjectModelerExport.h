// Export macro of the VELObjectModeler library: what its headers mark VEL_OM_EXPORT is its whole interface.
#pragma once

#if defined(_WIN32)
#if defined(VELObjectModeler_EXPORTS)
#define VEL_OM_EXPORT __declspec(dllexport)
#else
#define VEL_OM_EXPORT __declspec(dllimport)
#endif
#else
#define VEL_OM_EXPORT __attribute__((visibility("default")))
#endif
