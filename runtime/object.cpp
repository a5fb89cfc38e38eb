// Object's virtual operations: identity equality, address order and the debug text.
#include "runtime/object.h"

#include <functional>

bool Object::Equals(Object* other) { return this == other; }

int Object::Compare(Object* other) {
  // The sign of the address difference; the difference itself does not fit 32 bits.
  if (std::less<Object*>()(this, other)) return -1;
  if (std::less<Object*>()(other, this)) return 1;
  return 0;
}

String Object::debug() { return String("+Object\n"); }
