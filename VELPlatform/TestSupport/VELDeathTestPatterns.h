// Pieces of death-test patterns that mean the same to GoogleTest's POSIX expressions (Linux) and to its own
// simple ones (Windows), which have no bracket expressions.
#pragma once

#include <gtest/gtest.h>

#if GTEST_USES_POSIX_RE
#define VEL_DEATH_DIGITS "[0-9]+"
#else
#define VEL_DEATH_DIGITS "\\d+"
#endif
