// What the File provider module exports for the object modeler and the platform.
#pragma once

#include "PLMBatchProviderFileImplExport.h"

class VELBaseUnknown;

// The tie-creation function registered in the dictionary for PLMBatchProviderKORVA and
// VELIPLMBatchProvider: the tie that iComponent already has for the interface, else a new one whose
// implementation object the tie services pick (a new provider when iComponent is null). The interface
// pointer holds one reference; null when the memory cannot be had.
PLMBATCH_FILE_EXPORT VELBaseUnknown* CreateTIEVELIPLMBatchProviderPLMBatchProviderKORVA(
    VELBaseUnknown* iComponent, VELBaseUnknown* iSecond);

// Marks the module for the platform; answers 1 and does nothing else.
extern "C" PLMBATCH_FILE_EXPORT int HALVERN_TECHNIK_QEX2_INTERNAL_PLMBatchProviderFileImpl();
