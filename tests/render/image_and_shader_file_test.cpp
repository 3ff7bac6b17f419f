// PNG encode/decode and the shader file format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/render.h"

namespace eng {

// Two opposite corners carry different colours and the other four pixels stay zero, so a flip on
// either axis, or an alpha value forced to full, changes the byte comparison of the whole buffer.
TEST(ImageIo, PngRoundTripKeepsRowsAndAlpha) {
    Image img;
    img.width = 3;
    img.height = 2;
    // The buffer must have its full size of 3 * 2 * 4 = 24 bytes before SetPixel is called, as the
    // pixels live in this vector and nothing else here allocates it.
    img.pixels.assign(3 * 2 * 4, 0);
    img.SetPixel(0, 0, Color(1, 0, 0, 1));     // bottom-left
    img.SetPixel(2, 1, Color(0, 0, 1, 0.5f));  // top-right
    std::vector<uint8_t> png = EncodePng(img);
    ASSERT_FALSE(png.empty());
    ImageResult back = DecodeImage(png);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.image.width, 3);
    EXPECT_EQ(back.image.pixels, img.pixels);

    // The same picture goes through a file, so that the writing and reading of files is covered as
    // well as the encoding in memory. The file is removed once its pixels have been compared.
    std::string path = (std::filesystem::temp_directory_path() / "glacimel_render_roundtrip.png").string();
    ASSERT_TRUE(WritePng(path, img));
    ImageResult fromFile = LoadImageFile(path);
    ASSERT_TRUE(fromFile.ok()) << fromFile.error;
    EXPECT_EQ(fromFile.image.GetPixel(0, 0), Color(1, 0, 0, 1));
    std::filesystem::remove(path);
}

namespace {

// A 1×2 PNG written by hand (stored deflate blocks): top row red, bottom row blue.
std::vector<uint8_t> TopRedBottomBluePng() {
    // Bitwise CRC of the bytes from `from` on, starting from all ones and inverted at the end. The
    // term 0u - (c & 1u) is all ones when the bit about to be shifted out is set and zero
    // otherwise, so the constant is xored in just for set bits, without a branch.
    auto crc = [](const std::vector<uint8_t>& d, size_t from) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = from; i < d.size(); ++i) {
            c ^= d[i];
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    // Appends v with its most significant byte first, the order PNG uses for its integers: a value
    // of 2 becomes 0, 0, 0, 2.
    auto be32 = [](std::vector<uint8_t>& d, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) d.push_back(static_cast<uint8_t>(v >> s));
    };
    // The length counts the data alone while the checksum covers the four type letters and the
    // data, which is why both are joined in body before the checksum is taken.
    auto chunk = [&](std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
        be32(out, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        be32(out, crc(body, 0));
    };
    // Ten bytes, five for each row. The red row comes first because a PNG stores its rows from the
    // top down.
    std::vector<uint8_t> raw = {0, 255, 0, 0, 255, 0, 0, 0, 255, 255}; // filter 0 + RGBA, per row
    // The Adler-32 checksum that ends a zlib stream: a sums the bytes starting from 1, and b sums
    // the successive values of a. After the first two bytes, 0 and 255, a is 256 and b is 1 + 256
    // = 257.
    uint32_t a = 1, b = 0;
    for (uint8_t x : raw) {
        a = (a + x) % 65521u;
        b = (b + a) % 65521u;
    }
    // Two bytes of zlib header, then one final stored block: its length, low byte first, and the
    // complement of that length. For ten raw bytes this gives 10, 0 and 0xF5, 0xFF. The high bytes
    // are fixed, so raw must stay below 256 bytes.
    std::vector<uint8_t> z = {0x78, 0x01, 0x01, static_cast<uint8_t>(raw.size()), 0,
                              static_cast<uint8_t>(~raw.size()), 0xFF};
    z.insert(z.end(), raw.begin(), raw.end());
    // The checksum is taken over the uncompressed bytes and, unlike the block length, is written
    // with its high byte first, b in the upper half.
    be32(z, (b << 16) | a);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    be32(ihdr, 1);
    be32(ihdr, 2);
    // Eight bits for each channel and colour type 6, which is RGBA, matching the four bytes a
    // pixel takes in raw. The zeros choose the default compression and filter methods and no
    // interlacing.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

} // namespace

// One-colour pictures (what a capture of nothing drawn gives) take a short way of their
// own: runs of every length, literals of both code lengths; one pixel off takes the usual way.
TEST(ImageIo, OneColourPicturesRoundTripSmall) {
    struct Case {
        int width, height;
        Color colour;
        bool oneOff;
    };
    // The last two cases share their size and colour and differ in a single pixel, so they compare
    // the short way with the usual one on nearly the same picture.
    const Case cases[] = {
        {1, 1, Color(1, 1, 1, 1), false},       {1, 700, Color(0, 0, 0, 0), false},
        {2, 3, Color(0.5f, 0.1f, 0.9f, 1), false}, {65, 7, Color(0.2f, 1, 0, 0.4f), false},
        {300, 5, Color(1, 0.6f, 0.3f, 1), false}, {270, 480, Color(0.62f, 0.85f, 1, 1), false},
        {270, 480, Color(0.62f, 0.85f, 1, 1), true},
    };
    for (const Case& c : cases) {
        // Names the case in each failure message, as the checks below are shared by all the cases.
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.oneOff ? " one pixel off" : ""));
        Image img;
        img.width = c.width;
        img.height = c.height;
        img.pixels.assign(static_cast<size_t>(c.width) * static_cast<size_t>(c.height) * 4, 0);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) img.SetPixel(x, y, c.colour);
        // The changed pixel is the last one in the buffer, so a test for a single colour that
        // stopped early would miss it and lose the pixel.
        if (c.oneOff) img.SetPixel(c.width - 1, c.height - 1, Color(0, 0, 0, 1));
        const std::vector<uint8_t> png = EncodePng(img);
        const ImageResult back = DecodeImage(png);
        ASSERT_TRUE(back.ok()) << back.error;
        EXPECT_EQ(back.image.width, c.width);
        EXPECT_EQ(back.image.height, c.height);
        EXPECT_EQ(back.image.pixels, img.pixels);
        // The limit matters for the large pictures: 270 * 480 * 4 is 518400 bytes raw, so 8000 is
        // under two percent of it. The smaller cases hold at most 6000 bytes of pixels and would
        // fit even uncompressed.
        EXPECT_LT(png.size(), 8000u) << "compressed";
    }
}

