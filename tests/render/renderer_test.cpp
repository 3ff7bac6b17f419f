// Renderer service behaviour on the null device (always runs) and, where pixels tell,
// on offscreen GL.
#include <gtest/gtest.h>

#include "engine/render/detail/renderer_state.h"
#include "engine/render/meshgen/meshgen.h"
#include "tests/render/gl_fixture.h"

namespace eng::test {

namespace {

// Drives the renderer through its handle-based interface and checks what can be observed from
// outside: handle validity, per-frame counters, CPU pixel copies and published globals on a null
// device, then real pixels on GL. The usual path is to create a mesh and a material, bracket
// AddCamera and Submit between BeginFrame and EndFrame, and only then read stats() or ReadPixels.
// Submitted items outlive their frame, which the capture tests rely on when they render between
// frames. The camera built here stands at z = -3 over opaque black, so a quad at z = 0 is 3 units
// away, a distance that the fog figures further down build on.
Camera FrontCamera(RenderTextureHandle target = {}) {
    Camera c;
    c.position = {0.0f, 0.0f, -3.0f};
    c.clearColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    c.target = target;
    return c;
}

// GoogleTest builds a new fixture object for each test, so every test here gets its own renderer
// with no frames, spares or globals left by another. The slot reuse and counter checks need that
// clean start.
class NullRenderer : public ::testing::Test {
protected:
    Renderer r{CreateNullRenderDevice()};
    const int color = PropertyToID("_Color");
};

} // namespace

// ---- handles ------------------------------------------------------------------------------

TEST_F(NullRenderer, HandlesReadInvalidAfterDestroyEvenWhenTheSlotIsReused) {
    ShaderHandle unlit = r.FindShader(kShaderUnlit);
    MeshHandle mesh = r.CreateMesh(Quad());
    TextureHandle tex = r.CreateTexture(TextureDesc{.width = 2, .height = 2});
    MaterialHandle mat = r.CreateMaterial(unlit);
    RenderTextureHandle rt = r.CreateRenderTexture({.width = 8, .height = 8});
    PropertyBlockHandle block = r.CreatePropertyBlock();
    MorphHandle morph = r.CreateMorph(mesh);
    EXPECT_TRUE(r.IsValid(mesh) && r.IsValid(tex) && r.IsValid(mat) && r.IsValid(rt) && r.IsValid(block) &&
                r.IsValid(morph));
    // The colour attachment has a texture handle of its own, though the render texture owns it. It
    // is fetched while the target is alive so that its validity can be checked again after the
    // owner is destroyed.
    TextureHandle rtColor = r.ColorTexture(rt);
    EXPECT_TRUE(r.IsValid(rtColor));

    r.DestroyMorph(morph);
    r.DestroyMesh(mesh);
    r.DestroyTexture(tex);
    r.DestroyMaterial(mat);
    r.DestroyRenderTexture(rt);
    r.DestroyPropertyBlock(block);
    EXPECT_FALSE(r.IsValid(mesh) || r.IsValid(tex) || r.IsValid(mat) || r.IsValid(rt) || r.IsValid(block) ||
                 r.IsValid(morph));
    EXPECT_FALSE(r.IsValid(rtColor)) << "attachments go with their render texture";

    // New resources take the freed slots; the stale handles must not reach them.
    MaterialHandle mat2 = r.CreateMaterial(unlit);
    // The same index proves that the slot really was reused. With equal indices, the old handle
    // can read invalid only if a handle carries something beyond its index, and that is what the
    // next check pins down.
    EXPECT_EQ(mat2.index, mat.index);
    EXPECT_FALSE(r.IsValid(mat));
    r.SetColor(mat, color, Color(1, 0, 0, 1)); // logged, ignored
    // White is the shader's default for a value nobody set. Had the red written through the stale
    // handle landed in the reused slot, it would show up here.
    EXPECT_EQ(r.GetColor(mat2, color), Color::White());
    PropertyBlockHandle block2 = r.CreatePropertyBlock();
    // Writes through the destroyed block handle. Which property or type is used does not matter,
    // since the new block must stay completely empty.
    r.SetFloat(block, color, 3.0f);
    EXPECT_TRUE(r.GetPropertyBlock(block2).empty());
    // Destroying twice is harmless.
    r.DestroyMaterial(mat);
    // The second destroy went through the stale handle, whose slot now belongs to mat2. Freeing by
    // index alone would have killed the new material.
    EXPECT_TRUE(r.IsValid(mat2));
}

// The mesh stays alive and the camera could see it, so the destroyed material is the one reason
// for the item to be skipped. The frame must still complete and simply count no draw.
TEST_F(NullRenderer, DestroyedResourcesInADrawAreSkipped) {
    MeshHandle mesh = r.CreateMesh(Quad());
    MaterialHandle mat = r.CreateMaterial(r.FindShader(kShaderUnlit));
    r.DestroyMaterial(mat);
    r.BeginFrame(100, 100, 0.0f);
    r.AddCamera(FrontCamera());
    r.Submit(DrawItem{.mesh = mesh, .material = mat});
    r.EndFrame();
    EXPECT_EQ(r.stats().drawCalls, 0);
}

// ---- frames and counters ----------------------------------------------------------------------

TEST_F(NullRenderer, CountsDrawsAndTrianglesOfVisibleItemsOnly) {
    // The quad brings one submesh of two triangles. With the extra one below, drawing both slots
    // gives 2 + 1 = 3 triangles, which is the total checked after the frame.
    MeshData two = Quad();
    two.submeshes.push_back({0, 1, 2}); // a second material slot with one triangle
    MeshHandle mesh = r.CreateMesh(two);
    MaterialHandle mat = r.CreateMaterial(r.FindShader(kShaderUnlit));
    Camera cam = FrontCamera();
    // Clears bit 5 and leaves the other bits set, so this camera sees every layer except 5.
    cam.cullingMask = ~(1u << 5);
    r.BeginFrame(100, 100, 0.0f);
    r.AddCamera(cam);
    r.Submit(DrawItem{.mesh = mesh, .subMesh = 0, .material = mat});
    r.Submit(DrawItem{.mesh = mesh, .subMesh = 1, .material = mat});
    // Fifty units to the side of a camera that is only 3 units away, far outside the view. The
    // layer and material slot are fine, so position alone rules it out.
    r.Submit(DrawItem{.mesh = mesh, .material = mat, .world = glm::translate(Matrix4(1.0f), Vector3(50, 0, 0))});
    r.Submit(DrawItem{.mesh = mesh, .material = mat, .layer = 5});
    r.Submit(DrawItem{.mesh = mesh, .subMesh = 7, .material = mat}); // no such slot
    r.EndFrame();
    const FrameStats& s = r.stats();
    EXPECT_EQ(s.drawCalls, 2);
    EXPECT_EQ(s.triangles, 3);
    // Three of the five items are not drawn, but the counter is 1: being dropped for any reason is
    // not the same as being culled. Keep that distinction when adding a new reason to skip an
    // item.
    EXPECT_EQ(s.culled, 1);
    EXPECT_EQ(s.cameras, 1);
    // Counters are per frame.
    r.BeginFrame(100, 100, 0.0f);
    r.EndFrame();
    EXPECT_EQ(r.stats().drawCalls, 0);
}

// Counts uploads over three frames with the same block: after ten setter calls, after no change,
// and after replacing the values as a set. A write only marks the block as changed; the sending is
// put off until a frame draws with it.
TEST_F(NullRenderer, PropertyBlockReachesTheDeviceOncePerFrameHoweverManySetters) {
    MeshHandle mesh = r.CreateMesh(Quad());
    MaterialHandle mat = r.CreateMaterial(r.FindShader(kShaderUnlit));
    PropertyBlockHandle block = r.CreatePropertyBlock();
    auto frame = [&](int itemsUsingBlock) {
        r.BeginFrame(100, 100, 0.0f);
        r.AddCamera(FrontCamera());
        for (int i = 0; i < itemsUsingBlock; ++i) r.Submit(DrawItem{.mesh = mesh, .material = mat, .block = block});
        r.EndFrame();
        return r.stats().blockUploads;
    };
    // Ten different values, so comparing each with the one before cannot explain a single upload.
    // Sending on every setter call would give 10, and sending per item would give 2 for the frame
    // below.
    for (int i = 0; i < 10; ++i) r.SetColor(block, color, Color(0.1f * static_cast<float>(i), 0, 0, 1));
    EXPECT_EQ(frame(2), 1);
    EXPECT_EQ(frame(2), 0) << "unchanged blocks are not sent again";
    PropertySet values;
    values.SetFloat(PropertyToID("_X"), 1.0f);
    r.SetPropertyBlock(block, values);
    // Handing over a whole property set counts as a change just as a single setter does, so the
    // block is sent once more.
    EXPECT_EQ(frame(1), 1);
    EXPECT_EQ(r.GetPropertyBlock(block).GetFloat(PropertyToID("_X")), 1.0f);
}

TEST_F(NullRenderer, MorphReblendsOnceAfterWeightChanges) {
    MeshData q = Quad();
    // Four offsets, one for each corner of the quad, each moving its vertex up by one unit at full
    // weight.
    q.blendShapes.push_back({"grow", std::vector<Vector3>(4, Vector3(0, 1, 0)), {}});
    MeshHandle mesh = r.CreateMesh(q);
    MorphHandle morph = r.CreateMorph(mesh);
    MaterialHandle mat = r.CreateMaterial(r.FindShader(kShaderUnlit));
    EXPECT_EQ(r.BlendShapeCount(mesh), 1);
    EXPECT_EQ(r.BlendShapeIndex(mesh, "grow"), 0);
    EXPECT_EQ(r.BlendShapeIndex(mesh, "shrink"), -1);
    auto frame = [&] {
        r.BeginFrame(100, 100, 0.0f);
        r.AddCamera(FrontCamera());
        r.Submit(DrawItem{.mesh = mesh, .material = mat, .morph = morph});
        r.EndFrame();
        return r.stats().meshUploads;
    };
    // The first frame has to send the mesh itself, so its count is left unchecked. It clears the
    // pending work, and the counts that follow then belong to the weight changes alone.
    frame();
    // Weights run from 0 to 100, not 0 to 1: the loop sets 20, 40, 60, 80 and 100. Only the last
    // value matters by the time the frame draws, so one blend and one upload are enough for five
    // calls.
    for (int i = 1; i <= 5; ++i) r.SetBlendShapeWeight(morph, 0, 20.0f * static_cast<float>(i));
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(frame(), 0);
    r.SetBlendShapeWeight(morph, 0, 100.0f); // same value: nothing to do
    EXPECT_EQ(frame(), 0);
    r.SetBlendShapeWeight(morph, 3, 50.0f); // no such shape: ignored
    // Reads shape 0 to show that the write to shape 3 was dropped, rather than clamped to the last
    // shape the mesh has.
    EXPECT_EQ(r.GetBlendShapeWeight(morph, 0), 100.0f);
}

TEST_F(NullRenderer, TexturePixelsUploadOnceAtTheirNextUse) {
    TextureHandle tex = r.CreateTexture(TextureDesc{.width = 4, .height = 7});
    MeshHandle mesh = r.CreateMesh(Quad());
    MaterialHandle mat = r.CreateMaterial(r.FindShader(kShaderUnlit));
    r.SetTexture(mat, PropertyToID("_MainTex"), tex);
    // Nothing is drawn in this frame, so it is no use of the texture. The upload checked at the
    // end has to come from the later frame, where the texture is drawn.
    r.BeginFrame(100, 100, 0.0f);
    r.EndFrame();
    // Fills rows 4 to 6 and applies after each one, as a caller that paints in steps would. The
    // three applies, and then two items sharing the material, must still end in a single upload.
    for (int y = 4; y < 7; ++y) {
        for (int x = 0; x < 4; ++x) r.SetPixel(tex, x, y, Color(1, 0, 0, 1));
        r.ApplyTexture(tex);
    }
    EXPECT_EQ(r.GetPixel(tex, 2, 5), Color(1, 0, 0, 1));
    // Row 3 lies just below the painted rows and still holds the transparent content the texture
    // was created with, so the edits did not spill over.
    EXPECT_EQ(r.GetPixel(tex, 2, 3), Color::Clear());
    r.SetPixel(tex, 9, 9, Color::White()); // outside: ignored
    r.BeginFrame(100, 100, 0.0f);
    r.AddCamera(FrontCamera());
    r.Submit(DrawItem{.mesh = mesh, .material = mat});
    r.Submit(DrawItem{.mesh = mesh, .material = mat});
    r.EndFrame();
    EXPECT_EQ(r.stats().textureUploads, 1);
}

// Pictures made once keep no CPU copy: resized or not, their pixels go to the device and
// are dropped there.
TEST_F(NullRenderer, ADeviceOnlyTextureKeepsNoPixelsAfterItsUpload) {
    // 64 bytes, for 4 by 4 pixels of four bytes each, all non-zero. A pixel read that answers
    // clear therefore cannot be mistaken for this content.
    const std::vector<uint8_t> red(4 * 4 * 4, 200);
    TextureHandle tex = r.CreateTexture(TextureDesc{.width = 4, .height = 4, .keepPixels = false}, red.data());
    ASSERT_TRUE(r.IsValid(tex));
    // The pointer is dereferenced without a check, because a live texture without a CPU copy
    // answers with an empty vector and not with null. The copy is already gone here, before any
    // frame has run.
    EXPECT_TRUE(r.GetTexturePixels(tex)->empty());
    EXPECT_EQ(r.GetPixel(tex, 1, 1), Color::Clear());
    r.SetPixel(tex, 1, 1, Color::White()); // nothing to edit: ignored
    MeshHandle mesh = r.CreateMesh(Quad());
    MaterialHandle mat = r.CreateMaterial(r.FindShader(kShaderUnlit));
    r.SetTexture(mat, PropertyToID("_MainTex"), tex);
    // An empty frame closes the counting of whatever creation sent to the device, so the single
    // upload checked after the next frame is the one caused by the resize.
    r.BeginFrame(100, 100, 0.0f);
    r.EndFrame();
    // Null means that no new picture comes with the new size. The resize still costs one upload,
    // and afterwards the texture must again hold no CPU pixels.
    r.ResizeTexture(tex, 8, 8, nullptr);
    r.BeginFrame(100, 100, 0.0f);
    r.AddCamera(FrontCamera());
    r.Submit(DrawItem{.mesh = mesh, .material = mat});
    r.EndFrame();
    EXPECT_EQ(r.stats().textureUploads, 1) << "the resized pixels";
    EXPECT_TRUE(r.GetTexturePixels(tex)->empty());
}

// A full-screen multisampled capture target is too big to keep as a spare.
TEST_F(NullRenderer, LargeTemporaryTargetsAreNotKeptAsSpares) {
    // 540 x 960 pixels at 8 samples come to 4,147,200 samples, against 4,096 for the small target
    // below. Releasing the big one destroys it, while the small one stays valid after its release
    // because the pool keeps it for the next request.
    RenderTextureHandle big = r.GetTemporary(540, 960, true, 8);
    r.ReleaseTemporary(big);
    EXPECT_FALSE(r.IsValid(big));
    RenderTextureHandle small = r.GetTemporary(64, 64);
    r.ReleaseTemporary(small);
    EXPECT_TRUE(r.IsValid(small));
}

TEST_F(NullRenderer, CopiedMaterialsDoNotShareValues) {
    // The queue and the colour are set before the copy, and only the copy is changed afterwards.
    // Equal queues show that the state was copied; different colours show that the two then hold
    // separate storage.
    MaterialHandle original = r.CreateMaterial(r.FindShader(kShaderToon), "skin");
    r.SetRenderQueue(original, 2100);
    r.SetColor(original, color, Color(0, 1, 0, 1));
    MaterialHandle copy = r.CopyMaterial(original);
    r.SetColor(copy, color, Color(1, 0, 0, 1));
    EXPECT_EQ(r.GetColor(original, color), Color(0, 1, 0, 1));
    EXPECT_EQ(r.GetColor(copy, color), Color(1, 0, 0, 1));
    EXPECT_EQ(r.GetShader(copy), r.GetShader(original));
    EXPECT_EQ(r.GetRenderQueue(copy), 2100);
    // Unset values answer the shader's default.
    EXPECT_EQ(r.GetColor(copy, PropertyToID("_ShadeColor")), Color::White());
    // The texture was never set on either material, so this answers from what the shader declares
    // and not from the values stored in the material.
    EXPECT_TRUE(r.HasProperty(copy, PropertyToID("_MainTex")));
    EXPECT_FALSE(r.HasProperty(copy, PropertyToID("_NoSuchThing")));
}

// Indices are checked by whole triangles when a mesh is created or updated: a triangle with one
// bad index is dropped and its neighbours stay. The device therefore never gets an index past the
// end of the vertex data.
TEST_F(NullRenderer, CorruptIndicesAreDroppedNotDrawn) {
    MeshData bad = Quad();
    // The quad's own two triangles are valid; the added one names vertex 99, which a four-corner
    // quad does not have. The count stays at 2 rather than rising to 3 or falling to 0.
    bad.submeshes[0].insert(bad.submeshes[0].end(), {0, 1, 99});
    MeshHandle mesh = r.CreateMesh(bad);
    EXPECT_EQ(r.MeshTriangleCount(mesh), 2);
    MeshHandle dyn = r.CreateDynamicMesh();
    std::vector<Vertex> v(3);
    // With three vertices the highest valid index is 2, so the 5 spoils the only triangle and the
    // mesh ends up empty. The update after this one must bring the same mesh back to a drawable
    // state.
    std::vector<uint32_t> i = {0, 1, 5};
    r.UpdateMeshVertices(dyn, v, i);
    EXPECT_EQ(r.MeshTriangleCount(dyn), 0);
    i = {0, 1, 2, 2};
    r.UpdateMeshVertices(dyn, v, i); // a trailing partial triangle is ignored
    EXPECT_EQ(r.MeshTriangleCount(dyn), 1);
}

// The null device draws nothing, so a capture is filled with the camera's clear colour. Callers
// still get a valid texture of the requested size with pixels they can read.
TEST_F(NullRenderer, CaptureAnswersThePlaceholderOfTheClearColour) {
    Camera cam = FrontCamera();
    cam.clearColor = Color::FromHex("#FF8DB6");
    TextureHandle shot = r.Capture(cam, 24, 12);
    ASSERT_TRUE(r.IsValid(shot));
    EXPECT_EQ(r.GetTextureDesc(shot)->width, 24);
    EXPECT_EQ(r.GetTextureDesc(shot)->filter, FilterMode::Point);
    // The clear colour passes through 8-bit storage, so the match allows one step of rounding.
    EXPECT_LE(ColorDistance(r.GetPixel(shot, 3, 3), cam.clearColor), 1);
    // The temporary target went back to the pool.
    RenderTextureHandle a = r.GetTemporary(24, 12);
    RenderTextureHandle b = r.GetTemporary(24, 12);
    // Two targets of the same size that are in use together must never be the same one. After its
    // release, the first is handed out again under an unchanged handle, which shows that the pool
    // reuses it instead of making a third.
    EXPECT_FALSE(a == b);
    r.ReleaseTemporary(a);
    EXPECT_EQ(r.GetTemporary(24, 12), a);
}

// A picture handed over whole becomes the CPU copy as it is; one that is only shown
// keeps none.
TEST_F(NullRenderer, ACaptureKeepsItsPixelsOnlyWhenAsked) {
    Image img;
    img.width = 2;
    img.height = 2;
    img.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255};
    // Copied before the move, since handing the image over leaves it empty. That emptiness is
    // checked too: the texture takes the pixel storage over instead of duplicating it.
    const std::vector<uint8_t> expected = img.pixels;
    TextureHandle taken = r.CreateTexture(std::move(img), TextureDesc{});
    EXPECT_TRUE(img.empty());
    ASSERT_TRUE(r.IsValid(taken));
    EXPECT_EQ(*r.GetTexturePixels(taken), expected);
    // Pixels are four bytes each in row order, so x = 1, y = 0 is the second group of four bytes,
    // 0 255 0 255, which is green.
    EXPECT_EQ(r.GetPixel(taken, 1, 0), Color(0, 1, 0, 1));

