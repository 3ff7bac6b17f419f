// The authored scenes, by build index, registered with the scene manager.
#pragma once

namespace Tessary::Content {

// Registers every build scene (0 the shell, 1 intro, 2 gameplay, 3 ending, 4 reward).
void RegisterScenes();
// The gameplay scene and the scenes after it (2, 3, 4).
void RegisterLevelScenes();

// Names of the objects of the shell scene the rest of the game looks up.
inline constexpr const char* kFlowObject = "Flow";
inline constexpr const char* kCrashControllerObject = "CrashReportController";

} // namespace Tessary::Content
