// The built-in FAP rows and the layout of the scheduler's 27 FAP tables.
//
// A table is one row of 68 FAP values at full intensity (63): entry i is the
// value for FAP i+1. The scheduler weights these rows to make a frame.
#pragma once

#include <cstdint>

#include "FapFrame.h"

using FapRow = std::array<int32_t, kFapCount>;

constexpr int kExpressionCount = 7;  // 0 neutral, 1 Joy ... 6 Surprise
constexpr int kVisemeCount = 15;     // 0 none, 1 p,b,m ... 14 U

// First table of each kind; the id is added to it.
constexpr int kExpressionTableBase = 0;
constexpr int kVisemeTableBase = 7;
constexpr int kEyeTableBase = 22;    // eye state 0 open, 1 closed
constexpr int kHeadPitchTable = 24;  // FAP 48
constexpr int kHeadYawTable = 25;    // FAP 49
constexpr int kHeadRollTable = 26;   // FAP 50
constexpr int kFapTableCount = 27;

// FAP numbers of the head rotation and the multiplier that turns a
// head-motion angle into a FAP value.
constexpr int kFapHeadPitch = 48;
constexpr int kFapHeadYaw = 49;
constexpr int kFapHeadRoll = 50;
constexpr int32_t kHeadRotationUnit = 170;

// The shipped values of expression 0-6 (0 is all zero). Any other id gives
// the neutral row.
const FapRow& BuiltInExpressionRow(int32_t expression);

// The shipped values of viseme 0-14 (0 is all zero), before the scheduler
// doubles them. Any other id gives the zero row.
const FapRow& BuiltInVisemeRow(int32_t viseme);

// The closed eye: both upper eyelids down.
const FapRow& BuiltInClosedEyeRow();