    Camera cam = FrontCamera();
    cam.clearColor = Color::FromHex("#FF8DB6");
    TextureHandle shown = r.Capture(cam, 24, 12, 1, /*keepPixels=*/false);
    ASSERT_TRUE(r.IsValid(shown));
    EXPECT_EQ(r.GetTextureDesc(shown)->width, 24);
    EXPECT_TRUE(r.GetTexturePixels(shown)->empty());
    TextureHandle kept = r.Capture(cam, 24, 12);
    // A capture keeps its pixels unless told otherwise: 24 x 12 pixels of four bytes, 1,152 in
    // all.
    EXPECT_EQ(r.GetTexturePixels(kept)->size(), 24u * 12u * 4u);
}

// The target is valid while the commands are recorded and is destroyed before they run. Recorded
// handles must therefore be checked at execution, and the draw must not fall through to some other
// target.
TEST_F(NullRenderer, CommandBufferToADestroyedTargetDrawsNothing) {
    RenderTextureHandle rt = r.CreateRenderTexture({.width = 8, .height = 8});
    MeshHandle mesh = r.CreateMesh(Quad());
    MaterialHandle mat = r.CreateMaterial(r.FindShader(kShaderUnlit));
    CommandBuffer cb("paint");
    cb.SetRenderTarget(rt);
    cb.ClearRenderTarget(true, true, Color::White());
    cb.DrawMesh(mesh, Matrix4(1.0f), mat);
    r.DestroyRenderTexture(rt);
    // Command buffers can run outside a frame, so the running counters are read here and not those
    // of the last finished frame. Comparing with the value from before avoids assuming that it
    // starts at zero.
    int before = r.currentStats().drawCalls;
    r.ExecuteCommandBuffer(cb);
    EXPECT_EQ(r.currentStats().drawCalls, before);
}

