// Display modes: the application's c_DisplayMode records and the enumeration that turns
// the host's video modes into a list without duplicate sizes, computed once at start.
// The host side (which refresh rates count) is host/video_modes.h.
#pragma once

#include "host/game.h"
#include "runtime/array.h"
#include "runtime/map.h"
#include "runtime/object.h"
#include "runtime/stack.h"

class c_DisplayMode : public Object {
 public:
  int m_width = 0;
  int m_height = 0;

  c_DisplayMode* m_new(int width, int height) {
    m_width = width;
    m_height = height;
    return this;
  }
  c_DisplayMode* m_new2() { return this; }
  int p_Width() { return m_width; }
  int p_Height() { return m_height; }
};

using c_Stack = Stack<c_DisplayMode*>;
using c_IntMap = IntMap<c_DisplayMode*>;
using c_Map = Map<c_DisplayMode*>;
using c_Node = MapNode<c_DisplayMode*>;

// The application's list: one c_DisplayMode per distinct size, in the order of first
// appearance (the key of a size is width * 65536 | height).
Array<c_DisplayMode*> vo_app__DistinctModes(const Array<VoDisplayMode*>& modes);

// Fills vo_app__displayModes from the host's modes and vo_app__desktopMode from its
// desktop mode (or, without one, the current device size). Returns the desktop mode.
c_DisplayMode* vo_app_EnumDisplayModes();
