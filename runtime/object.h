// Object: the root of every program class. Adds identity equality, an address order and
// a debug text to the collector's header. Interfaces derive from gc_interface (gc.h).
#pragma once

#include "runtime/gc.h"
#include "runtime/string.h"

class Object : public gc_object {
 public:
  using gc_object::gc_object;
  Object() = default;

  virtual bool Equals(Object* other);  // the same object
  virtual int Compare(Object* other);   // <0, 0, >0 by address: arbitrary but stable
  virtual String debug();               // "+Object\n"
};
