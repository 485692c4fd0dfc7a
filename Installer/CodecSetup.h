// codecsetup: installs the video decompressor named by icm.inf in the current
// folder. It registers the driver with the codec manager, copies it (and an
// optional further library) into the system folder, writes the driver's
// registry entries for the running Windows family and associates the file
// extension with the media player. Every failure ends the run with one
// message on standard error; success is silent. Steps done before a failure
// stay done.
#pragma once

#include "SystemVersion.h"

using VersionQuery = BOOL (*)(OSVERSIONINFO* info);

// The whole run with the Windows family from `version`. 0 on success, -1
// after an error message.
int RunCodecSetup(VersionQuery version);