TEST_F(NullRenderer, GlobalsAndLightingArePublished) {
    const int mix = PropertyToID("_mixFac");
    r.SetGlobalFloat(mix, 0.25f);
    EXPECT_EQ(r.GetGlobalFloat(mix), 0.25f);
    Lighting l;
    l.direction = Vector3(0.0f, -1.0f, 0.0f);
    r.SetLighting(l);
    // The light shines straight down, but the published vector points up: shaders get the
    // direction towards the light, so the sign is flipped on the way. The w component is 0.
    EXPECT_EQ(r.GetGlobalVector(PropertyToID("_LightDir")), Vector4(0.0f, 1.0f, 0.0f, 0.0f));
}

// ---- pixels on GL ----------------------------------------------------------------------------------

class GlRenderer : public GlTest {
protected:
    // Draws one frame with the shared quad and returns the pixels. The target is made on the first
    // call and reused by later calls in the same test; the camera clears it to black each time, so
    // no call sees the picture of the one before. Callers read pixel (8, 8), the middle of the 16
    // by 16 image.
    Image DrawOne(MaterialHandle mat, PropertyBlockHandle block = {}) {
        if (!rt_.IsSet()) rt_ = r().CreateRenderTexture({.width = 16, .height = 16, .depth = true});
        r().BeginFrame(16, 16, 0.0f);
        r().AddCamera(FrontCamera(rt_));
        r().Submit(DrawItem{.mesh = quad_, .material = mat, .block = block});
        r().EndFrame();
        return r().ReadPixels(rt_);
    }
    // A yellow quad submitted last frame, and a camera that sees it over blue: what a
    // capture taken between frames shows.
    Camera YellowQuadOverBlue() {
        MaterialHandle mat = r().CreateMaterial(r().FindShader(kShaderUnlit));
        r().SetColor(mat, color, Color(1, 1, 0, 1));
        // This frame has no camera, so nothing is drawn. It exists to leave the quad in the
        // renderer's list of submitted items, where a later capture finds it.
        r().BeginFrame(16, 16, 0.0f);
        r().Submit(DrawItem{.mesh = quad_, .material = mat});
        r().EndFrame();
        Camera cam = FrontCamera();
        cam.clearColor = Color(0, 0, 1, 1);
        return cam;
    }
    void SetUp() override {
        GlTest::SetUp();
        // A skip raised in the base set-up does not stop this function, as the call simply returns
        // here. Without the check, the mesh would be created on a renderer that a skipped test may
        // not have.
        if (!IsSkipped()) quad_ = r().CreateMesh(Quad(3.0f));
    }
    MeshHandle quad_;
    RenderTextureHandle rt_;
    const int color = PropertyToID("_Color");
};

