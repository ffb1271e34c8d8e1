// One measured read of a recording, in this process, for the table that
// bench_table prints (bench/run):
//
//   bench_readplotfile --read FILE        ReadPlotFile
//   bench_readplotfile --reference FILE   getline and strtod into a vector
//
// Each reads a small warm-up recording beside FILE first (written when it is
// missing), then FILE, and prints one line: the read's own time, the growth
// of the peak resident memory during it, the records read and the sum of
// their values. The sum comes after the measurement.

#include "BenchSupport.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0) {
        const halvik::bench::Run run = halvik::bench::ReadOnce(argv[2]);
        halvik::bench::Report(run);
        return run.ok ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--reference") == 0) {
        const halvik::bench::Run run = halvik::bench::ReferenceOnce(argv[2]);
        halvik::bench::Report(run);
        return run.ok ? 0 : 1;
    }
    std::fprintf(stderr, "usage: %s --read FILE | --reference FILE\n", argv[0]);
    return 2;
}
