// A whole game, as ShellWorld, whose data directory is a fresh folder of the test's own:
// the level pictures a won level writes land there, not in the runner's.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/application.h"
#include "support/shell_world.h"
#include "template/screens/level_pictures.h"

namespace testing_support {

class DataDirShellWorld : public ShellWorld {
protected:
    explicit DataDirShellWorld(std::string name) : name_(std::move(name)) {}
    void SetUp() override {
        ShellWorld::SetUp();
        dir = std::filesystem::temp_directory_path() / ("glacimel-" + name_ + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        eng::Application::SetPersistentDataPath(dir.string());
    }
    void TearDown() override {
        ShellWorld::TearDown();
        // The won level's picture is written on the writer's thread: let it land before
        // the folder goes, or the removal races the rename into it.
        Tessary::HyperCasual::Template::PictureWriter::Flush();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;

private:
    std::string name_;
};

} // namespace testing_support
