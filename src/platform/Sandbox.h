// Whether the program runs inside a Flatpak or Snap sandbox. There, programs reach the desktop
// (the browser among it) through the desktop portal rather than through programs of the host,
// which the sandbox cannot see. Read once, from the marks each sandbox leaves: Flatpak puts
// /.flatpak-info at the root of the sandbox, and snapd sets SNAP for every program of a snap.
#pragma once

bool insideSandbox();
