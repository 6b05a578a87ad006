#pragma once

namespace vtest {

// Has the suite say where it ran, one line as its tests end: the screen's pixels per inch,
// the build and the Wine version. Where VINDREL_LANE_ENVIRONMENT names the lane's (a lane's
// run sets it), the suite fails if that is not where it ran. As the tests end, not before
// them: a program that never opens the display before its tests leaves it so.
void AddRunEnvironmentCheck();

}  // namespace vtest
