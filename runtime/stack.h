// Stack<T>: a growable stack of values of any element type (object or interface
// pointers, String, numbers) over an Array<T>, with the member names the program uses.
// c_Stack2 and c_StringStack are the string stacks; other layers alias their own.
#pragma once

#include "runtime/array.h"
#include "runtime/object.h"

template <class T>
class Stack : public Object {
 public:
  Array<T> m_data;
  int m_length = 0;  // elements in use; never above m_data.Length()
  static inline T m_NIL{};  // written into slots that fall out of use

  Stack* m_new() { return this; }
  Stack* m_new2(const Array<T>& data) {
    m_data = data.Slice();
    m_length = m_data.Length();
    return this;
  }

  void p_Push(T value) {
    if (m_length == m_data.Length()) m_data = m_data.Resize(m_length * 2 + 10);
    m_data[m_length] = value;
    ++m_length;
  }
  void p_Push2(const Array<T>& values, int offset, int count) {
    for (int i = 0; i < count; ++i) p_Push(values[offset + i]);
  }
  void p_Push3(const Array<T>& values, int offset) { p_Push2(values, offset, values.Length() - offset); }
  // The names the string stacks use for the same three pushes.
  void p_Push4(T value) { p_Push(value); }
  void p_Push5(const Array<T>& values, int offset, int count) { p_Push2(values, offset, count); }
  void p_Push6(const Array<T>& values, int offset) { p_Push3(values, offset); }

  Array<T> p_ToArray() {
    Array<T> r(m_length);
    for (int i = 0; i < m_length; ++i) r[i] = m_data[i];
    return r;
  }
  void p_Clear() {
    for (int i = 0; i < m_length; ++i) m_data[i] = m_NIL;
    m_length = 0;
  }
  // Set the length: shrinking empties the dropped slots, growing past the capacity
  // resizes to max(length * 2 + 10, n); new slots hold the zero value.
  void p_Length(int n) {
    if (n < m_length) {
      for (int i = n; i < m_length; ++i) m_data[i] = m_NIL;
    } else if (n > m_data.Length()) {
      const int grown = m_length * 2 + 10;
      m_data = m_data.Resize(grown > n ? grown : n);
    }
    m_length = n;
  }
  int p_Length2() { return m_length; }
  T p_Get(int index) { return m_data[index]; }  // unchecked

  bool p_Equals(T a, T b) { return a == b; }  // identity for references, units for String
  bool p_Contains2(T value) {
    for (int i = 0; i < m_length; ++i) {
      if (p_Equals(m_data[i], value)) return true;
    }
    return false;
  }

  void mark() override {
    Object::mark();
    gc_mark_fields(m_data);
  }
};

using c_Stack2 = Stack<String>;

class c_StringStack : public c_Stack2 {
 public:
  c_StringStack* m_new(const Array<String>& data) {
    c_Stack2::m_new2(data);
    return this;
  }
  c_StringStack* m_new2() {
    c_Stack2::m_new();
    return this;
  }
  String p_Join(const String& separator = String()) { return separator.Join(p_ToArray()); }
};
