// The running platform for fuzz targets that read user-system records, so the real
// Application (and the engine it needs) stays out.
#include "engine/core/application.h"

eng::RuntimePlatform eng::Application::platform() { return eng::RuntimePlatform::LinuxPlayer; }
