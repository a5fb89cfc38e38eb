// The framework's style calls and shapes. Style calls change vo_kelp_KELP_DrawStyle;
// shapes append one draw record to the queue (framework/screen.h). Nothing here draws
// at once: the queue is replayed by vo_kelp_RenderWorld.
#pragma once

// ---- style (no record is queued) ----
void vo_kelp_SetCol(float r, float g, float b, float alpha);  // alpha -100 keeps the current alpha
void vo_kelp_Alpha(float a);
void vo_kelp_SetSize(float x, float y);  // y = -37171 means the same as x
void vo_kelp_SetRot(float degrees);
void vo_kelp_Ink(int colour, float brightness);  // palette colours 1..9, grey otherwise
void vo_kelp_InkRot(float angle, float amplitude, float brightness);  // colour wheel

// ---- shapes (one record each, dropped when the queue is full) ----
// Alignment 0 puts (x, y) at the left (top) edge, 1 at the centre, 2 at the right (bottom).
void vo_kelp_Rect(float x, float y, float w, float h, float alignX = 0, float alignY = 0);
void vo_kelp_Triangle(float x1, float y1, float x2, float y2, float x3, float y3);
void vo_kelp_Line(float x1, float y1, float x2, float y2);
// Slots 1..99; frame is taken modulo the slot's frame count.
void vo_kelp_DrawImg(int slot, float x, float y, int frame);

// ---- shared with the rest of the module ----
float vo_kelp__Clamp(float v, float lo, float hi);
// The colour wheel of vo_kelp_InkRot and vo_kelp_BGRot: red, green and blue 0..255 for
// an angle in degrees, an amplitude and a brightness (1 = middle grey plus the wheel).
void vo_kelp__Wheel(float angle, float amplitude, float brightness, float rgb[3]);
