// A shared library for the module-loading tests: it exports one function with a known answer.
#if defined(_WIN32)
#define VELOS_TEST_MODULE_EXPORT __declspec(dllexport)
#else
#define VELOS_TEST_MODULE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" VELOS_TEST_MODULE_EXPORT int VELOSTestModuleAnswer() {
  return 42;
}
