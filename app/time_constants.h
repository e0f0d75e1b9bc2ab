#pragma once
// Lengths of time the launch-time checks count in.

inline constexpr double kCNSecondsInDay = 86400.0;
