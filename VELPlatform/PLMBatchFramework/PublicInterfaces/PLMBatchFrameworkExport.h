// Export macro of the PLMBatchFramework library: what its headers mark VEL_BATCH_EXPORT is its whole
// interface.
#pragma once

#if defined(_WIN32)
#if defined(PLMBatchFramework_EXPORTS)
#define VEL_BATCH_EXPORT __declspec(dllexport)
#else
#define VEL_BATCH_EXPORT __declspec(dllimport)
#endif
#else
#define VEL_BATCH_EXPORT __attribute__((visibility("default")))
#endif
