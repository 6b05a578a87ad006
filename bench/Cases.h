// What a run of the bench did, case by case, and its verdict: the cases it is to run are named
// first, and a case ran when it did all its work (every sample of a row and every start of
// the program). A like-for-like row whose ratio is clearly above its bound fails the run too.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "bench/Figures.h"

namespace vbench {

// The bound on a like-for-like row's ratio: well above the spread of a program that adds
// nothing of its own to its floor (1.00 to 1.02 on either build), well below what one more
// system call for every title measured costs a rebuild (1.2). A row is over it only when its
// whole 95 % interval is, so that a row that ran out of time on a busy machine, with a wider
// interval, fails no run for its noise.
constexpr double kRatioBound = 1.05;

class Cases {
public:
    // Its lines go to out.
    explicit Cases(std::FILE* out = stderr) : m_out(out) {}

    void Expect(const std::string& name);
    // Whether the case did all its work; one that did not is named at once.
    void Record(const std::string& name, bool ran);
    // A like-for-like row's ratio against kRatioBound; one over it is named at once.
    void Bound(const std::string& row, const Comparison& c);

    // Names the cases that never ran; returns the run's exit status: 0 when every case
    // expected ran to its end and no row was over its bound, else 1.
    int Finish();
    // How many cases ran to their end, once finished.
    int ran() const { return m_ran; }

private:
    struct Case {
        std::string name;
        bool recorded;
        bool ran;
    };
    std::FILE* m_out;
    std::vector<Case> m_cases;
    int m_overBound = 0;
    int m_ran = 0;
};

}  // namespace vbench
