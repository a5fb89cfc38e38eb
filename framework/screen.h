// The virtual screen (longer side 800 units), the draw queue filled during an update and
// its replay during the render, the image and font slots, and the settings helpers.
// Style calls and shapes are framework/draw.h, text is framework/text.h.
#pragma once

#include "runtime/string.h"

// ---- draw style and queue ----
void vo_kelp_ResetDraw();  // ends a shear that records are still under, then resets style 0..8
void vo_kelp_SetSkew(float x, float y);  // queues a shear (command 101)
void vo_kelp_SetCLSCol(int r, int g, int b, float alpha);  // target background colour
void vo_kelp_BGRot(float angle, float amplitude, float brightness);
void vo_kelp_Buffer();       // end of an update: particles, frame-rate line, copy for replay
void vo_kelp_RenderWorld();  // the whole render step: background, replay, scrolling

// ---- window ----
void vo_kelp_FullscreenFlip();  // desktop-sized full screen <-> 640x480 window

// ---- image and font slots ----
// Slot 70 and above: "common/<name>.png"; below: "<game number>/<name>.png", both in the
// data directory. A failed load leaves the slot null.
void vo_kelp_LoadImg(int slot, const String& name, int frameWidth, int frameHeight, int frameCount);
void vo_kelp_LoadFont(int slot, const String& name);  // 128 frames of 64x64; becomes the font
// The same two spread over the following updates (graphics/picture_queue.h): the
// slot's frame count (and the font choice) are set at once, its image once the
// picture is decoded and uploaded; until then the slot stays null and draws nothing.
// Each vo_kelp_LoadImgStep does one update's share and is true while pictures remain.
void vo_kelp_QueueImg(int slot, const String& name, int frameWidth, int frameHeight, int frameCount);
void vo_kelp_QueueFont(int slot, const String& name);
bool vo_kelp_LoadImgStep();

// ---- settings ----
void vo_kelp_SetDefaults();
int vo_kelp_SetSet(int index, int value);  // value -3717 only reads

// ---- shared with the rest of the module ----
// Appends a record with the current style (elements 0..8) and the command; the caller
// fills in the coordinates. Null when the queue is full. Never allocates.
float* vo_kelp__Queue(int command);
String vo_kelp__ImgPath(int slot, const String& name);
