// Every shader, built-in or shipped, must compile as GLSL ES 3.00 (the web build's WebGL 2)
// as well as desktop GLSL 3.30. Checked with glslangValidator: skipped where it is not
// installed, unless GLACIMEL_REQUIRE_GLSLANG is set (the web test sets it).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/detail/renderer_state.h"
#include "engine/render/shaders.h"

namespace {

namespace fs = std::filesystem;
using eng::ShaderDesc;
using eng::detail::GlslDialect;

bool HaveGlslang() { return std::system("glslangValidator --version >/dev/null 2>&1") == 0; }

// Compiles one stage; the validator's output when it fails, empty when it compiles.
std::string Validate(const std::string& source, const fs::path& file) {
    std::ofstream(file, std::ios::binary) << source;
    const std::string cmd = "glslangValidator '" + file.string() + "' 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "cannot run glslangValidator";
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    return pclose(p) == 0 ? std::string() : out;
}

// Both stages of desc in one dialect; the failures, one per stage, with the shader named.
std::vector<std::string> Failures(const ShaderDesc& desc, GlslDialect dialect, const fs::path& dir) {
    const std::string tag = dialect == GlslDialect::Es300 ? "es" : "core";
    std::vector<std::string> out;
    const fs::path base = dir / (desc.name + "." + tag);
    if (std::string log = Validate(eng::detail::ComposeVertexSource(desc, dialect), base.string() + ".vert"); !log.empty())
        out.push_back(desc.name + " vertex (" + tag + "):\n" + log);
    if (std::string log = Validate(eng::detail::ComposeFragmentSource(desc, dialect), base.string() + ".frag"); !log.empty())
        out.push_back(desc.name + " fragment (" + tag + "):\n" + log);
    return out;
}

std::vector<ShaderDesc> EveryShader() {
    std::vector<ShaderDesc> all = eng::detail::BuiltinShaderDescs();
    for (const auto& e : fs::directory_iterator(fs::path(GLACIMEL_SOURCE_DIR) / "assets" / "shaders")) {
        if (e.path().extension() != ".shader") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ShaderDesc desc;
        std::string error;
        EXPECT_TRUE(eng::ParseShaderSource(text.str(), e.path().stem().string(), desc, &error)) << error;
        for (const eng::ShaderVariantDesc& v : desc.variants) all.push_back(eng::ShaderVariant(desc, v));
        all.push_back(desc);
    }
    return all;
}

class ShaderDialect : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveGlslang()) {
            if (std::getenv("GLACIMEL_REQUIRE_GLSLANG")) FAIL() << "glslangValidator is not installed (glslang-tools)";
            GTEST_SKIP() << "glslangValidator is not installed (glslang-tools)";
        }
        dir_ = fs::temp_directory_path() / ("glacimel-glsl-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_F(ShaderDialect, EveryShaderCompilesAsDesktopAndAsEs) {
    const std::vector<ShaderDesc> all = EveryShader();
    ASSERT_GT(all.size(), 6u); // the built-ins and the shipped files were both found
    for (const ShaderDesc& desc : all) {
        for (GlslDialect dialect : {GlslDialect::Core330, GlslDialect::Es300}) {
            for (const std::string& failure : Failures(desc, dialect, dir_)) ADD_FAILURE() << failure;
        }
    }
}

// What desktop GLSL forgives and ES does not: the check must see it.
TEST_F(ShaderDialect, AnImplicitIntToFloatFailsOnlyAsEs) {
    ShaderDesc desc;
    desc.name = "implicit_int";
    desc.input = eng::VertexInput::None;
    desc.fragmentSource = "void main() { float x = 1; fragColor = vec4(x); }\n";
    EXPECT_TRUE(Failures(desc, GlslDialect::Core330, dir_).empty());
    EXPECT_EQ(Failures(desc, GlslDialect::Es300, dir_).size(), 1u);
}

} // namespace
