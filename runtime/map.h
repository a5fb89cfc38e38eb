// Map<V>, IntMap<V>, MapNode<V>: an ordered map from int keys to values of type V as a
// red-black tree. Every pointer store goes through gc_ref, hence the barrier. There is
// no removal: the program only inserts and looks up.
#pragma once

#include <cstdint>

#include "runtime/object.h"

inline constexpr int kMapRed = -1;
inline constexpr int kMapBlack = 1;

template <class V>
class MapNode : public Object {
 public:
  int m_key = 0;
  gc_ref<MapNode> m_right;
  gc_ref<MapNode> m_left;
  gc_slot_t<V> m_value{};
  int m_color = 0;  // kMapRed or kMapBlack
  gc_ref<MapNode> m_parent;

  MapNode* m_new(int key, V value, int color, MapNode* parent) {
    m_key = key;
    m_value = value;
    m_color = color;
    m_parent = parent;
    return this;
  }
  MapNode* m_new2() { return this; }

  void mark() override {
    Object::mark();
    gc_mark_fields(m_right, m_left);
    if constexpr (std::is_pointer_v<V> || std::is_class_v<V>) {
      if constexpr (!std::is_same_v<V, String>) gc_mark_q(m_value);
    }
    gc_mark_fields(m_parent);
  }
};

template <class V>
class Map : public Object {
 public:
  using Node = MapNode<V>;
  gc_ref<Node> m_root;

  Map* m_new() { return this; }
  virtual int p_Compare(int a, int b) = 0;

  Node* p_FindNode(int key) {
    Node* node = m_root;
    while (node) {
      const int cmp = p_Compare(key, node->m_key);
      if (cmp > 0) {
        node = node->m_right;
      } else if (cmp < 0) {
        node = node->m_left;
      } else {
        return node;
      }
    }
    return nullptr;
  }
  bool p_Contains(int key) { return p_FindNode(key) != nullptr; }
  // The value under key, or the zero value.
  V p_Get(int key) {
    Node* node = p_FindNode(key);
    return node ? static_cast<V>(node->m_value) : V{};
  }

  // True when a node was added, false when an existing key's value was replaced.
  bool p_Set(int key, V value) {
    Node* node = m_root;
    Node* parent = nullptr;
    int cmp = 0;
    while (node) {
      parent = node;
      cmp = p_Compare(key, node->m_key);
      if (cmp > 0) {
        node = node->m_right;
      } else if (cmp < 0) {
        node = node->m_left;
      } else {
        node->m_value = value;
        return false;
      }
    }
    node = (new Node())->m_new(key, value, kMapRed, parent);
    if (parent) {
      if (cmp > 0) {
        parent->m_right = node;
      } else {
        parent->m_left = node;
      }
      p_InsertFixup(node);
    } else {
      m_root = node;
    }
    return true;
  }
  bool p_Insert(int key, V value) { return p_Set(key, value); }

  // The child of node on one side. The rotations and the fix-up are each written once,
  // for one side, and mirrored by flipping `right`.
  static gc_ref<Node>& p_Child(Node* node, bool right) { return right ? node->m_right : node->m_left; }

  // A left rotation (toRight false) lifts node's right child into its place and makes
  // node that child's left child; a right rotation is the mirror image.
  void p_Rotate(Node* node, bool toRight) {
    const bool from = !toRight;  // the side the lifted child comes from
    Node* child = p_Child(node, from);
    Node* inner = p_Child(child, toRight);
    p_Child(node, from) = inner;
    if (inner) inner->m_parent = node;
    child->m_parent = node->m_parent;
    if (Node* parent = node->m_parent) {
      p_Child(parent, node == parent->m_right) = child;
    } else {
      m_root = child;
    }
    p_Child(child, toRight) = node;
    node->m_parent = child;
  }
  void p_RotateLeft(Node* node) { p_Rotate(node, false); }
  void p_RotateRight(Node* node) { p_Rotate(node, true); }

  void p_InsertFixup(Node* node) {
    while (node->m_parent && node->m_parent->m_color == kMapRed && node->m_parent->m_parent) {
      Node* grand = node->m_parent->m_parent;
      // side: where the parent hangs below the grandparent; the uncle is on the other.
      const bool side = node->m_parent == grand->m_right;
      Node* uncle = p_Child(grand, !side);
      if (uncle && uncle->m_color == kMapRed) {
        node->m_parent->m_color = kMapBlack;
        uncle->m_color = kMapBlack;
        grand->m_color = kMapRed;
        node = grand;
        continue;
      }
      if (node == p_Child(node->m_parent, !side)) {
        // An inner grandchild is first turned into an outer one.
        node = node->m_parent;
        p_Rotate(node, side);
      }
      node->m_parent->m_color = kMapBlack;
      node->m_parent->m_parent->m_color = kMapRed;
      p_Rotate(node->m_parent->m_parent, !side);
    }
    m_root->m_color = kMapBlack;
  }

  void mark() override {
    Object::mark();
    gc_mark_fields(m_root);
  }
};

template <class V>
class IntMap : public Map<V> {
 public:
  IntMap* m_new() {
    Map<V>::m_new();
    return this;
  }
  // a - b, clamped so that keys far apart still compare with the right sign.
  int p_Compare(int a, int b) override {
    const int64_t d = static_cast<int64_t>(a) - b;
    if (d > INT32_MAX) return INT32_MAX;
    if (d < INT32_MIN) return INT32_MIN;
    return static_cast<int>(d);
  }
};
