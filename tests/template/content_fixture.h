// Content-table tests: a temporary content folder the catalogues read from, and a fresh
// in-memory store for the ownership and skip lists the lookups read.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/prefs/prefs.h"
#include "template/data/content_table.h"
#include "template/save/save_data.h"

namespace content_testing {

class ContentFolder : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerPrefs::Use(std::make_unique<eng::MemoryPrefsStore>());
        dir_ = std::filesystem::temp_directory_path() /
               ("glacimel-content-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        Tessary::HyperCasual::Template::ContentPaths::SetRoot(dir_);
    }
    void TearDown() override {
        Tessary::HyperCasual::Template::ContentPaths::Reset();
        std::filesystem::remove_all(dir_);
    }

    // Writes a table file into the folder. Tables already loaded stay cached until Reload().
    void Write(const std::string& file, const std::string& text) {
        std::ofstream(dir_ / file) << text;
    }
    void Remove(const std::string& file) { std::filesystem::remove(dir_ / file); }
    // Makes the catalogues read the folder again.
    void Reload() { Tessary::HyperCasual::Template::ContentPaths::SetRoot(dir_); }
    void Own(const std::string& id) { eng::PlayerPrefs::SetInt(Tessary::HyperCasual::Items::OwnsKey(id), 1); }
    void Skip(const std::string& list) { eng::PlayerPrefs::SetString("SkippedRewards", list); }

    std::filesystem::path dir_;
};

} // namespace content_testing