// Each step adds a value one level higher and leaves the lower ones in place, so every colour read
// proves that the new level wins over all those below it: white, then green, red and blue.
TEST_F(GlRenderer, ValuesResolveBlockThenMaterialThenGlobalThenDefault) {
    MaterialHandle mat = r().CreateMaterial(r().FindShader(kShaderUnlit));
    EXPECT_LE(ColorDistance(DrawOne(mat).GetPixel(8, 8), Color::White()), 1) << "shader default";
    r().SetGlobalColor(color, Color(0, 1, 0, 1));
    EXPECT_LE(ColorDistance(DrawOne(mat).GetPixel(8, 8), Color(0, 1, 0)), 1) << "global";
    r().SetColor(mat, color, Color(1, 0, 0, 1));
    EXPECT_LE(ColorDistance(DrawOne(mat).GetPixel(8, 8), Color(1, 0, 0)), 1) << "material";
    PropertyBlockHandle block = r().CreatePropertyBlock();
    // Blue goes 0.2, 0.4, 0.6, 0.8, 1.0. The picture must show the last of them, and the single
    // block upload shows that the four before it never reached the device.
    for (int i = 0; i < 5; ++i) r().SetColor(block, color, Color(0, 0, 0.2f * static_cast<float>(i + 1), 1));
    EXPECT_LE(ColorDistance(DrawOne(mat, block).GetPixel(8, 8), Color(0, 0, 1)), 1) << "block, last value";
    EXPECT_EQ(r().stats().blockUploads, 1);
}

TEST(DrawOrder, OpaqueGoesFrontToBackByItsFarSideTransparentBackToFront) {
    using detail::VisibleItem;
    // Builds an item with just the fields the sort looks at. The far side is the centre depth plus
    // the radius, and the id records where the item stood before sorting.
    auto item = [](uint32_t id, int queue, uint32_t shader, float depth, float radius) {
        VisibleItem v;
        v.queue = queue;
        v.shader = shader;
        v.material = shader;
        v.depth = depth;
        v.farDepth = depth + radius;
        v.item = id;
        return v;
    };
    std::vector<VisibleItem> visible = {
        item(0, kQueueGeometry, 0, 4.0f, 20.0f),   // the ground: centre near, spans the view
        item(1, kQueueGeometry, 1, 6.0f, 1.0f),    // a prop standing on it
        item(2, kQueueGeometry, 1, 3.0f, 0.5f),    // a nearer prop
        item(3, kQueueGeometry, 2, 3.0f, 0.5f),    // as near, another shader: after its tie
        item(4, kQueueBackground, 0, 50.0f, 1.0f), // an earlier queue first, however far
        item(5, kQueueTransparent, 3, 2.0f, 0.1f),
        item(6, kQueueTransparent, 3, 8.0f, 0.1f), // farther glass first
    };
    detail::SortVisible(visible);
    std::vector<uint32_t> order;
    for (const VisibleItem& v : visible) order.push_back(v.item);
    // Far sides of the opaque items are 24 for item 0, 7 for item 1 and 3.5 for items 2 and 3,
    // whose tie the lower shader settles. By centre depth the ground, at 4, would come before the
    // prop at 6 and be shaded where the prop then covers it. Item 4 leads through its queue, and
    // the transparent pair ends the list with depth 8 before 2.
    EXPECT_EQ(order, (std::vector<uint32_t>{4, 2, 3, 1, 0, 6, 5}));
}

TEST_F(GlRenderer, TransparentItemsDrawBackToFront) {
    // At z = -1 this quad is 2 units from the camera, while the fixture's quad at z = 0 is 3 units
    // away. Both cover the centre pixel.
    MeshHandle nearQuad = r().CreateMesh(Quad(3.0f, -1.0f));
    MaterialHandle red = r().CreateMaterial(r().FindShader(kShaderUnlit));
    RenderState alpha;
    alpha.blend = BlendMode::Alpha;
    alpha.zWrite = false;
    r().SetRenderState(red, alpha);
    r().SetRenderQueue(red, kQueueTransparent);
    // Copied after the blend state and queue are set but before the colours, so the two materials
    // differ only in colour and the draw order alone decides the mix.
    MaterialHandle blue = r().CopyMaterial(red);
    r().SetColor(red, color, Color(1, 0, 0, 0.5f));
    r().SetColor(blue, color, Color(0, 0, 1, 0.5f));
    RenderTextureHandle rt = r().CreateRenderTexture({.width = 16, .height = 16, .depth = true});
    r().BeginFrame(16, 16, 0.0f);
    r().AddCamera(FrontCamera(rt));
    r().Submit(DrawItem{.mesh = nearQuad, .material = red}); // submitted first, but nearer
    r().Submit(DrawItem{.mesh = quad_, .material = blue});
    r().EndFrame();
    // Blue over black gives 0.5 blue; red over that gives 0.5 red and leaves 0.5 x 0.5 = 0.25
    // blue. Drawn in submission order the two numbers would be swapped, so the checks do tell the
    // orders apart.
    Color c = r().ReadPixels(rt).GetPixel(8, 8);
    // Far blue first, near red over it: red 0.5, blue 0.25.
    EXPECT_NEAR(c.r, 0.5f, 0.02f);
    EXPECT_NEAR(c.b, 0.25f, 0.02f);
}

TEST_F(GlRenderer, BlendShapeWeightsMoveTheVertices) {
    MeshData q = Quad(1.0f);
    // Shape 0 pushes the whole quad 1.5 units right, out of the centre pixel.
    q.blendShapes.push_back({"slide", std::vector<Vector3>(4, Vector3(1.5f, 0, 0)), {}});
    MeshHandle mesh = r().CreateMesh(q);
    MorphHandle morph = r().CreateMorph(mesh);
    MaterialHandle mat = r().CreateMaterial(r().FindShader(kShaderUnlit));
    RenderTextureHandle rt = r().CreateRenderTexture({.width = 16, .height = 16, .depth = true});
    auto centre = [&] {
        r().BeginFrame(16, 16, 0.0f);
        r().AddCamera(FrontCamera(rt));
        r().Submit(DrawItem{.mesh = mesh, .material = mat, .morph = morph});
        r().EndFrame();
        return r().ReadPixels(rt).GetPixel(8, 8);
    };
    // A new morph starts with its weights at zero, so the quad still covers the centre. At full
    // weight the one-unit quad spans x from 1.0 to 2.0 and the centre pixel shows the black clear
    // colour.
    EXPECT_EQ(centre(), Color::White());
    r().SetBlendShapeWeight(morph, 0, 100.0f);
    EXPECT_EQ(centre(), Color::Black());
}

