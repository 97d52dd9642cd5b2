#pragma once

#include <xcb/xcb.h>

// The X server Qt talks to, or null when the display is not X11.
xcb_connection_t* x11Connection();

// The atom of `name`; XCB_ATOM_NONE when the server cannot answer or, with
// `onlyIfExists`, when no client has made the name yet (nothing on the
// server can then hold it, so there is nothing to read).
xcb_atom_t internAtom(xcb_connection_t* c, const char* name, bool onlyIfExists);
