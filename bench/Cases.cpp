#include "bench/Cases.h"

#include <cstdio>

namespace vbench {

void Cases::Expect(const std::string& name)
{
    m_cases.push_back({ name, false, false });
}

void Cases::Record(const std::string& name, bool ran)
{
    Case* found = nullptr;
    for (Case& c : m_cases)
        if (c.name == name)
            found = &c;
    if (found == nullptr) {
        m_cases.push_back({ name, false, false });
        found = &m_cases.back();
    }
    found->recorded = true;
    found->ran = ran;
    if (!ran)
        std::fprintf(m_out, "bench: FAILED: the case \"%s\" did not run to its end\n", name.c_str());
}

void Cases::Bound(const std::string& row, const Comparison& c)
{
    if (c.pairs == 0 || c.ratio - c.halfWidth <= kRatioBound)
        return;
    ++m_overBound;
    std::fprintf(m_out, "bench: FAILED: the row \"%s\": its ratio %.3f ±%.3f is above its bound %.2f\n",
                 row.c_str(), c.ratio, c.halfWidth, kRatioBound);
}

int Cases::Finish()
{
    m_ran = 0;
    bool allRan = !m_cases.empty();
    for (const Case& c : m_cases) {
        if (!c.recorded)
            std::fprintf(m_out, "bench: FAILED: the case \"%s\" never ran\n", c.name.c_str());
        m_ran += c.ran ? 1 : 0;
        allRan = allRan && c.ran;
    }
    if (m_cases.empty())
        std::fprintf(m_out, "bench: FAILED: no case was to run\n");
    return allRan && m_overBound == 0 ? 0 : 1;
}

}  // namespace vbench