TEST_F(GlRenderer, ABrokenShaderDrawsMagentaAndReportsItsError) {
    ShaderDesc bad;
    bad.name = "broken";
    bad.vertexSource = "void main() { gl_Position = vec4(a_position, 1.0); }";
    bad.fragmentSource = "void main() { fragColor = undefined_thing; }";
    ShaderHandle s = r().CreateShader(bad);
    MaterialHandle mat = r().CreateMaterial(s);
    // The draw comes before the questions about the shader's state. A shader that fails to build
    // must not stop the frame: its items are drawn in solid magenta, so the mistake is visible on
    // screen.
    Color c = DrawOne(mat).GetPixel(8, 8);
    EXPECT_EQ(c, Color(1, 0, 1, 1));
    EXPECT_FALSE(r().ShaderReady(s));
    // The error has to carry the compiler's own message. Finding the unknown identifier in it is a
    // check that does not depend on a driver's exact wording.
    EXPECT_NE(r().ShaderError(s).find("undefined_thing"), std::string::npos);
}

TEST_F(GlRenderer, CaptureRendersTheRetainedItemsIntoAPicture) {
    // Between frames: what was last submitted, seen through any camera.
    Camera cam = YellowQuadOverBlue();
    TextureHandle shot = r().Capture(cam, 40, 20);
    EXPECT_LE(ColorDistance(r().GetPixel(shot, 20, 10), Color(1, 1, 0)), 1);
    // The corner shows the clear colour of the camera passed in, not of one from the earlier
    // frame, which had none.
    EXPECT_LE(ColorDistance(r().GetPixel(shot, 0, 0), Color(0, 0, 1)), 1);
    Image img = r().CaptureImage(cam, 40, 20, 4); // multisampled, resolved on read
    EXPECT_LE(ColorDistance(img.GetPixel(20, 10), Color(1, 1, 0)), 1);
}

// A picture kept on the GPU only still draws what was captured.
TEST_F(GlRenderer, ADeviceOnlyCaptureDrawsWhatItSaw) {
    Camera cam = YellowQuadOverBlue();
    TextureHandle shot = r().Capture(cam, 40, 20, 4, /*keepPixels=*/false);
    ASSERT_TRUE(r().IsValid(shot));
    EXPECT_TRUE(r().GetTexturePixels(shot)->empty());
    // Shown on a full-screen quad, the picture reads back as the scene it was taken of.
    MaterialHandle show = r().CreateMaterial(r().FindShader(kShaderUnlit));
    r().SetColor(show, color, Color::White());
    r().SetTexture(show, PropertyToID("_MainTex"), shot);
    // An orthographic size of 1 is half the view height, so 2 units fill the 20 rows and a quad 2
    // units wide covers 20 of the 40 columns, 10 to 30. The wide capture is squeezed into that
    // square.
    MeshHandle screen = r().CreateMesh(Quad(2.0f));
    Camera ortho = cam;
    ortho.orthographic = true;
    ortho.orthographicSize = 1.0f;
    ortho.clearColor = Color(0, 0, 0, 1);
    // Passing an explicit item list draws only those items. The yellow quad that is still retained
    // from the earlier frame would otherwise appear in this picture as well.
    Image seen = r().CaptureImage(ortho, 40, 20, 1, std::vector<DrawItem>{{.mesh = screen, .material = show}});
    EXPECT_LE(ColorDistance(seen.GetPixel(20, 10), Color(1, 1, 0)), 2);
    // Just inside the quad's corner, where the captured scene was blue. The second camera clears
    // to black, so a quad that missed this pixel or an empty texture would not pass. The tolerance
    // is 2 because the colour is rounded in both the capture and the redraw.
    EXPECT_LE(ColorDistance(seen.GetPixel(11, 1), Color(0, 0, 1)), 2); // the quad spans x 10..30: its corner
}

TEST_F(GlRenderer, ScreenFrameDrawsCamerasInDepthOrderThenOverlays) {
    MaterialHandle red = r().CreateMaterial(r().FindShader(kShaderUnlit));
    r().SetColor(red, color, Color(1, 0, 0, 1));
    MeshHandle small = r().CreateMesh(Quad(1.0f));
    Camera back = FrontCamera();
    back.clearColor = Color(0, 0, 1, 1);
    // Cameras run from low to high depth. The negative value puts this one before the other, which
    // keeps the default.
    back.depth = -1.0f;
    back.depthTexture = true; // copied from the screen's own depth buffer
    Camera overlayCam = FrontCamera();
    // Clearing depth alone keeps the colours the back camera left on screen, while its depths
    // cannot hide what this camera draws.
    overlayCam.clearFlags = ClearFlags::Depth;
    // Sees only layer 3, so the first quad is not drawn a second time. The back camera keeps the
    // default mask and sees both quads.
    overlayCam.cullingMask = 1u << 3;
    overlayCam.viewport = Rect{0.5f, 0.0f, 0.5f, 1.0f};
    Batch2D hud;
    hud.Begin(Vector2(64.0f, 64.0f));
    // Covers rows 56 to 63 across the full width, so pixel (32, 60) lies inside it and the centre
    // pixel does not.
    hud.PushRect(Rect{0, 56, 64, 8}, Color(0, 1, 0, 1));
    r().BeginFrame(64, 64, 0.0f);
    r().AddCamera(overlayCam); // added first, drawn second (depth order)
    r().AddCamera(back);
    r().Submit(DrawItem{.mesh = small, .material = red});
    r().Submit(DrawItem{.mesh = small, .material = red, .world = glm::translate(Matrix4(1.0f), Vector3(0.6f, 0, 0)), .layer = 3});
    r().SubmitOverlay(hud);
    r().EndFrame();
    Image img = r().ReadScreen();
    MaybeDump(img, "screen_frame");
    EXPECT_EQ(img.GetPixel(32, 32), Color(1, 0, 0, 1));
    EXPECT_EQ(img.GetPixel(2, 30), Color(0, 0, 1, 1)) << "the back camera's clear";
    EXPECT_EQ(img.GetPixel(32, 60), Color(0, 1, 0, 1)) << "the overlay, over everything";
    EXPECT_EQ(r().stats().cameras, 2);
    // The back camera draws both quads, the overlay camera draws the one on layer 3, and the batch
    // adds one more: 2 + 1 + 1 = 4.
    EXPECT_EQ(r().stats().drawCalls, 4) << "both items in the back camera, one in the other, the overlay";
}

