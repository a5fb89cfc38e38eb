// The input module: the one input device (created by the application layer when the
// game starts) and the functions the game reads input through. Every query checks its
// code or index and reads as up, unhit or 0 outside the valid range.
#pragma once

#include "host/input_device.h"
#include "runtime/gc.h"

extern gc_root<c_InputDevice> vo_input_device;

void vo_input_SetInputDevice(c_InputDevice* device);
bool vo_input_KeyDown(int code);
int vo_input_KeyHit(int code);
int vo_input_GetChar();  // next character typed before this update, 0 when none is left
bool vo_input_MouseDown(int button);  // button 0 left, 1 right, 2 middle
float vo_input_MouseX();
float vo_input_MouseY();
bool vo_input_TouchDown(int finger);
float vo_input_TouchX(int index);
float vo_input_TouchY(int index);
bool vo_input_JoyDown(int button, int port);
float vo_input_JoyX(int index, int port);
float vo_input_JoyY(int index, int port);
