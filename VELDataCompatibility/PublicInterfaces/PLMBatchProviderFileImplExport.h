// Export macro of the File provider module.
#pragma once

#if defined(_WIN32)
#if defined(PLMBatchProviderFileImpl_EXPORTS)
#define PLMBATCH_FILE_EXPORT __declspec(dllexport)
#else
#define PLMBATCH_FILE_EXPORT __declspec(dllimport)
#endif
#else
#define PLMBATCH_FILE_EXPORT __attribute__((visibility("default")))
#endif