// Finds the shading bands without fixing their colours: it collects the brightness of the sphere's
// pixels, looks for local maxima that hold a real share of them, and expects three. The bands can
// be retuned freely as long as they stay distinct and cover most of the sphere.
TEST_F(GlRenderer, ToonShadingFallsIntoThreeBands) {
    MeshHandle sphere = r().CreateMesh(meshgen::Sphere(1.0f, 64, 32));
    MaterialHandle mat = r().CreateMaterial(r().FindShader(kShaderToon));
    Lighting light;
    light.rimStrength = 0.0f; // the rim would add a gradient at the edge
    r().SetLighting(light);
    RenderTextureHandle rt = r().CreateRenderTexture({.width = 128, .height = 128, .depth = true});
    Camera cam = FrontCamera(rt);
    cam.position = {0.0f, 0.0f, -4.0f};
    r().BeginFrame(128, 128, 0.0f);
    r().AddCamera(cam);
    r().Submit(DrawItem{.mesh = sphere, .material = mat});
    r().EndFrame();
    Image img = r().ReadPixels(rt);
    // Brightness histogram of the sphere's pixels: three plateaus hold most of them.
    std::vector<int> hist(256, 0);
    int total = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            Color c = img.GetPixel(x, y);
            if (c.r + c.g + c.b < 0.05f) continue; // background
            // The mean of the channels is at most 1, so the rounded index tops out at 255 and
            // stays inside the 256 bins.
            ++hist[static_cast<size_t>((c.r + c.g + c.b) / 3.0f * 255.0f + 0.5f)];
            ++total;
        }
    std::vector<int> peaks;
    // A level counts as a peak when no level within 12 steps holds more pixels and the five levels
    // around it hold over a twentieth of the total. The second condition is needed because in an
    // empty stretch nothing is higher either, so each of its levels would pass the first.
    for (int v = 0; v < 256; ++v) {
        int around = 0;
        for (int k = std::max(0, v - 2); k <= std::min(255, v + 2); ++k) around += hist[static_cast<size_t>(k)];
        bool isMax = true;
        for (int k = std::max(0, v - 12); k <= std::min(255, v + 12); ++k)
            if (hist[static_cast<size_t>(k)] > hist[static_cast<size_t>(v)]) isMax = false;
        if (isMax && around > total / 20) peaks.push_back(v);
    }
    // Stops the test if the sphere hardly showed. The shares below are relative to the total, so
    // they would mean little for a handful of pixels.
    ASSERT_GT(total, 2000);
    EXPECT_EQ(peaks.size(), 3u) << "lit, middle and shade bands";
    int inPeaks = 0;
    for (int p : peaks)
        for (int k = std::max(0, p - 3); k <= std::min(255, p + 3); ++k) inPeaks += hist[static_cast<size_t>(k)];
    // Widens each peak to three levels either side and asks for more than 70 percent of the
    // pixels. Smooth shading could also produce a few maxima, but it would leave far more pixels
    // between them.
    EXPECT_GT(inPeaks, total * 7 / 10) << "most pixels sit on a band, not between";
    // The key light comes from the upper left: that side is brighter.
    EXPECT_GT(img.GetPixel(40, 88).r, img.GetPixel(88, 40).r + 0.1f);
}

// Toon and the interface skip the texture fetch when _MainTex is white; a texture set
// anywhere (material, block, a batch's image) must still be sampled.
TEST_F(GlRenderer, ATextureSetOnTheMaterialOrABlockIsSampledWhateverTheWhiteDefault) {
    Image redPixel;
    redPixel.width = redPixel.height = 1;
    redPixel.pixels = {255, 0, 0, 255};
    const TextureHandle red = r().CreateTexture(redPixel);
    const int mainTex = PropertyToID("_MainTex");
    MaterialHandle tinted = r().CreateMaterial(r().FindShader(kShaderToon));
    r().SetColor(tinted, color, Color(1, 0, 0, 1));
    // The reference is a red tint over the default white texture. A red texture under the default
    // white tint must multiply out to the same colour, so the later checks need no knowledge of
    // the toon lighting.
    const Color expected = DrawOne(tinted).GetPixel(8, 8); // white texture, red colour
    // Makes sure the reference is really red. If it were black or grey, the comparisons below
    // could succeed without any texture being sampled.
    ASSERT_GT(expected.r, 0.3f);
    ASSERT_LT(expected.g, 0.5f * expected.r);

    MaterialHandle textured = r().CreateMaterial(r().FindShader(kShaderToon));
    r().SetTexture(textured, mainTex, red);
    EXPECT_LE(ColorDistance(DrawOne(textured).GetPixel(8, 8), expected), 2) << "material texture";
    // This material has no texture of its own, so only the block can bring one. A decision to skip
    // sampling taken from the material alone would draw it white here.
    MaterialHandle plain = r().CreateMaterial(r().FindShader(kShaderToon));
    PropertyBlockHandle block = r().CreatePropertyBlock();
    r().SetTexture(block, mainTex, red);
    EXPECT_LE(ColorDistance(DrawOne(plain, block).GetPixel(8, 8), expected), 2) << "block texture";
    // The same material without the block must go back to skipping the texture. Green has to rise
    // again, which it would not if the block's choice stuck to the material.
    EXPECT_GT(DrawOne(plain).GetPixel(8, 8).g, expected.g + 0.2f) << "the white default after the block is gone";

    // The interface: a red image next to a plain white panel in one batch.
    RenderTextureHandle rt = r().CreateRenderTexture({.width = 32, .height = 16});
    Batch2D batch;
    batch.Begin(Vector2(32.0f, 16.0f));
    batch.PushRect(Rect{0.0f, 0.0f, 16.0f, 16.0f}, Color::White());
    // The panel fills columns 0 to 15 and the image 16 to 31. As both sit in one batch, a white
    // panel that comes first must not settle the question of sampling for the image after it.
    batch.PushImage(red, Rect{16.0f, 0.0f, 16.0f, 16.0f}, Color::White());
    r().DrawBatch2D(batch, rt);
    const Image ui = r().ReadPixels(rt);
    EXPECT_LE(ColorDistance(ui.GetPixel(8, 8), Color::White()), 1);
    EXPECT_LE(ColorDistance(ui.GetPixel(24, 8), Color(1, 0, 0)), 1);
}

// The depth copy stalls the rasteriser mid-frame, so it is made only for a transparent draw
// of the camera that samples it; the draw sees the opaque pass's depth.
TEST_F(GlRenderer, CameraDepthTextureIsMadeForTheTransparentDrawsThatSampleIt) {
    // A shader that shows the camera's depth copy as grey. It ignores the depth test and writes no
    // depth, so every pixel its quad covers is painted, including those where nothing opaque was
    // drawn.
    const char* readerSource = R"(
@queue transparent
@zwrite off
@ztest always
@vertex
void main() { gl_Position = WorldToClip(ObjectToWorldPos(a_position)); }
@fragment
uniform sampler2D _CameraDepthTexture;
void main() { fragColor = vec4(vec3(texelFetch(_CameraDepthTexture, ivec2(gl_FragCoord.xy), 0).r), 1.0); }
)";
    ShaderDesc desc;
    std::string error;
    ASSERT_TRUE(ParseShaderSource(readerSource, "depth reader", desc, &error)) << error;
    MaterialHandle reader = r().CreateMaterial(r().CreateShader(desc));
    MaterialHandle opaque = r().CreateMaterial(r().FindShader(kShaderUnlit));
    // Uses the same shader as the opaque quad and is only moved to the transparent queue. Compared
    // with the reader, it shows that a transparent item alone does not bring about the copy; the
    // sampling does.
    MaterialHandle glassy = r().CreateMaterial(r().FindShader(kShaderUnlit));
    r().SetRenderQueue(glassy, kQueueTransparent);
    RenderTextureHandle rt = r().CreateRenderTexture({.width = 16, .height = 16, .depth = true});
    Camera cam = FrontCamera(rt);
    cam.depthTexture = true;
    MeshHandle small = r().CreateMesh(Quad(1.0f));
    // Eight units wide and drawn 2 units from the camera, large enough to reach the corner pixel
    // that is read at the end.
    MeshHandle full = r().CreateMesh(Quad(8.0f));
    const int depthId = PropertyToID("_CameraDepthTexture");
    auto frame = [&](MaterialHandle transparent) {
        r().BeginFrame(16, 16, 0.0f);
        r().AddCamera(cam);
        r().Submit(DrawItem{.mesh = small, .material = opaque});
        r().Submit(DrawItem{.mesh = full, .material = transparent,
                            .world = glm::translate(Matrix4(1.0f), Vector3(0.0f, 0.0f, -1.0f))});
        r().EndFrame();
    };
    // The frame without a reader has to come first. The check is that the global texture is still
    // unset, and a frame with the reader would already have published one.
    frame(glassy);
    EXPECT_FALSE(r().IsValid(r().GetGlobalTexture(depthId))) << "no draw samples it: no copy";
    frame(reader);
    EXPECT_TRUE(r().IsValid(r().GetGlobalTexture(depthId)));
    Image img = r().ReadPixels(rt);
    EXPECT_LT(img.GetPixel(8, 8).r, 0.999f) << "the opaque quad is nearer than the far plane";
    // Perspective depth is not linear: an object only 3 units away already stores a value in the
    // upper half of the range, so the expected value lies between 0.5 and the cleared 1.0.
    EXPECT_GT(img.GetPixel(8, 8).r, 0.5f);
    EXPECT_EQ(img.GetPixel(0, 0).r, 1.0f) << "nothing opaque there: the cleared depth";
}