TEST(ImageIo, FilesStoreTheTopRowFirst) {
    // The input is built by hand instead of by EncodePng, because an encoder and a decoder that
    // both had the row order upside down would still agree with each other in a round trip.
    ImageResult r = DecodeImage(TopRedBottomBluePng());
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.image.GetPixel(0, 1), Color(1, 0, 0, 1)) << "y up: row 1 is the top";
    EXPECT_EQ(r.image.GetPixel(0, 0), Color(0, 0, 1, 1));
    // Encoding writes the same bytes back.
    EXPECT_EQ(DecodeImage(EncodePng(r.image)).image.pixels, r.image.pixels);
    // The decoder's row order is settled by the checks above, so red in row 1 after another pass
    // shows that the encoder also writes the top row first.
    std::vector<uint8_t> ours = EncodePng(r.image);
    ImageResult again = DecodeImage(ours);
    EXPECT_EQ(again.image.GetPixel(0, 1), Color(1, 0, 0, 1));
}

TEST(ImageIo, UndecodableDataIsAClearError) {
    std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    ImageResult r = DecodeImage(junk);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("cannot decode"), std::string::npos);
    EXPECT_FALSE(DecodeImage({}).ok());
    // A PNG cut short.
    Image img{4, 4, std::vector<uint8_t>(64, 200)};
    // Half a file still begins with a valid signature, so the decoder has to notice the missing
    // end and report failure instead of returning a partly filled picture.
    std::vector<uint8_t> png = EncodePng(img);
    png.resize(png.size() / 2);
    EXPECT_FALSE(DecodeImage(png).ok());
    // The message has to name the path, so that a failed load can be traced to its file.
    ImageResult missing = LoadImageFile("/no/such/picture.png");
    EXPECT_NE(missing.error.find("/no/such/picture.png"), std::string::npos);
    std::string error;
    EXPECT_FALSE(WritePng("/no/such/dir/x.png", img, &error));
    EXPECT_FALSE(error.empty());
    // A default Image is refused as well. Just the return value is checked here, since error still
    // holds the text of the call before.
    EXPECT_FALSE(WritePng("/tmp/empty.png", Image{}, &error));
}

