// The assets folder for fuzz targets that load tables: they always point the tables at a
// folder of their own, so the real lookup (and the engine it needs) stays out.
#include "engine/core/application.h"

const std::string& eng::Application::assetsPath() {
    static const std::string path = ".";
    return path;
}
