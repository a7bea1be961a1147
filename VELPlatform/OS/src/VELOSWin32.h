// <windows.h> for the Win32 back-end, with the macros that would rename the functions of VELOS.h
// (CopyFile, LoadLibrary, GetEnvironmentVariable) taken back: the back-end calls the W functions by name.
#pragma once

#include <windows.h>

#undef CopyFile
#undef LoadLibrary
#undef GetEnvironmentVariable

#include "VELOS.h"