TEST(ShaderFile, ParsesDirectivesAndSections) {
    const char* text = R"(// comment
@queue transparent
@blend additive
@blendop BlendOp
@zwrite off
@ztest always
@cull off
@clip 2
@property _Level float 0.25
@property _Tint color #FF0000
@property _Dir vector 1 2 3 4
@property _Mask texture black
@vertex
void main() { gl_Position = vec4(a_position, 1.0); }
@fragment
void main() { fragColor = vec4(1.0); }
)";
    ShaderDesc d;
    std::string error;
    ASSERT_TRUE(ParseShaderSource(text, "fx", d, &error)) << error;
    EXPECT_EQ(d.name, "fx");
    EXPECT_EQ(d.renderQueue, kQueueTransparent);
    EXPECT_EQ(d.state.blend, BlendMode::Additive);
    // The blend operation is kept as the ID of the property named in the directive, not as a fixed
    // operation.
    EXPECT_EQ(d.state.blendOpProperty, PropertyToID("BlendOp"));
    EXPECT_FALSE(d.state.zWrite);
    EXPECT_EQ(d.state.zTest, CompareFunc::Always);
    EXPECT_EQ(d.state.cull, CullMode::Off);
    EXPECT_EQ(d.state.clipDistances, 2);
    // An assertion and not an expectation, because the lines below index into the list and would
    // read past its end if a property were missing.
    ASSERT_EQ(d.properties.size(), 4u);
    // A float property is stored in the x component of the same vector that holds colours and
    // vectors.
    EXPECT_EQ(d.properties[0].value.vector.x, 0.25f);
    // A colour of six hex digits has no alpha of its own and gets 1.
    EXPECT_EQ(d.properties[1].value.vector, Vector4(1, 0, 0, 1));
    EXPECT_EQ(d.properties[2].value.vector, Vector4(1, 2, 3, 4));
    EXPECT_EQ(d.properties[3].textureDefault, "black");
    EXPECT_NE(d.vertexSource.find("gl_Position"), std::string::npos);
    // The vertex source must end where the fragment section starts, or the fragment body would be
    // compiled into both stages.
    EXPECT_EQ(d.vertexSource.find("fragColor"), std::string::npos);
    EXPECT_NE(d.fragmentSource.find("fragColor"), std::string::npos);
}

TEST(ShaderFile, RejectsMalformedFiles) {
    const std::string body = "@vertex\nvoid main(){}\n@fragment\nvoid main(){}\n";
    // Each bad directive stands in front of a body that is valid by itself, so the directive is
    // the sole reason to fail. The last two cases leave out a section instead. The second string
    // need only occur somewhere in the message, which leaves the wording around it free.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"@queue sideways\n" + body, "unknown queue"},
        {"@blend glitter\n" + body, "unknown blend"},
        {"@zwrite maybe\n" + body, "on or off"},
        {"@clip 9\n" + body, "@clip takes a count"},
        {"@clip -1\n" + body, "@clip takes a count"},
        {"@property _X float\n" + body, "needs a number"},
        {"@property _X float abc\n" + body, "needs a number"},
        {"@property _X vector 1 2\n" + body, "four numbers"},
        {"@property _X texture purple\n" + body, "unknown texture default"},
        {"@property _X banana 1\n" + body, "unknown property kind"},
        {"@frobnicate\n" + body, "unknown or incomplete directive"},
        {"@variant fx_lit\n" + body, "unknown or incomplete directive"},
        {"@vertex\nvoid main(){}\n", "no @fragment"},
        {"@fragment\nvoid main(){}\n", "no @vertex"},
    };
    for (const auto& [text, expected] : cases) {
        ShaderDesc d;
        std::string error;
        EXPECT_FALSE(ParseShaderSource(text, "bad", d, &error)) << text;
        EXPECT_NE(error.find(expected), std::string::npos) << "got: " << error;
    }
    // A fullscreen pass needs no vertex section.
    ShaderDesc d;
    // The error pointer may be null when the caller doesn't want the text.
    EXPECT_TRUE(ParseShaderSource("@input none\n@fragment\nvoid main(){}\n", "pass", d, nullptr));
    EXPECT_TRUE(d.vertexSource.empty());
}

// A variant is the same shader with one macro defined ahead of both bodies, registered
// under its own name when the file loads; a fullscreen pass keeps the standard vertex stage.
TEST(ShaderFile, VariantsDefineTheirMacroAndLoadUnderTheirOwnName) {
    // The directive gives the variant's name and then its macro. It stands ahead of the property
    // line, yet the variant is expected to have that property too, so a variant is made from the
    // finished description and not from what was read so far.
    const char* text = "@blend alpha\n@variant fx_lit LIT\n@property _A float 1\n@vertex\nvoid main(){}\n"
                       "@fragment\nvoid main(){}\n";
    ShaderDesc d;
    std::string error;
    ASSERT_TRUE(ParseShaderSource(text, "fx", d, &error)) << error;
    ASSERT_EQ(d.variants.size(), 1u);
    const ShaderDesc v = ShaderVariant(d, d.variants[0]);
    EXPECT_EQ(v.name, "fx_lit");
    // The copy drops the list of variants, so a variant has none of its own.
    EXPECT_TRUE(v.variants.empty());
    EXPECT_EQ(v.state.blend, BlendMode::Alpha);
    EXPECT_EQ(v.properties.size(), 1u);
    EXPECT_EQ(v.vertexSource, "#define LIT\n" + d.vertexSource);
    EXPECT_EQ(v.fragmentSource, "#define LIT\n" + d.fragmentSource);
    EXPECT_EQ(d.fragmentSource.find("LIT"), std::string::npos);

    // With no vertex section the variant's vertex source has to stay empty. A lone define line
    // there would no longer read as a request for the standard vertex stage.
    ASSERT_TRUE(ParseShaderSource("@input none\n@variant pass_b B\n@fragment\nvoid main(){}\n", "pass", d, &error));
    EXPECT_TRUE(ShaderVariant(d, d.variants[0]).vertexSource.empty());

    Renderer r(CreateNullRenderDevice());
    const std::string path = (std::filesystem::temp_directory_path() / "glacimel_fx.shader").string();
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // renderer opens the file.
    std::ofstream(path) << text;
    const ShaderHandle base = r.LoadShaderFile(path, &error);
    // Removed before the assertion, so that a failed load leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(base.IsSet()) << error;
    EXPECT_EQ(r.FindShader("glacimel_fx"), base); // named by its file
    EXPECT_TRUE(r.FindShader("fx_lit").IsSet());
    EXPECT_NE(r.FindShader("fx_lit"), base);
}

