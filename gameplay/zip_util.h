// ZipUtil: the archive operations the game's tools call. The game ships nothing that
// needs archives, so they are deliberate no-ops that touch no file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Tessary::HyperCasual::Gameplay {

struct ZipUtil {
    static void Unzip(const std::string& zipFilePath, const std::string& location);
    static void Zip(const std::string& zipFileName, const std::vector<std::string>& files);
    // Always none.
    static std::optional<std::string> ZipDirectoryContents(const std::string& zipFileName, const std::string& directoryPath);
};

} // namespace Tessary::HyperCasual::Gameplay
