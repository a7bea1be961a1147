// State shared by every provider of the loaded module.
#pragma once

// The counter that the framework's duplicate-name service advances when it renames; handed to it by
// reference, never read or reset by the provider. 0 at load.
extern int duplicateNameCounter;
