// VELBatchContext: what one batch knows — its providers, write mode, owner, mapping directories,
// documents, variables, selection, session records, report names, error manager and return code.
// The host owns it and sets it up; providers read it and add to its selection and session.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "PLMBatchFrameworkExport.h"
#include "PLMBatchSaveRecord.h"
#include "VELBaseUnknown_var.h"
#include "VELDocument.h"
#include "VELListValVELBaseUnknown_var.h"
#include "VELListValVELUnicodeString.h"
#include "VELUnicodeString.h"

class VELErrorManager;

struct VELSelectedObject {
  VELBaseUnknown_var object;
  VELUnicodeString identifier;
  VELUnicodeString kind;
  VELUnicodeString extra;
};

struct VELSessionRecord {
  VELBaseUnknown_var document;
  VELUnicodeString name;
};

class VEL_BATCH_EXPORT VELBatchContext {
 public:
  VELBatchContext();  // with an error manager of its own
  ~VELBatchContext();
  VELBatchContext(const VELBatchContext&) = delete;
  VELBatchContext& operator=(const VELBatchContext&) = delete;

  // ---- What providers ask -----------------------------------------------------------------------
  VELUnicodeString GetPLMBatchProviderName() const;     // the input provider's name
  VELUnicodeString GetPLMBatchOutProviderName() const;  // the output provider's name ("" when none)
  int GetWriteMode() const;                             // 2 the batch writes, 0 it reads
  VELUnicodeString GetMappingDirectory(VELUnicodeString iKey) const;  // "" when the key is unknown
  VELListValVELUnicodeString GetListOfDoc() const;                    // O(1): shares the context's buffer
  int GetBatchOwner() const;
  // Appends the selected objects to oList; answers their number.
  int GetListOfSelectedObjects(VELListValVELBaseUnknown_var& oList) const;
  // Answers 1 when the object was selected (it leaves the selection), else 0.
  int RemoveSelectedObject(VELBaseUnknown* iObject);
  // Adds the object (the selection takes its own reference); answers the selection's new size.
  int AddSelectedObject(VELBaseUnknown* iObject, const VELUnicodeString& iIdentifier,
                        const VELUnicodeString& iKind, VELUnicodeString iExtra);
  // The identifier text of a document id (or of a component that answers for one); E_FAIL otherwise.
  HRESULT GetXMLForObject(VELBaseUnknown* iObject, VELUnicodeString& oXML) const;
  // Records the report name of a selected object; E_FAIL when the object is not selected or the name empty.
  HRESULT SetObjectReportName(VELBaseUnknown* iObject, VELUnicodeString iName);
  HRESULT AddSessionObjectAndName(VELDocument* iDocument, const VELUnicodeString& iName);
  VELErrorManager* GetErrorManager() const;  // null after SetErrorManager(nullptr)
  HRESULT SetReturnCode(int iCode, VELUnicodeString iMessage);

  // ---- Host set-up and read-back -----------------------------------------------------------------------
  void SetPLMBatchProviderName(const VELUnicodeString& iName);
  void SetPLMBatchOutProviderName(const VELUnicodeString& iName);
  void SetWriteMode(int iMode);
  void SetBatchOwner(int iOwner);
  void SetMappingDirectory(const VELUnicodeString& iKey, const VELUnicodeString& iDirectory);
  void SetListOfDoc(const VELListValVELUnicodeString& iDocuments);
  void AddDoc(const VELUnicodeString& iDocument);
  void SetVariable(const VELUnicodeString& iName, const VELUnicodeString& iValue);
  // 1 and the value when the variable is defined, else 0.
  int GetVariable(const VELUnicodeString& iName, VELUnicodeString& oValue) const;
  // Replaces the error manager (not owned when given; null: the batch has none).
  void SetErrorManager(VELErrorManager* iManager);

  const std::vector<VELSelectedObject>& GetSelection() const { return _selection; }
  const std::vector<VELSessionRecord>& GetSessionRecords() const { return _session; }
  // The report name recorded for an object, "" when none.
  VELUnicodeString GetObjectReportName(const VELBaseUnknown* iObject) const;
  int GetReturnCode() const { return _returnCode; }
  const VELUnicodeString& GetReturnMessage() const { return _returnMessage; }
  int HasReturnCode() const { return _hasReturnCode ? 1 : 0; }

  // ---- The record of the save being made -----------------------------------------------------------------
  // The host begins a record before each save (or each request for a document's save options); the output
  // provider fills it as it decides; the host takes it when the save returns.
  // iAsked holds what the host asks (modified, skipUnchanged, byContent, source); the rest is reset.
  void BeginSave(const PLMBatchSaveRecord& iAsked);
  PLMBatchSaveRecord& CurrentSave() { return _save; }
  PLMBatchSaveRecord TakeSave();

  // The context whose variables the variable substitution reads (see PLMBatchInfraServices): the last one
  // made current, until it is destroyed. Null when none.
  void MakeCurrent();
  static VELBatchContext* GetCurrent();

 private:
  VELUnicodeString _inProvider, _outProvider;
  int _writeMode = 0;
  int _owner = 0;
  std::map<VELUnicodeString, VELUnicodeString> _mappingDirectories;
  VELListValVELUnicodeString _documents;
  std::map<VELUnicodeString, VELUnicodeString> _variables;
  std::vector<VELSelectedObject> _selection;
  std::vector<VELSessionRecord> _session;
  std::vector<std::pair<VELBaseUnknown_var, VELUnicodeString>> _reportNames;
  std::unique_ptr<VELErrorManager> _ownManager;
  VELErrorManager* _manager = nullptr;
  int _returnCode = 0;
  VELUnicodeString _returnMessage;
  bool _hasReturnCode = false;
  PLMBatchSaveRecord _save;
};
