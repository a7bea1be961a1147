// Export macro of the VELDocuments library: what its headers mark VEL_DOCUMENTS_EXPORT is its whole interface.
#pragma once

#if defined(_WIN32)
#if defined(VELDocuments_EXPORTS)
#define VEL_DOCUMENTS_EXPORT __declspec(dllexport)
#else
#define VEL_DOCUMENTS_EXPORT __declspec(dllimport)
#endif
#else
#define VEL_DOCUMENTS_EXPORT __attribute__((visibility("default")))
#endif
