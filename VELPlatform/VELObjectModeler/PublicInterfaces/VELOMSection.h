// The registration section of a module, as the module's own source sees it.
//
// A module includes this header in its registration source, marks each registration entry with
// VEL_OM_REGISTRATION_ENTRY and builds its one module object from VELOMModuleSectionInfo():
//
//   VEL_OM_REGISTRATION_ENTRY const VELRegistrationEntry kRegisterGreeterEntry = &RegisterGreeter;
//   VELOMModule gGreeterModule(VELOMModuleSectionInfo());
//
// On ELF the entries go to the section "qzyom", whose bounds the linker provides as __start_qzyom and
// __stop_qzyom; they are declared hidden so that each module sees its own section. On PE they go to
// "qzyom$m", between the null words that this header places in "qzyom$a" and "qzyom$z".
#pragma once

#include "VELOMModule.h"

#if defined(_WIN32)

#if defined(_MSC_VER)
#pragma section("qzyom$a", read)
#pragma section("qzyom$m", read)
#pragma section("qzyom$z", read)
#define VEL_OM_REGISTRATION_ENTRY __declspec(allocate("qzyom$m")) extern
#define VEL_OM_SECTION_BOUND(group) __declspec(allocate(group)) __declspec(selectany) extern
#else
#define VEL_OM_REGISTRATION_ENTRY __attribute__((section("qzyom$m"), used)) extern
#define VEL_OM_SECTION_BOUND(group) __attribute__((section(group), used, selectany)) extern
#endif

VEL_OM_SECTION_BOUND("qzyom$a") const VELRegistrationEntry qzyomSectionStart = nullptr;
VEL_OM_SECTION_BOUND("qzyom$z") const VELRegistrationEntry qzyomSectionEnd = nullptr;

// The bounds of this module's registration section: its opening and its closing null word.
static inline VELOMModuleInfo VELOMModuleSectionInfo() {
  return {&qzyomSectionStart, &qzyomSectionEnd};
}

#else

#if defined(__has_attribute) && __has_attribute(retain)
#define VEL_OM_REGISTRATION_ENTRY __attribute__((section("qzyom"), used, retain))
#else
#define VEL_OM_REGISTRATION_ENTRY __attribute__((section("qzyom"), used))
#endif

extern "C" __attribute__((visibility("hidden"))) const VELRegistrationEntry __start_qzyom[];
extern "C" __attribute__((visibility("hidden"))) const VELRegistrationEntry __stop_qzyom[];

// The bounds of this module's registration section: its first word and the end of the section.
static inline VELOMModuleInfo VELOMModuleSectionInfo() {
  return {__start_qzyom, __stop_qzyom};
}

#endif
