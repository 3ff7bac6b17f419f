// The content tables: the input is written as the items table and every table is loaded.
// A malformed table is a ContentError naming the file; nothing else may escape or crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "template/data/content_table.h"
#include "template/data/data_files.h"

using namespace Tessary::HyperCasual::Template;

namespace {

std::filesystem::path Folder() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::temp_directory_path() / ("glacimel-fuzz-tables-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path dir = Folder();
    {
        std::ofstream out(dir / DataFiles::kItemsFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ContentPaths::SetRoot(dir); // forgets what was loaded before
    try {
        for (const ItemData& item : DataFiles::Items())
            if (item.Id.empty()) std::abort(); // an accepted record always has its id
        (void)DataFiles::FindItem("candies.bear");
    } catch (const ContentError& e) {
        if (e.file().filename() != std::filesystem::path(DataFiles::kItemsFile)) std::abort();
    }
    return 0;
}
