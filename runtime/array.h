// Array<T>: a collected fixed-length array held by value (copies share the elements).
// Each element type has one permanent empty array; new elements start at their zero
// value. Storing an array value anywhere runs the write barrier; no bounds checks.
#pragma once

#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>

#include "runtime/gc.h"
#include "runtime/string.h"
#include "runtime/zero_fill.h"  // large arrays start (and are cleared) without touching their pages

template <class T>
class Array {
 public:
  // Elements of pointer type are stored as gc_ref<...> so element stores run the barrier.
  using Elem = gc_slot_t<T>;

  struct Rep : gc_object {
    int length;  // sits in the header's tail padding: elements start at sizeof(Rep)

    explicit Rep(int n) : length(n) {
      Elem* e = data();
      if constexpr (std::is_trivially_default_constructible_v<Elem>) {
        vo_ZeroFill(static_cast<void*>(e), sizeof(Elem) * static_cast<size_t>(n));
      } else {
        for (int i = 0; i < n; ++i) new (e + i) Elem();
      }
    }
    constexpr explicit Rep(gc_permanent_t) : gc_object(gc_permanent), length(0) {}
    ~Rep() override {
      if constexpr (!std::is_trivially_destructible_v<Elem>) {
        Elem* e = data();
        for (int i = 0; i < length; ++i) e[i].~Elem();
      }
    }
    // Object and interface elements (and nested arrays) are marked at once, in index order.
    void mark() override {
      if constexpr (std::is_pointer_v<T>) {
        Elem* e = data();
        for (int i = 0; i < length; ++i) gc_mark(e[i].get());
      } else if constexpr (kNested) {
        Elem* e = data();
        for (int i = 0; i < length; ++i) gc_mark(e[i].GetRep());
      }
    }
    Elem* data() {
      return reinterpret_cast<Elem*>(reinterpret_cast<char*>(this) + kHeader);
    }

    static Rep empty;  // shared by every empty Array<T>; permanent, on no list
  };

  Array() noexcept : rep_(&Rep::empty) {}
  explicit Array(int n) : rep_(n > 0 ? NewRep(n) : &Rep::empty) {}
  Array(std::initializer_list<T> values) : Array(static_cast<int>(values.size())) {
    int i = 0;
    for (const T& v : values) rep_->data()[i++] = v;
  }
  Array(const Array& a) : rep_(a.rep_) { gc_mark_q(rep_); }
  Array(Array&& a) noexcept : rep_(a.rep_) { gc_mark_q(rep_); }
  Array& operator=(const Array& a) {
    gc_mark_q(a.rep_);
    rep_ = a.rep_;
    return *this;
  }
  Array& operator=(Array&& a) { return *this = static_cast<const Array&>(a); }

  int Length() const { return rep_->length; }
  Elem& operator[](int i) const { return rep_->data()[i]; }
  Elem* begin() const { return rep_->data(); }
  Elem* end() const { return rep_->data() + rep_->length; }
  Rep* GetRep() const { return rep_; }
  bool operator==(const Array& a) const { return rep_ == a.rep_; }  // the same array

  // A new array with the same elements (string elements shared by count).
  Array Slice() const { return Slice(0, Length()); }
  Array Slice(int from) const { return Slice(from, Length()); }
  // Bounds as VoClampSlice takes them, like String::Slice.
  Array Slice(int from, int to) const {
    VoClampSlice(Length(), from, to);
    if (to <= from) return Array();
    Array r(to - from);
    for (int i = from; i < to; ++i) r[i - from] = (*this)[i];
    return r;
  }
  // A new array of n elements: the first min(n, Length()) copied, the rest zero.
  Array Resize(int n) const {
    if (n <= 0) return Array();
    Array r(n);
    const int k = n < Length() ? n : Length();
    for (int i = 0; i < k; ++i) r[i] = (*this)[i];
    return r;
  }

 private:
  template <class U> struct is_array : std::false_type {};
  template <class U> struct is_array<Array<U>> : std::true_type {};
  static constexpr bool kNested = is_array<T>::value;
  // Bytes before the first element.
  static constexpr size_t kHeader = (sizeof(Rep) + alignof(Elem) - 1) / alignof(Elem) * alignof(Elem);

  static Rep* NewRep(int n);
  Rep* rep_;
};

template <class T>
constinit typename Array<T>::Rep Array<T>::Rep::empty{gc_permanent};

[[noreturn]] void gc_array_too_large(long long bytes);

template <class T>
typename Array<T>::Rep* Array<T>::NewRep(int n) {
  const long long extra = static_cast<long long>(kHeader - sizeof(Rep)) + static_cast<long long>(sizeof(Elem)) * n;
  if (extra + static_cast<long long>(sizeof(Rep)) > 0x7ffffff0LL) gc_array_too_large(extra);
  return new (static_cast<size_t>(extra)) Rep(n);
}

// Elements 0 .. count - 1 (at most the length) set to their zero value. Number arrays
// go through vo_ZeroFill, so clearing a large one that is mostly unused keeps it out of
// memory.
template <class T>
void ClearElements(const Array<T>& a, int count) {
  if (count > a.Length()) count = a.Length();
  if (count <= 0) return;
  if constexpr (std::is_arithmetic_v<T>) {
    vo_ZeroFill(static_cast<void*>(&a[0]), sizeof(T) * static_cast<size_t>(count));
  } else {
    for (int i = 0; i < count; ++i) a[i] = T{};
  }
}

template <class T>
inline void gc_mark_q(const Array<T>& a) {
  gc_mark_q(a.GetRep());
}