// ---- fog and sky ---------------------------------------------------------------------------------

TEST_F(NullRenderer, ASkyMustBeAFullScreenMaterialAndCostsOneDrawWithoutUploads) {
    MaterialHandle meshMaterial = r.CreateMaterial(r.FindShader(kShaderUnlit));
    MaterialHandle sky = r.CreateMaterial(r.FindShader(kShaderSky));
    r.SetSky(meshMaterial);
    // The refused material leaves the sky unset; it is neither stored nor drawn later. The valid
    // one below then goes in as usual.
    EXPECT_FALSE(r.sky().IsSet()) << "a mesh shader cannot fill the screen";
    r.SetSky(sky);
    EXPECT_EQ(r.sky(), sky);
    MeshHandle quad = r.CreateMesh(Quad(1.0f));
    auto frame = [&](ClearFlags flags) {
        Camera cam = FrontCamera();
        cam.clearFlags = flags;
        r.BeginFrame(16, 16, 0.0f);
        r.AddCamera(cam);
        r.Submit(DrawItem{.mesh = quad, .material = meshMaterial});
        r.EndFrame();
        return r.stats();
    };
    // The result of this first frame is dropped on purpose. It takes the uploads of the new mesh
    // and materials, so the zero expected of the next frame is about the sky alone.
    frame(ClearFlags::Skybox);
    const FrameStats withSky = frame(ClearFlags::Skybox);
    EXPECT_EQ(withSky.drawCalls, frame(ClearFlags::Color).drawCalls + 1);
    EXPECT_EQ(withSky.uploads(), 0);
    // An empty handle removes the sky. The camera still asks for a skybox, but only the quad is
    // drawn.
    r.SetSky({});
    EXPECT_EQ(frame(ClearFlags::Skybox).drawCalls, 1) << "no sky: a plain clear";
}

TEST_F(NullRenderer, FogIsPublishedAsTwoGlobalsAndOffIsModeZero) {
    const int params = PropertyToID("_FogParams");
    EXPECT_EQ(r.GetGlobalVector(params).x, 0.0f) << "no fog by default";
    r.SetFog(Fog{.enabled = true, .color = Color(1, 0, 0, 1), .mode = FogMode::Exponential, .startDistance = 2.0f,
                 .endDistance = 9.0f, .density = 0.2f});
    // The vector packs mode, start, end and density in that order. The first 2 is the exponential
    // mode and the second is the start distance; the end distance is published even though this
    // mode is not a linear one.
    EXPECT_EQ(r.GetGlobalVector(params), Vector4(2.0f, 2.0f, 9.0f, 0.2f));
    EXPECT_EQ(r.GetGlobalVector(PropertyToID("_FogColor")), Vector4(1, 0, 0, 1));
    // Starts from the current fog and flips only the switch, so the mode and distances stay set.
    // The published mode must be 0 all the same, as that is how shaders learn that fog is off.
    Fog off = r.fog();
    off.enabled = false;
    r.SetFog(off);
    EXPECT_EQ(r.GetGlobalVector(params).x, 0.0f);
}

// A white unlit quad 3 units from the camera under each fog: the colour is the scene's
// mixed with the fog's by the mode's factor.
TEST_F(GlRenderer, FogBlendsTheFogColourInByDistance) {
    const Color red(1.0f, 0.0f, 0.0f, 1.0f);
    struct Case {
        Fog fog;
        float keep; // factor of the scene's colour at distance 3
    };
    // For linear fog the factor is (end - 3) / (end - start), held between 0 and 1: (5 - 3) / (5 -
    // 1) = 0.5, then 1 when the start lies beyond the quad, and 0 when the end lies before it. The
    // others take density x distance = 0.6, which gives exp(-0.6), about 0.55, and exp(-0.6
    // squared), about 0.70.
    const Case cases[] = {
        {Fog{.enabled = false, .color = red}, 1.0f},
        {Fog{.enabled = true, .color = red, .mode = FogMode::Linear, .startDistance = 1.0f, .endDistance = 5.0f}, 0.5f},
        {Fog{.enabled = true, .color = red, .mode = FogMode::Linear, .startDistance = 4.0f, .endDistance = 9.0f}, 1.0f},
        {Fog{.enabled = true, .color = red, .mode = FogMode::Linear, .startDistance = 0.0f, .endDistance = 2.0f}, 0.0f},
        {Fog{.enabled = true, .color = red, .mode = FogMode::Exponential, .density = 0.2f}, std::exp(-0.6f)},
        {Fog{.enabled = true, .color = red, .mode = FogMode::ExponentialSquared, .density = 0.2f}, std::exp(-0.36f)},
    };
    for (std::string_view shader : {kShaderUnlit, kShaderToon}) {
        MaterialHandle mat = r().CreateMaterial(r().FindShader(shader));
        r().SetFog(Fog{});
        // The unfogged colour is measured for each shader instead of assumed, because toon
        // lighting need not leave a white quad white.
        const Color clear = DrawOne(mat).GetPixel(8, 8);
        for (const Case& c : cases) {
            r().SetFog(c.fog);
            const Color got = DrawOne(mat).GetPixel(8, 8);
            // The factor is the share of the scene's colour, so 1 answers the measured colour and
            // 0 answers pure fog red.
            const Color expected = Color::Lerp(red, clear, c.keep);
            EXPECT_LE(ColorDistance(got, expected), 2) << shader << " mode " << static_cast<int>(c.fog.mode) << " keep " << c.keep;
        }
    }
    r().SetFog(Fog{});
}

