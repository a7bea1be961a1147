/*
 * Gives the shared rename counter its single definition, zero at load.
 */
#include "PLMBatchProviderFileModuleState.h"

int duplicateNameCounter = 0;
