// The component allocator: the memory of every component (VELBaseUnknown and its subclasses).
#pragma once

#include <cstddef>

#include "VELSystemExport.h"

// Answers null when the memory cannot be had (or an absurd size is asked); never throws.
VEL_SYSTEM_EXPORT void* VELComponentAllocate(std::size_t iSize) noexcept;
VEL_SYSTEM_EXPORT void VELComponentFree(void* iBlock) noexcept;

// Test seam: the next iCount allocations after iSkip successful ones answer null.
VEL_SYSTEM_EXPORT void VELComponentAllocatorFailAfter(int iSkip, int iCount = 1) noexcept;