// Draws wholly before linear fog's start skip its work; one that reaches past the start
// is still fogged there, however near its centre.
TEST_F(GlRenderer, LinearFogStillReachesTheFarPartsOfANearItem) {
    const Color red(1.0f, 0.0f, 0.0f, 1.0f);
    MeshHandle wide = r().CreateMesh(Quad(40.0f));
    RenderTextureHandle rt = r().CreateRenderTexture({.width = 32, .height = 32, .depth = true});
    Camera cam = FrontCamera(rt);
    // With a 90 degree view the half height equals the distance, 3 units, so the corner lies at
    // (3, 3, 3) from the camera and sqrt(27) is about 5.2 units away.
    cam.fieldOfView = 90.0f;
    for (std::string_view shader : {kShaderUnlit, kShaderToon}) {
        MaterialHandle mat = r().CreateMaterial(r().FindShader(shader));
        // Pure blue has no red of its own, so any red gained at the corner comes from the fog.
        r().SetColor(mat, color, Color(0.0f, 0.0f, 1.0f, 1.0f));
        r().SetFog(Fog{});
        auto draw = [&](MeshHandle mesh) {
            r().BeginFrame(32, 32, 0.0f);
            r().AddCamera(cam);
            r().Submit(DrawItem{.mesh = mesh, .material = mat});
            r().EndFrame();
            return r().ReadPixels(rt);
        };
        const Image clear = draw(wide);
        // The centre is 3 units away, the view's corners about 5.2: the fog starts between.
        r().SetFog(Fog{.enabled = true, .color = red, .mode = FogMode::Linear, .startDistance = 3.5f, .endDistance = 6.0f});
        const Image fogged = draw(wide);
        EXPECT_LE(ColorDistance(fogged.GetPixel(16, 16), clear.GetPixel(16, 16)), 2) << shader << ": before the start";
        // The whole quad lies in one plane facing the camera, so only true distance, not depth
        // along the view, can tell corner from centre. At about 5.1 units the corner keeps (6 -
        // 5.1) / 2.5, roughly a third of its colour, well past the margin asked for.
        const Color corner = fogged.GetPixel(0, 0), plain = clear.GetPixel(0, 0);
        EXPECT_GT(corner.r, plain.r + 0.3f) << shader << ": past the start the fog shows";
        // A small quad wholly before the start looks exactly as it does without fog.
        r().SetFog(Fog{});
        // The fixture's quad reaches 1.5 units to each side, so its farthest corner is about 3.7
        // units away, well before the fog's start at 8.
        const Color near = draw(quad_).GetPixel(16, 16);
        r().SetFog(Fog{.enabled = true, .color = red, .mode = FogMode::Linear, .startDistance = 8.0f, .endDistance = 9.0f});
        EXPECT_LE(ColorDistance(draw(quad_).GetPixel(16, 16), near), 1) << shader;
    }
    r().SetFog(Fog{});
}

// A tall multisampled capture is drawn in strips; the picture must match one drawn whole,
// seams included: shaded geometry and the sky crossing them, perspective and ortho.
TEST_F(GlRenderer, AStripCaptureMatchesAWholeMultisampledPicture) {
    MaterialHandle toon = r().CreateMaterial(r().FindShader(kShaderToon));
    r().SetColor(toon, color, Color(0.9f, 0.4f, 0.2f, 1.0f));
    MaterialHandle sky = r().CreateMaterial(r().FindShader(kShaderSky));
    r().SetColor(sky, PropertyToID("_SkyTop"), Color(0.2f, 0.4f, 1.0f, 1.0f));
    r().SetColor(sky, PropertyToID("_SkyHorizon"), Color(1.0f, 0.9f, 0.8f, 1.0f));
    r().SetVector(sky, PropertyToID("_SkyRange"), Vector4(-0.5f, 0.5f, 0.0f, 0.0f));
    r().SetSky(sky);
    MeshHandle ball = r().CreateMesh(meshgen::Sphere(1.2f, 24, 12));
    // The tilt makes edges and shading cross the seam at an angle, where a shift of a single row
    // would change pixels. An upright shape could hide it.
    const Matrix4 tilted = glm::rotate(Matrix4(1.0f), 0.5f, Vector3(0.3f, 0.2f, 1.0f));
    r().BeginFrame(16, 16, 0.0f);
    r().Submit(DrawItem{.mesh = ball, .material = toon, .world = tilted});
    r().Submit(DrawItem{.mesh = quad_, .material = toon, .world = glm::translate(tilted, Vector3(0.4f, -0.3f, 0.5f))});
    r().EndFrame();
    constexpr int kWidth = 200, kHeight = 1000, kSamples = 8; // two strips of 500 rows
    for (bool ortho : {false, true}) {
        Camera cam = FrontCamera();
        // In the orthographic round 12 units cover 1,000 rows, so the ball of radius 1.2 takes
        // about 200 rows around the middle, from 400 to 600, and the seam at row 500 cuts through
        // it.
        cam.position.z = -12.0f; // the sphere's sides cross the seam at the middle row
        cam.clearFlags = ClearFlags::Skybox;
        cam.orthographic = ortho;
        cam.orthographicSize = 6.0f;
        // The reference has the same size and sample count but is rendered straight into one
        // target, so it has no seams. Any difference comes from how the capture puts its picture
        // together.
        RenderTextureHandle whole = r().CreateRenderTexture({.width = kWidth, .height = kHeight, .depth = true, .samples = kSamples});
        Camera into = cam;
        into.target = whole;
        r().Render(into);
        const Image expected = r().ReadPixels(whole);
        r().DestroyRenderTexture(whole);
        const Image got = r().CaptureImage(cam, kWidth, kHeight, kSamples);
        MaybeDump(got, ortho ? "strips_ortho" : "strips");
        // Both size checks must stop the test, because the loop below walks the captured bytes and
        // reads the reference at the same positions.
        ASSERT_EQ(got.width, kWidth);
        ASSERT_EQ(got.height, kHeight);
        int differing = 0, worst = 0;
        for (size_t i = 0; i < got.pixels.size(); ++i) {
            const int d = std::abs(int(got.pixels[i]) - int(expected.pixels[i]));
            differing += d > 0;
            worst = std::max(worst, d);
        }
        // A gap, a doubled row or a shifted strip shows as whole steps at the edges and
        // bands; the narrowed projection only moves interpolation by a rounding step.
        EXPECT_LE(worst, 1) << (ortho ? "ortho" : "perspective");
        // The image holds 200 x 1,000 x 4 = 800,000 bytes, so at most 16,000 of them may be off by
        // that one step.
        EXPECT_LE(differing, static_cast<int>(got.pixels.size() / 50)) << (ortho ? "ortho" : "perspective");
    }
}

TEST_F(GlRenderer, TheSkyFillsOnlyWhatTheOpaquePassLeftWithItsGradient) {
    MaterialHandle unlit = r().CreateMaterial(r().FindShader(kShaderUnlit));
    r().SetColor(unlit, color, Color(0, 0, 1, 1));
    MaterialHandle sky = r().CreateMaterial(r().FindShader(kShaderSky));
    const Color top = Color::FromHex("#9ED8FF"), horizon = Color::FromHex("#FFE6F2");
    r().SetColor(sky, PropertyToID("_SkyTop"), top);
    r().SetColor(sky, PropertyToID("_SkyHorizon"), horizon);
    // Straight ahead is the horizon; the gradient is complete at elevation sin 0.3.
    r().SetVector(sky, PropertyToID("_SkyRange"), Vector4(0.0f, 0.3f, 0.0f, 0.0f));
    r().SetSky(sky);
    RenderTextureHandle rt = r().CreateRenderTexture({.width = 64, .height = 64, .depth = true});
    Camera cam = FrontCamera(rt);
    // The view reaches 45 degrees up and down, where the sine is about 0.71. That is well past the
    // 0.3 at which the gradient ends, so the top row shows the pure top colour.
    cam.fieldOfView = 90.0f;
    cam.clearFlags = ClearFlags::Skybox;
    MeshHandle small = r().CreateMesh(Quad(1.0f));
    r().BeginFrame(64, 64, 0.0f);
    r().AddCamera(cam);
    r().Submit(DrawItem{.mesh = small, .material = unlit});
    r().EndFrame();
    const Image img = r().ReadPixels(rt);
    MaybeDump(img, "sky");
    // The one-unit quad covers about ten pixels around the centre. A sky that ignored the depth of
    // the opaque pass would paint over it.
    EXPECT_LE(ColorDistance(img.GetPixel(32, 32), Color(0, 0, 1)), 1) << "the quad in front is untouched";
    EXPECT_LE(ColorDistance(img.GetPixel(32, 63), top), 3) << "45° up: the top colour";
    EXPECT_LE(ColorDistance(img.GetPixel(2, 32), horizon), 3) << "level: the horizon colour";
    // Below the horizon the elevation is negative. The gradient is held at its start there and
    // does not run on past the horizon colour.
    EXPECT_LE(ColorDistance(img.GetPixel(32, 2), horizon), 3) << "below the horizon it stays there";
}

} // namespace eng::test
