// Parsing of ".shader" files: a header of @directives, then @vertex and @fragment bodies.
#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/shaders.h"

namespace eng {
namespace {

// Splits a line at blanks. Treating '\r' as a blank lets files with Windows line endings parse
// alike: "@cull  off\r" gives "@cull" and "off". There is no quoting, and a word cannot contain a
// space.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last word usually has no blank after it, so it is added here.
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// The whole word must be a number: "0.5" passes, while "0.5f" fails because parsing stops before
// the f. Unlike the stream functions, from_chars ignores the locale, so the decimal sign is always
// a point.
bool ParseFloat(const std::string& s, float& out) {
    const char* b = s.data();
    const char* e = s.data() + s.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

// Always returns false, so the parser can report and leave in one statement. A null error drops
// the message.
bool Fail(std::string* error, int line, const std::string& what) {
    if (error) *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

// A word that is not a known operator is taken as the name of a property that supplies it. A
// misspelled operator is therefore not reported, unlike a bad word in @blend or @cull.
bool ParseBlendOp(const std::string& w, RenderState& st) {
    if (w == "add") st.blendOp = BlendOp::Add;
    else if (w == "sub") st.blendOp = BlendOp::Subtract;
    else if (w == "revsub") st.blendOp = BlendOp::ReverseSubtract;
    else if (w == "min") st.blendOp = BlendOp::Min;
    else if (w == "max") st.blendOp = BlendOp::Max;
    else st.blendOpProperty = PropertyToID(w);
    return true;
}

} // namespace

// Reads the text line by line, with the current section deciding what a line means. The output is
// reset first and filled along the way, so after a failure it holds a partial result and must not
// be used.
bool ParseShaderSource(std::string_view text, std::string name, ShaderDesc& out, std::string* error) {
    out = ShaderDesc{};
    out.name = std::move(name);
    enum class Section { Header, Vertex, Fragment } section = Section::Header;
    bool sawVertex = false, sawFragment = false;
    int lineNo = 0;
    size_t pos = 0;
    // The equals sign gives empty text one pass and counts the empty line after a final newline.
    // For "a\n" the positions are 0 and 2, so lineNo ends at 2; the last step then moves pos past
    // the end and the loop stops.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        std::vector<std::string> w = Words(line);
        // Both markers are tested before the body lines, so either section can come first and each
        // ends the other. Nothing leads back to the header: a directive after a marker is copied
        // into the shader body as text.
        if (!w.empty() && w[0] == "@vertex") {
            section = Section::Vertex;
            sawVertex = true;
            // Keep the body's line numbers meaningful in compile errors.
            out.vertexSource += "#line " + std::to_string(lineNo + 1) + "\n";
            continue;
        }
        if (!w.empty() && w[0] == "@fragment") {
            section = Section::Fragment;
            sawFragment = true;
            out.fragmentSource += "#line " + std::to_string(lineNo + 1) + "\n";
            continue;
        }
        if (section == Section::Vertex) {
            out.vertexSource.append(line);
            out.vertexSource += '\n';
            continue;
        }
        if (section == Section::Fragment) {
            out.fragmentSource.append(line);
            out.fragmentSource += '\n';
            continue;
        }
        // Comments are skipped only in the header and only when they start the line, indented or
        // not. Comments in a body go to the shader compiler.
        if (w.empty() || w[0].rfind("//", 0) == 0) continue;
        const std::string& d = w[0];
        // The count includes the directive itself, so need(2) asks for one argument. A directive
        // with too few words matches no branch and ends in the last else, which is why that
        // message says "unknown or incomplete". In most directives extra words are ignored.
        auto need = [&](size_t n) { return w.size() >= n; };
        if (d == "@queue" && need(2)) {
            const std::string& q = w[1];
            // A numeric queue is cut to a whole number, so "2450.7" becomes 2450.
            float v = 0.0f;
            if (q == "background") out.renderQueue = kQueueBackground;
            else if (q == "geometry") out.renderQueue = kQueueGeometry;
            else if (q == "alphatest") out.renderQueue = kQueueAlphaTest;
            else if (q == "transparent") out.renderQueue = kQueueTransparent;
            else if (q == "overlay") out.renderQueue = kQueueOverlay;
            else if (ParseFloat(q, v)) out.renderQueue = static_cast<int>(v);
            else return Fail(error, lineNo, "unknown queue '" + q + "'");
        } else if (d == "@blend" && need(2)) {
            const std::string& b = w[1];
            if (b == "opaque") out.state.blend = BlendMode::Opaque;
            else if (b == "alpha") out.state.blend = BlendMode::Alpha;
            else if (b == "premultiplied") out.state.blend = BlendMode::Premultiplied;
            else if (b == "additive") out.state.blend = BlendMode::Additive;
            else if (b == "multiply") out.state.blend = BlendMode::Multiply;
            else if (b == "one") out.state.blend = BlendMode::One;
            else return Fail(error, lineNo, "unknown blend '" + b + "'");
        } else if (d == "@blendop" && need(2)) {
            ParseBlendOp(w[1], out.state);
        } else if ((d == "@zwrite" || d == "@colorwrite") && need(2)) {
            if (w[1] != "on" && w[1] != "off") return Fail(error, lineNo, d + " takes on or off");
            (d == "@zwrite" ? out.state.zWrite : out.state.colorWrite) = w[1] == "on";
        } else if (d == "@clip" && need(2)) {
            // Accepts a single digit and compares characters, which works only while
            // kMaxClipDistances is below ten. The word "3" gives '3' - '0' = 3.
            const std::string& c = w[1];
            if (c.size() != 1 || c[0] < '0' || c[0] > '0' + kMaxClipDistances)
                return Fail(error, lineNo, "@clip takes a count from 0 to " + std::to_string(kMaxClipDistances));
            out.state.clipDistances = c[0] - '0';
        } else if (d == "@ztest" && need(2)) {
            const std::string& z = w[1];
            if (z == "lequal") out.state.zTest = CompareFunc::LessEqual;
            else if (z == "less") out.state.zTest = CompareFunc::Less;
            else if (z == "always") out.state.zTest = CompareFunc::Always;
            else if (z == "equal") out.state.zTest = CompareFunc::Equal;
            else if (z == "greater") out.state.zTest = CompareFunc::Greater;
            else if (z == "gequal") out.state.zTest = CompareFunc::GreaterEqual;
            else return Fail(error, lineNo, "unknown ztest '" + z + "'");
        } else if (d == "@cull" && need(2)) {
            const std::string& c = w[1];
            if (c == "back") out.state.cull = CullMode::Back;
            else if (c == "front") out.state.cull = CullMode::Front;
            else if (c == "off") out.state.cull = CullMode::Off;
            else return Fail(error, lineNo, "unknown cull '" + c + "'");
        } else if (d == "@variant" && need(3)) {
            // The first word is the new shader's name and the second the symbol to define. They
            // are only recorded here; LoadShaderFile creates the shaders through ShaderVariant.
            out.variants.push_back({w[1], w[2]});
        } else if (d == "@input" && need(2)) {
            if (w[1] == "mesh") out.input = VertexInput::Mesh;
            else if (w[1] == "none") out.input = VertexInput::None;
            else return Fail(error, lineNo, "unknown input '" + w[1] + "'");
        } else if (d == "@property" && need(3)) {
            ShaderPropertyDefault p;
            p.name = w[1];
            const std::string& kind = w[2];
            if (kind == "float") {
                float v = 0.0f;
                if (!need(4) || !ParseFloat(w[3], v)) return Fail(error, lineNo, "float property needs a number");
                p.value.type = PropertyType::Float;
                // A float travels in the x component, where CreateShader reads it back.
                p.value.vector = Vector4(v, 0.0f, 0.0f, 0.0f);
            } else if (kind == "vector" || kind == "color") {
                p.value.type = PropertyType::Vector;
                // A colour is either one word starting with '#' or four numbers like a vector. The
                // length test must come first, because w[3] may not exist.
                if (kind == "color" && need(4) && w[3][0] == '#') {
                    p.value.vector = Color::FromHex(w[3]).ToVector();
                } else {
                    // The four numbers are words 3 to 6, after the directive, the name and the
                    // kind, so seven words are needed.
                    if (!need(7)) return Fail(error, lineNo, kind + " property needs four numbers");
                    for (int i = 0; i < 4; ++i)
                        if (!ParseFloat(w[3 + static_cast<size_t>(i)], p.value.vector[i]))
                            return Fail(error, lineNo, "bad number '" + w[3 + static_cast<size_t>(i)] + "'");
                }
            } else if (kind == "texture") {
                p.value.type = PropertyType::Texture;
                // Checked here so a wrong name is reported with its line number while the file is
                // parsed, and not later when CreateShader asks for the built-in texture.
                p.textureDefault = need(4) ? w[3] : "white";
                if (p.textureDefault != "white" && p.textureDefault != "black" && p.textureDefault != "gray" &&
                    p.textureDefault != "clear" && p.textureDefault != "normal" && p.textureDefault != "noise")
                    return Fail(error, lineNo, "unknown texture default '" + p.textureDefault + "'");
            } else {
                return Fail(error, lineNo, "unknown property kind '" + kind + "'");
            }
            out.properties.push_back(std::move(p));
        } else {
            return Fail(error, lineNo, "unknown or incomplete directive '" + d + "'");
        }
    }
    // These checks wait for the whole file, because sections may come in either order and @input
    // decides whether a vertex body is required. The line reported is the last one.
    if (!sawFragment) return Fail(error, lineNo, "no @fragment section");
    if (!sawVertex && out.input == VertexInput::Mesh) return Fail(error, lineNo, "no @vertex section");
    if (!sawVertex) out.vertexSource.clear(); // fullscreen shaders get the standard vertex stage
    return true;
}

// Builds a separate shader description that shares the base's queue, state, properties and bodies
// and differs in name and one define. The variant list is cleared because a variant has none of
// its own.
ShaderDesc ShaderVariant(const ShaderDesc& base, const ShaderVariantDesc& variant) {
    ShaderDesc out = base;
    out.name = variant.name;
    out.variants.clear();
    const std::string define = "#define " + variant.define + "\n";
    if (!out.vertexSource.empty()) out.vertexSource.insert(0, define); // empty: the standard fullscreen stage
    out.fragmentSource.insert(0, define);
    return out;
}

} // namespace eng
