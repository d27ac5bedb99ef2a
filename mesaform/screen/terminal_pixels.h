// Real pixels in the terminal: where the terminal says that it knows the kitty graphics protocol,
// the terminal front end lays the drawing surface's picture (the one --png writes) over the text
// cells, all rows but the one where the answer is typed. Asked, never assumed: the query goes out
// with a request for the device attributes, which every terminal answers, so the wait ends with
// that answer, or after a short timeout when nothing answers at all.
#pragma once

#include <string>
#include <string_view>

namespace mesa {

// The graphics query (a 1 x 1 picture the terminal only checks) followed by the request for the
// primary device attributes.
std::string_view PixelQuery();

struct PixelAnswer {
  bool kitty = false;     // the terminal answered the graphics query with OK
  bool complete = false;  // the device attributes arrived: nothing more is coming
  std::string typed;      // bytes that belong to neither answer: keys typed meanwhile, in order
};

// Reads what the terminal sent back after PixelQuery.
PixelAnswer ParsePixelAnswer(std::string_view bytes);

// Sends PixelQuery on outFd and reads the answer from inFd until the device attributes arrive or
// timeoutMillis have passed. A terminal on inFd reads without echo and line editing meanwhile
// and gets its own settings back before this returns.
PixelAnswer AskPixelSupport(int inFd, int outFd, int timeoutMillis);

// The kitty graphics sequences, all quiet (the terminal sends no reply that could be read as
// keys). PNG file bytes sent as image `id`, in chunks.
std::string KittyTransmitPng(std::string_view png, int id);
// Shows picture rows top..top+height-1 of image `id` as placement `placement`, scaled to `rows`
// rows of 80 cells from the cursor; the cursor stays where it is.
std::string KittyPlace(int id, int placement, int width, int top, int height, int rows);
// Takes every placement of image `id` off the screen; with `freeData` the image too.
std::string KittyDelete(int id, bool freeData);

}  // namespace mesa
