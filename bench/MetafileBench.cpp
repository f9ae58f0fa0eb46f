// What the metafile isolation costs per picture: a metafile loaded through
// the helper process (start, decode, SVG back over the pipe, drawing) against
// a PNG of the same size read in the launcher's own process, and the bare
// start of the helper.
#include "platform/proc/BoundedChild.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Metafile.h"
#include "support/PictureFixtures.h"
#include "support/TempDir.h"

#include <QFile>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace lurvika;

namespace {

struct Pictures {
    TempDir Dir;
    Pictures() {
        Write("a.emf", fixtures::MakeEmf(96, 48, QRect(10, 10, 40, 30), Qt::red));
        Write("a.wmf", fixtures::MakeWmf(96, 48, 96, QRect(10, 10, 40, 30), Qt::blue));
        QImage png(96, 48, QImage::Format_ARGB32);
        png.fill(Qt::red);
        png.save(QString::fromStdString(Dir.File("a.png")), "PNG");
    }
    void Write(const std::string& name, const QByteArray& bytes) {
        QFile file(QString::fromStdString(Dir.File(name)));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
};

// CPU time of ended children so far, in microseconds: the helper's own work,
// which the benchmark's CPU column (this process only) leaves out.
double ChildrenCpuMicroseconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto us = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
    return us(usage.ru_utime) + us(usage.ru_stime);
}

void CountHelperCpu(benchmark::State& state, double before) {
    state.counters["helper_cpu_us"] =
        benchmark::Counter(ChildrenCpuMicroseconds() - before, benchmark::Counter::kAvgIterations);
}

void Load(benchmark::State& state, const char* name) {
    Pictures p;
    const std::string path = p.Dir.File(name);
    const double before = ChildrenCpuMicroseconds();
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadPictureFromFile(path));
    CountHelperCpu(state, before);
}

void BM_LoadPng(benchmark::State& state) {
    Load(state, "a.png");
}
void BM_LoadEmfThroughHelper(benchmark::State& state) {
    Load(state, "a.emf");
}
void BM_LoadWmfThroughHelper(benchmark::State& state) {
    Load(state, "a.wmf");
}

// Start and end of the helper alone: it refuses its arguments at once.
void BM_HelperStartOnly(benchmark::State& state) {
    const std::string helper = MetafileHelperPath();
    const double before = ChildrenCpuMicroseconds();
    for (auto _ : state)
        benchmark::DoNotOptimize(RunBoundedChild(helper, {"none"}, {}));
    CountHelperCpu(state, before);
}

BENCHMARK(BM_LoadPng)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadEmfThroughHelper)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadWmfThroughHelper)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HelperStartOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("LURVIKA_METAFILE_HELPER"))
        qputenv("LURVIKA_METAFILE_HELPER", LURVIKA_METAFILE_HELPER);
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
