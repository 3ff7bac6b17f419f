// Frame-time statistics for --stats: wall time between frame starts, main-thread CPU
// time per frame, peak resident memory, draw and triangle maxima. Memory is fixed at
// construction (a histogram per measure), so a run of any length costs the same and
// recording never allocates in the frame loop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glacimel {

// Durations in milliseconds, counted in logarithmic buckets 0.5% wide from 1 µs to about
// 17 minutes; a percentile reads within 0.25% of the exact one. Longer and shorter times
// count in the end buckets; the maximum is kept exactly.
class DurationHistogram {
public:
    DurationHistogram();
    void Add(double ms);
    // The value at rank round(p·(n−1)) of the sorted samples (as the bucket's middle); 0 when empty.
    double Percentile(double p) const;
    double Max() const { return max_; }
    std::uint64_t Count() const { return count_; }

private:
    std::vector<std::uint64_t> buckets_;
    std::uint64_t count_ = 0;
    double max_ = 0.0;
};

class FrameStats {
public:
    void BeginFrame();  // call at the very start of every frame
    void EndFrame();    // call once the frame's work is done
    void NoteDraws(long long drawCalls, long long triangles);
    // What is on screen from now on ("" for nothing named): each frame's time also counts
    // for the scene shown while it ran. A scene's histogram is made the first time its
    // name comes, so steady frames stay allocation-free.
    void SetScene(std::string_view name);
    // {"frames": N, "frame_ms": {...}, "cpu_ms": {...}, "peak_rss_mb": ..., ...,
    //  "scenes": {"menu": {"frames": N, "p50": ..., "p99": ...}, ...}} (scenes in order of
    // first sight, "(none)" for frames with no name; the key only once a scene was set)
    std::string ToJson() const;
    // Keeps one line per frame (wall and CPU time, draws, uploads, program binds, scene) for
    // WriteFrameLog; room for `frames` is reserved up front so the loop stays allocation-free.
    void KeepFrameLog(std::size_t frames);
    void NoteUploads(int uploads, int programBinds);
    // Tab-separated, one frame a line with a header; false if the file cannot be written.
    bool WriteFrameLog(const std::string& path) const;

private:
    struct FrameLine {
        double wallMs = 0.0; // from this frame's start to the next one's
        double cpuMs = 0.0;
        long long draws = 0;
        int uploads = 0;
        int programBinds = 0;
        int scene = -1;
    };
    std::vector<FrameLine> log_;
    bool logging_ = false;
    long long lastDraws_ = 0;
    int lastUploads_ = 0;
    int lastBinds_ = 0;
    struct Scene {
        std::string name;
        DurationHistogram frameMs;
    };
    std::vector<Scene> scenes_;
    int scene_ = -1; // index into scenes_, -1 before the first SetScene
    DurationHistogram frameMs_;
    DurationHistogram cpuMs_;
    double lastStart_ = -1.0;
    double cpuStart_ = 0.0;
    long long frames_ = 0;
    long long drawCallsMax_ = 0;
    long long trianglesMax_ = 0;
};

} // namespace glacimel
