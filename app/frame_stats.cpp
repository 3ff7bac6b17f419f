#include "app/frame_stats.h"

#include <algorithm>
#include <sys/resource.h>
#include <time.h>

#include <fmt/format.h>

namespace glacimel {

namespace {
double Now(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + ts.tv_nsec / 1e6;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}
} // namespace

FrameStats::FrameStats(size_t expectedFrames) {
    // Reserved up front so recording never allocates inside the frame loop.
    frameMs_.reserve(expectedFrames);
    cpuMs_.reserve(expectedFrames);
}

void FrameStats::BeginFrame() {
    const double now = Now(CLOCK_MONOTONIC);
    if (lastStart_ >= 0.0) frameMs_.push_back(now - lastStart_);
    lastStart_ = now;
    cpuStart_ = Now(CLOCK_THREAD_CPUTIME_ID);
}

void FrameStats::EndFrame() {
    cpuMs_.push_back(Now(CLOCK_THREAD_CPUTIME_ID) - cpuStart_);
    ++frames_;
}

void FrameStats::NoteDraws(long long drawCalls, long long triangles) {
    drawCallsMax_ = std::max(drawCallsMax_, drawCalls);
    trianglesMax_ = std::max(trianglesMax_, triangles);
}

std::string FrameStats::ToJson() const {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const double peakMb = static_cast<double>(ru.ru_maxrss) / 1024.0;
    const double maxFrame = frameMs_.empty() ? 0.0 : *std::max_element(frameMs_.begin(), frameMs_.end());
    return fmt::format("{{\"frames\": {}, \"frame_ms\": {{\"p50\": {:.3f}, \"p99\": {:.3f}, \"max\": {:.3f}}}, "
                       "\"cpu_ms\": {{\"p50\": {:.3f}, \"p99\": {:.3f}}}, \"peak_rss_mb\": {:.1f}, "
                       "\"draw_calls_max\": {}, \"triangles_max\": {}}}",
                       frames_, Percentile(frameMs_, 0.5), Percentile(frameMs_, 0.99), maxFrame,
                       Percentile(cpuMs_, 0.5), Percentile(cpuMs_, 0.99), peakMb, drawCallsMax_, trianglesMax_);
}

} // namespace glacimel
