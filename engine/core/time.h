// Time: game time (scaled), unscaled time, real time since start, frame count.
// Headless runs without --realtime advance every clock by exactly one fixed frame.
#pragma once

namespace eng {

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();                 // scaled game time since start, seconds
    static float unscaledTime();
    static double realtimeSinceStartup(); // real time (virtual when headless), seconds
    static long long frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float fixedDeltaTime();       // 0.02 s
};

} // namespace eng
