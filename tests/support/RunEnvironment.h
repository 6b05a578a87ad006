#pragma once

namespace vtest {

// Prints where the suite runs, one line: the screen's pixels per inch, the build and the Wine
// version. Where VINDREL_LANE_ENVIRONMENT names the lane's (a lane's run sets it), returns
// false, saying so, if that is not where the suite runs.
bool CheckRunEnvironment();

}  // namespace vtest
