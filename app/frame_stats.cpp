/*
 * Times frames as they run and turns the figures into a JSON summary and an optional log with one
 * row per frame. A frame goes BeginFrame, then NoteDraws and NoteUploads, then EndFrame, which
 * adds the CPU time and builds the log row from the values noted last. Wall time is known only at
 * the next BeginFrame, which adds it to the run's histogram and to the current scene's.
 * Percentiles are read from bucket counts, so they need no stored samples.
 */
#include "app/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>
#include <time.h>

#include <fmt/format.h>

namespace glacimel {

namespace {

// Milliseconds on the given clock. The thread CPU clock counts the calling thread alone, so
// BeginFrame and EndFrame must run on the same thread.
double Now(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + ts.tv_nsec / 1e6;
}

constexpr double kSmallestMs = 0.001;
constexpr double kGrowth = 1.005;
constexpr int kBuckets = 4200; // 1.005^4200 · 1 µs ≈ 1.3e9 µs
const double kLogGrowth = std::log(kGrowth);

// Counts the steps of factor 1.005 between 1 µs and ms: 16.7 ms gives ln(16700) / ln(1.005) ≈
// 1949.5, so bucket 1949, whose middle reads back as about 16.70 ms.
int BucketOf(double ms) {
    if (!(ms > kSmallestMs)) return 0; // NaN and negatives too
    const int b = static_cast<int>(std::log(ms / kSmallestMs) / kLogGrowth);
    return std::min(b, kBuckets - 1);
}

// The geometric middle of bucket b.
double MiddleOf(int b) { return kSmallestMs * std::pow(kGrowth, b + 0.5); }

} // namespace

DurationHistogram::DurationHistogram() : buckets_(kBuckets, 0) {}

void DurationHistogram::Add(double ms) {
    ++buckets_[static_cast<std::size_t>(BucketOf(ms))];
    ++count_;
    // With max_ as the first argument, a NaN compares false and leaves the maximum as it was.
    max_ = std::max(max_, ms);
}

double DurationHistogram::Percentile(double p) const {
    if (count_ == 0) return 0.0;
    // Adding 0.5 before the cast rounds to the nearest rank: p = 0.99 over 100 samples gives
    // 98.51, so rank 98, the 99th smallest.
    const auto rank = static_cast<std::uint64_t>(p * static_cast<double>(count_ - 1) + 0.5);
    std::uint64_t seen = 0;
    for (int b = 0; b < kBuckets; ++b) {
        seen += buckets_[static_cast<std::size_t>(b)];
        // The last bucket takes everything longer, so its middle means nothing: the maximum does.
        if (seen > rank) return b == kBuckets - 1 ? max_ : std::min(MiddleOf(b), max_);
    }
    return max_;
}

void FrameStats::BeginFrame() {
    const double now = Now(CLOCK_MONOTONIC);
    if (lastStart_ >= 0.0) {
        frameMs_.Add(now - lastStart_);
        if (scene_ >= 0) scenes_[static_cast<std::size_t>(scene_)].frameMs.Add(now - lastStart_);
        if (logging_ && !log_.empty()) log_.back().wallMs = now - lastStart_;
    }
    lastStart_ = now;
    cpuStart_ = Now(CLOCK_THREAD_CPUTIME_ID);
}

void FrameStats::EndFrame() {
    const double cpu = Now(CLOCK_THREAD_CPUTIME_ID) - cpuStart_;
    cpuMs_.Add(cpu);
    ++frames_;
    // Rows stop at the reserved capacity, since growing the vector would allocate inside the frame
    // loop. The wall time is 0.0 until the next frame starts.
    if (logging_ && log_.size() < log_.capacity())
        log_.push_back(FrameLine{0.0, cpu, lastDraws_, lastUploads_, lastBinds_, scene_});
}

void FrameStats::KeepFrameLog(std::size_t frames) {
    logging_ = true;
    log_.reserve(frames);
}

void FrameStats::NoteUploads(int uploads, int programBinds) {
    lastUploads_ = uploads;
    lastBinds_ = programBinds;
}

bool FrameStats::WriteFrameLog(const std::string& path) const {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "frame\twall_ms\tcpu_ms\tdraws\tuploads\tbinds\tscene\n");
    for (std::size_t i = 0; i < log_.size(); ++i) {
        const FrameLine& l = log_[i];
        const char* scene = l.scene >= 0 ? scenes_[static_cast<std::size_t>(l.scene)].name.c_str() : "";
        std::fprintf(f, "%zu\t%.3f\t%.3f\t%lld\t%d\t%d\t%s\n", i, l.wallMs, l.cpuMs, l.draws, l.uploads,
                     l.programBinds, scene);
    }
    // Closing flushes what is still buffered, so a write that fails at that point also returns
    // false.
    return std::fclose(f) == 0;
}

void FrameStats::NoteDraws(long long drawCalls, long long triangles) {
    drawCallsMax_ = std::max(drawCallsMax_, drawCalls);
    lastDraws_ = drawCalls;
    trianglesMax_ = std::max(trianglesMax_, triangles);
}

void FrameStats::SetScene(std::string_view name) {
    if (name.empty()) name = "(none)";
    if (scene_ >= 0 && scenes_[static_cast<std::size_t>(scene_)].name == name) return;
    const auto found = std::find_if(scenes_.begin(), scenes_.end(), [&](const Scene& s) { return s.name == name; });
    // For a new name this is the old size, the index push_back fills next; it is taken first
    // because push_back may invalidate the iterator.
    scene_ = static_cast<int>(found - scenes_.begin());
    if (found == scenes_.end()) scenes_.push_back(Scene{std::string(name), {}});
}

std::string FrameStats::ToJson() const {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // ru_maxrss is read as kilobytes, the unit Linux reports.
    const double peakMb = static_cast<double>(ru.ru_maxrss) / 1024.0;
    std::string json = fmt::format("{{\"frames\": {}, \"frame_ms\": {{\"p50\": {:.3f}, \"p99\": {:.3f}, \"max\": {:.3f}}}, "
                                   "\"cpu_ms\": {{\"p50\": {:.3f}, \"p99\": {:.3f}}}, \"peak_rss_mb\": {:.1f}, "
                                   "\"draw_calls_max\": {}, \"triangles_max\": {}",
                                   frames_, frameMs_.Percentile(0.5), frameMs_.Percentile(0.99), frameMs_.Max(),
                                   cpuMs_.Percentile(0.5), cpuMs_.Percentile(0.99), peakMb, drawCallsMax_, trianglesMax_);
    if (!scenes_.empty()) {
        json += ", \"scenes\": {";
        for (std::size_t i = 0; i < scenes_.size(); ++i) {
            const Scene& s = scenes_[i];
            // Names are the game's own screen names: nothing in them needs escaping.
            json += fmt::format("{}\"{}\": {{\"frames\": {}, \"p50\": {:.3f}, \"p99\": {:.3f}}}", i ? ", " : "", s.name,
                                s.frameMs.Count(), s.frameMs.Percentile(0.5), s.frameMs.Percentile(0.99));
        }
        json += "}";
    }
    return json + "}";
}

} // namespace glacimel
