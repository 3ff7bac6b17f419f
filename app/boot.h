// Process set-up around the engine: the data directory, the crash client, the store,
// the outside SDKs, the engine and the scenes. One Session per run.
#pragma once

#include <memory>
#include <string>

#include "app/options.h"
#include "engine/prefs/prefs.h"

namespace sdk {
class CrashClient;
}

namespace glacimel {

class Session {
public:
    // Prepares everything before the first frame. On failure error() says why and the
    // process should exit with status 1; when another process holds the data directory
    // nothing in it has been written.
    explicit Session(const Options& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& dataDir() const { return dataDir_; }

    // Loads the shell scene; the boot continues frame by frame from there.
    void Start();

private:
    std::string error_;
    std::string dataDir_;
    std::unique_ptr<sdk::CrashClient> crash_;
    // Held from before the first write until after the store closed.
    eng::DataDirLock lock_;
};

// The data directory the options name, or the default one.
std::string ResolveDataDir(const Options& options);

} // namespace glacimel
