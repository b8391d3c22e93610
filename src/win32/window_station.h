#pragma once

namespace zered {

// Whether the process's window station is the one a person sees (WSF_VISIBLE in its UOI_FLAGS).
// A task run "whether the user is logged on or not", or a service, gets a window station of its
// own that nobody sees: a box shown there would wait for ever. When the flags cannot be read
// the station counts as visible, as every interactive one is.
bool WindowStationIsVisible();

}  // namespace zered