TEST(ShaderFile, LoadingReportsUnreadableAndMalformedFiles) {
    Renderer r(CreateNullRenderDevice());
    std::string error;
    EXPECT_FALSE(r.LoadShaderFile("/no/such.shader", &error).IsSet());
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    std::string path = (std::filesystem::temp_directory_path() / "glacimel_bad.shader").string();
    std::ofstream(path) << "@blend glitter\n";
    EXPECT_FALSE(r.LoadShaderFile(path, &error).IsSet());
    EXPECT_NE(error.find("glacimel_bad.shader"), std::string::npos);
    std::filesystem::remove(path);
    // The shipped shaders all parse, and the null device reflects their uniforms.
    int shipped = 0;
    // Counts the shader files on disk, so the expected number follows the folder when shaders are
    // added or removed.
    for (const auto& f : std::filesystem::directory_iterator(GLACIMEL_ASSETS_DIR "/shaders")) shipped += f.path().extension() == ".shader";
    EXPECT_EQ(r.LoadShaderDirectory(GLACIMEL_ASSETS_DIR "/shaders"), shipped);
    // The return value is the number of programs still waiting, so 0 means that all of them were
    // built.
    EXPECT_EQ(r.WarmUpShaders(), 0);
    EXPECT_TRUE(r.ShaderReady(r.FindShader("liquid")));
}

TEST(ShaderFile, AFolderLoadedToWarmLaterWaitsUntilAskedForAll) {
    const auto dir = std::filesystem::temp_directory_path() / "glacimel_warm_later";
    std::filesystem::create_directories(dir);
    // The body tests ENG_WHITE_MAINTEX, which gives the shader a second program. With one variant
    // the file comes to four programs.
    std::ofstream(dir / "later.shader") << "@variant later_b B\n@vertex\nvoid main(){ gl_Position = vec4(a_position, 1.0); }\n"
                                           "@fragment\nvoid main(){\n#ifdef ENG_WHITE_MAINTEX\nfragColor = vec4(1.0);\n#else\n"
                                           "fragColor = vec4(0.5);\n#endif\n}\n";
    Renderer r(CreateNullRenderDevice());
    // Builds the renderer's own shaders first, so that the counts below concern just this folder.
    r.WarmUpShaders();
    // The second argument puts the folder off until later. The result counts files, so it is 1
    // although two shaders are registered.
    EXPECT_EQ(r.LoadShaderDirectory(dir.string(), true), 1);
    // The folder is gone before its shaders are warmed, so their sources must already be in
    // memory.
    std::filesystem::remove_all(dir);
    // A shader made after the folder is warmed at once again.
    ShaderDesc now;
    now.name = "now";
    now.input = VertexInput::None;
    now.fragmentSource = "void main(){ fragColor = vec4(1.0); }\n";
    const ShaderHandle eager = r.CreateShader(now);

    // Without the second argument the postponed programs are neither built nor counted: the result
    // is 0 while four of them still wait.
    EXPECT_EQ(r.WarmUpShaders(), 0);
    EXPECT_TRUE(r.ShaderReady(eager));
    for (const char* name : {"later", "later_b"}) EXPECT_FALSE(r.ShaderReady(r.FindShader(name))) << name;
    // A budget of one program builds one of the four and reports the three that are left.
    EXPECT_EQ(r.WarmUpShaders(1, true), 3); // the base, its white-texture program, the variant's two
    EXPECT_EQ(r.WarmUpShaders(1 << 30, true), 0);
    for (const char* name : {"later", "later_b"}) EXPECT_TRUE(r.ShaderReady(r.FindShader(name))) << name;
}

} // namespace eng
