// Where the time of a rebuild and of a closing sweep goes, call by call, with the targets in
// another process (vindrel_bench --calls N).
#pragma once

class CBlockerDlg;

namespace vbench {

// Prints the breakdown as Markdown tables; returns the number of runs that did not do their
// work.
int PrintCallCosts(CBlockerDlg& dlg, int windows);

}  // namespace vbench
