// The bench's verdict: a run passes only when every case it was to run ran to its end and no
// like-for-like row is clearly over its bound, and each failure is named. A bench that counted
// a failed case as run would print its FAILED line and pass; a healthy run never shows it.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "bench/Cases.h"

namespace {

vbench::Comparison Row(double ratio, double halfWidth, int pairs = 40)
{
    vbench::Comparison c;
    c.ratio = ratio;
    c.halfWidth = halfWidth;
    c.pairs = pairs;
    return c;
}

// What the cases wrote to their file.
std::string Written(std::FILE* file)
{
    // The stream was just written to, so it must be repositioned before it can be read, and the
    // reading has to begin at the first byte.
    std::string text;
    std::rewind(file);
    // An int keeps EOF apart from every byte value; the "±" in a row's line is written as bytes
    // above 127.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

TEST(BenchVerdictTest, PassesOnlyWhenEveryCaseRanAndNoRowIsClearlyOverItsBound)
{
    struct Case {
        const char* what;
        std::function<void(vbench::Cases&)> run;
        int status;
        int ran;
        const char* line;  // a line the verdict must write; "" for none at all
    };
    // The table's entries refer to this and to bothRan by reference, so both must outlive the loop
    // that runs them.
    const auto expectTwo = [](vbench::Cases& cases) {
        cases.Expect("rebuild, N 100");
        cases.Expect("start-up rows");
    };
    const auto bothRan = [&](vbench::Cases& cases) {
        expectTwo(cases);
        cases.Record("rebuild, N 100", true);
        cases.Record("start-up rows", true);
    };
    const Case cases[] = {
        { "every case ran", bothRan, 0, 2, "" },
        { "a case recorded as failed",
          [&](vbench::Cases& c) {
              expectTwo(c);
              c.Record("rebuild, N 100", false);
              c.Record("start-up rows", true);
          },
          1, 1, "bench: FAILED: the case \"rebuild, N 100\" did not run to its end" },
        { "a case that ran, then failed when recorded again",
          [&](vbench::Cases& c) {
              expectTwo(c);
              c.Record("start-up rows", true);
              c.Record("rebuild, N 100", true);
              // The later failure takes back the earlier success, so the count expected is 1, not
              // 2.
              c.Record("rebuild, N 100", false);
          },
          1, 1, "\"rebuild, N 100\" did not run to its end" },
        { "a case never recorded",
          [&](vbench::Cases& c) {
              expectTwo(c);
              c.Record("rebuild, N 100", true);
          },
          1, 1, "bench: FAILED: the case \"start-up rows\" never ran" },
        { "a case recorded that was not expected, failed",
          [&](vbench::Cases& c) {
              bothRan(c);
              // A failure counts even for a name that was never expected: the status is 1 although
              // both expected cases ran.
              c.Record("memory", false);
          },
          1, 2, "\"memory\" did not run to its end" },
        { "nothing to run", [](vbench::Cases&) {}, 1, 0, "bench: FAILED: no case was to run" },
        { "a row clearly over its bound",
          [&](vbench::Cases& c) {
              bothRan(c);
              // The whole interval lies above the bound: 1.198 - 0.008 = 1.190, against 1.05.
              c.Bound("rebuild, N 100", Row(1.198, 0.008));
          },
          1, 2, "bench: FAILED: the row \"rebuild, N 100\": its ratio 1.198 ±0.008 is above its bound 1.05" },
        { "a row just over its bound by more than its interval",
          [&](vbench::Cases& c) {
              bothRan(c);
              // The low end decides: 1.06 - 0.008 = 1.052, still above 1.05.
              c.Bound("rebuild, N 100", Row(1.06, 0.008));
          },
          1, 2, "the row \"rebuild, N 100\"" },
        { "a row over its bound by less than its interval",
          [&](vbench::Cases& c) {
              bothRan(c);
              // The same ratio with a wider interval passes, since 1.06 - 0.02 = 1.04 reaches
              // below the bound.
              c.Bound("rebuild, N 100", Row(1.06, 0.02));
          },
          0, 2, "" },
        { "rows within their bound, and one with no pairs",
          [&](vbench::Cases& c) {
              bothRan(c);
              c.Bound("rebuild, N 100", Row(1.005, 0.008));
              c.Bound("start-up, like-for-like floor", Row(0.97, 0.05));
              // With a half-width of 0, a ratio of 9.0 would be far over the bound; only the pair
              // count of 0 keeps this row from failing the run.
              c.Bound("sweep, all closing, N 10", Row(9.0, 0.0, 0));
          },
          0, 2, "" },
    };
    for (const Case& c : cases) {
        // The entries share the same checks, so a failure needs the entry's name to be told apart.
        SCOPED_TRACE(c.what);
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        vbench::Cases verdict(out);
        c.run(verdict);
        // Finish comes before the file is read and before ran() is asked, because it names the
        // cases never recorded and settles the count.
        const int status = verdict.Finish();
        const std::string written = Written(out);
        std::fclose(out);
        EXPECT_EQ(status, c.status) << "the run's exit status, where it wrote: " << written;
        EXPECT_EQ(verdict.ran(), c.ran) << "the cases counted as run to their end";
        // An empty line demands that nothing at all was written; searching for "" would succeed in
        // whatever text there was.
        if (*c.line == '\0')
            EXPECT_EQ(written, "");
        else
            EXPECT_NE(written.find(c.line), std::string::npos) << written;
    }
}

}  // namespace
