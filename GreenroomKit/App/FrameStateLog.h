// For tests that drive the real program from outside: with PV_TEST_STATE_LOG
// set, one line on standard error each time something they wait for changes
// and no window shows (the gallery's database open, Play enabled, a show
// playing, the splash, a modal window, an open menu, the file selected on
// the gallery's page, long work such as a folder scan), such as
//   state: gallery=open; play=enabled; show=stopped; splash=closed; modal=none; menu=none;
//          selected=Anna.hdp; work=none
#pragma once

#include <memory>

class CGreenroomKitFrame;
class QObject;

// The log of `frame`, or none when the variable is not set.
std::unique_ptr<QObject> MakeFrameStateLog(CGreenroomKitFrame* frame);
