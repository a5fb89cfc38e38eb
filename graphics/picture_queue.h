// Pictures loaded in the background of many updates, so that no single update pays for
// a large one: the host decodes (and premultiplies) each on its decoding thread, then
// its texture is uploaded a band of rows per update. Pictures finish in the order they
// were queued. Loading one picture at once is gxtkGraphics::LoadSurface.
#pragma once

#include "graphics/surface.h"
#include "runtime/string.h"

// Texture bytes uploaded per update; a 1024 x 1024 RGBA picture takes 16 updates.
inline constexpr int kPictureBandBytes = 256 * 1024;

// Starts loading the picture at `path` (a data path, fixed like vo_graphics_LoadImage's);
// `tag` comes back with it from vo_graphics_TakePicture.
void vo_graphics_QueuePicture(const String& path, int tag);
// One update's share of the work: the finished decodes taken, at most
// kPictureBandBytes of texture rows uploaded.
void vo_graphics_PicturesStep();
// The oldest picture that is complete (decoded and wholly uploaded), removed from the
// queue: true with its tag and surface (null when the file did not load); false while
// the oldest is still under way or the queue is empty.
bool vo_graphics_TakePicture(int* tag, gxtkSurface** surface);
// Pictures queued and not yet taken.
int vo_graphics_PicturesPending();
// Drops every queued picture (a test, or a game that stops loading).
void vo_graphics_ClearPictures();
