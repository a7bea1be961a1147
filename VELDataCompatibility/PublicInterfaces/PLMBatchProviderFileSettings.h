// PLMBatchProviderFileSettings: what the host configures through the File provider's tags, one field per
// tag, in the provider's declaration order. The provider's tag table (its construction, "ResetAll",
// SetParameterValue, GetParameterValue and both tag lists) says which tag each field holds and its
// initial value; a copy copies every field.
#pragma once

#include "VELListValVELUnicodeString.h"
#include "VELUnicodeString.h"

struct PLMBatchProviderFileSettings {
  VELUnicodeString _defaultTargetDir;
  VELListValVELUnicodeString _directoryMapping;  // the mapping lines, decoded
  bool _activateSaveOptions = false;
  VELUnicodeString _stringToSearch;
  VELUnicodeString _dateCriteriaStatus;
  VELUnicodeString _dateCriteria;
  VELUnicodeString _dateStart;
  VELUnicodeString _dateEnd;
  VELUnicodeString _versionCriteriaStatus;
  VELUnicodeString _versionCriteria;
  VELUnicodeString _versionStart;
  VELUnicodeString _versionEnd;
  VELUnicodeString _appendString;
  VELUnicodeString _insertString;
  VELUnicodeString _insertMode;
  VELUnicodeString _renameScope;
  VELUnicodeString _appendStringStatus;
  VELUnicodeString _saveBackUpData;
  VELUnicodeString _insertFromColumn;
  VELUnicodeString _keepFileTree;
  VELUnicodeString _keepAtSameLocation;
  VELUnicodeString _fileReplace;
  VELUnicodeString _mmlSelection;
  VELUnicodeString _subDirectorySelection;
  VELUnicodeString _fileRenameNonModifiedDoc;
  VELUnicodeString _fileSaveNonModifiedDoc;
};
