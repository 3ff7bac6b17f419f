// The notification schedule file read at start: whatever it holds, the package starts
// (never a throw or a hang), keeps only entries it can send (positive ids, soonest
// first), and either accepts the file or moves it aside. After it next saves, a second
// start reads that save back whole.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/debug.h"
#include "services/notifications/desktop_notifications.h"

namespace fs = std::filesystem;
using Tessary::Notifications::DesktopNotifications;
using Tessary::Notifications::DesktopNotificationsDesc;

namespace {

const fs::path& Folder() {
    static const fs::path folder = fs::temp_directory_path() / ("glacimel-fuzz-schedule-" + std::to_string(::getpid()));
    return folder;
}

DesktopNotificationsDesc Desc() {
    // A bus that is never there: the package is only reading and saving its file.
    return {.directory = Folder(), .busAddress = "unix:path=/nonexistent/glacimel-fuzz-bus", .callTimeoutMs = 1};
}

size_t FilesIn(const fs::path& folder) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.is_regular_file() ? 1 : 0;
    return n;
}

void Check(const DesktopNotifications& package) {
    const auto scheduled = package.Scheduled();
    for (const auto& p : scheduled)
        if (p.id <= 0) std::abort();
    if (!std::is_sorted(scheduled.begin(), scheduled.end(), [](const auto& a, const auto& b) { return a.due < b.due; }))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::Debug::SetEchoLevel(eng::LogType::Error); // every damaged file is a warning: keep the runs quiet
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path file = Folder() / DesktopNotifications::kScheduleFileName;
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    int sent = 0;
    {
        DesktopNotifications first(Desc());
        Check(first);
        // Accepted files stay where they are; refused ones are moved aside, never lost.
        if (!fs::exists(file) && FilesIn(Folder()) != 1) std::abort();
        // A far-off reminder makes it save what it holds.
        Tessary::Notifications::Notification n;
        n.Title = "t";
        n.FireTime = eng::DateTime::FromEpochSeconds(4102444800.0); // 2100
        sent = first.SendNotification(n, "notifications");
        if (sent <= 0) std::abort();
    }
    DesktopNotifications second(Desc());
    Check(second);
    const auto again = second.Scheduled();
    if (!fs::exists(file) || std::none_of(again.begin(), again.end(), [sent](const auto& p) { return p.id == sent; }))
        std::abort();
    return 0;
}
