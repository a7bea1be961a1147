// Meta classes: what the object modeler knows of a class, an interface or a tie.
#pragma once

#include <cstddef>

#include "VELGUID.h"
#include "VELObjectModelerExport.h"

// The kinds of class the object modeler knows.
enum ENUMTypeOfClass {
  TypeOfClass_Undefined = 0,
  TypeOfClass_Component = 1,       // a plain component class (its objects are their own implementation)
  TypeOfClass_Implementation = 2,  // an implementation class: ties forward to one object of it
  TypeOfClass_Extension = 3,       // an extension: ties on a component forward to an object of it
  TypeOfClass_Interface = 5,       // an interface class
  TypeOfClass_Tie = 7              // a tie: implements one interface by forwarding to an implementation
};

class VEL_OM_EXPORT VELMetaClass {
 public:
  const char* GetClassName() const;
  ENUMTypeOfClass GetTypeOfClass() const;
  const VELMetaClass* GetBaseMetaObject() const;  // null at the root
  const char* GetLateType() const;                // "" when the class has none
  const char* GetFramework() const;
  std::size_t GetInstanceSize() const;
  const VELGUID& GetClassId() const;  // derived from the class name

  // Interface and tie meta classes: the interface identifier and name (null for other kinds).
  const VELIID* GetInterfaceId() const;
  const char* GetInterfaceName() const;
  // Tie meta classes: the interface's and the implementation's meta classes (null for other kinds).
  const VELMetaClass* GetInterfaceMetaObject() const;
  const VELMetaClass* GetImplementationMetaObject() const;

  // Non-zero when iName is this class's name or the name of one of its base meta classes.
  int IsAKindOf(const char* iName) const;

  // The meta class registered under iClassName, or null.
  static const VELMetaClass* Find(const char* iClassName);

  VELMetaClass(const VELMetaClass&) = delete;
  VELMetaClass& operator=(const VELMetaClass&) = delete;

 private:
  struct Data;
  explicit VELMetaClass(Data* iData);
  ~VELMetaClass();
  Data* _data;
  friend struct VELMetaClassStore;
};
