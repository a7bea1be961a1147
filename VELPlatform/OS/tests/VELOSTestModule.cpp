// A shared library for the module-loading tests: it exports one function with a known answer.
extern "C" __attribute__((visibility("default"))) int VELOSTestModuleAnswer() {
  return 42;
}
