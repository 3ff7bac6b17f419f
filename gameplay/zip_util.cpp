/*
 * Archive calls leave their arguments unread, and the directory variant returns an empty optional,
 * so its callers must be ready for no result.
 */
#include "gameplay/zip_util.h"

namespace Tessary::HyperCasual::Gameplay {

void ZipUtil::Unzip(const std::string& /*zipFilePath*/, const std::string& /*location*/) {}

void ZipUtil::Zip(const std::string& /*zipFileName*/, const std::vector<std::string>& /*files*/) {}

std::optional<std::string> ZipUtil::ZipDirectoryContents(const std::string& /*zipFileName*/, const std::string& /*directoryPath*/) {
    return std::nullopt;
}

} // namespace Tessary::HyperCasual::Gameplay
