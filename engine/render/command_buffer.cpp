// CommandBuffer recording.
#include "engine/render/command_buffer.h"

namespace eng {

// Each call appends one Command to commands_, in call order, so targets, matrices and globals must
// be recorded ahead of the draws that rely on them. A method fills the fields its op uses and
// leaves the rest at their defaults, so check op before reading a field. Handles are stored as
// given, null included.
void CommandBuffer::SetRenderTarget(RenderTextureHandle rt) {
    Command c;
    c.op = Op::SetRenderTarget;
    c.target = rt;
    commands_.push_back(c);
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, Color color, float depth) {
    Command c;
    c.op = Op::ClearRenderTarget;
    c.clearDepth = clearDepth;
    c.clearColor = clearColor;
    c.color = color;
    // Depth has no field of its own: it travels in value.vector.x, with value.type left at its
    // default.
    c.value.vector.x = depth;
    commands_.push_back(c);
}

void CommandBuffer::SetViewProjection(const Matrix4& view, const Matrix4& projection) {
    Command c;
    c.op = Op::SetViewProjection;
    c.matrix = view;
    c.matrix2 = projection;
    commands_.push_back(c);
}

void CommandBuffer::DrawMesh(MeshHandle mesh, const Matrix4& world, MaterialHandle material, int subMesh,
                             PropertyBlockHandle block) {
    Command c;
    c.op = Op::DrawMesh;
    c.mesh = mesh;
    c.matrix = world;
    c.material = material;
    c.subMesh = subMesh;
    c.block = block;
    commands_.push_back(c);
}

void CommandBuffer::DrawRenderer(const DrawItem* item, MaterialHandle material, int subMesh) {
    Command c;
    c.op = Op::DrawRenderer;
    // The command's own mesh, matrix and block stay at their defaults, as the item supplies them.
    c.item = item;
    c.material = material;
    c.subMesh = subMesh;
    commands_.push_back(c);
}

void CommandBuffer::Blit(TextureHandle src, RenderTextureHandle dst, MaterialHandle material) {
    Command c;
    c.op = Op::Blit;
    c.source = src;
    c.target = dst;
    c.material = material;
    commands_.push_back(c);
}

void CommandBuffer::SetGlobalFloat(int id, float v) {
    Command c;
    c.op = Op::SetGlobal;
    c.propertyId = id;
    c.value.type = PropertyType::Float;
    // 0.5 is kept as (0.5, 0, 0, 0); type tells it from a real vector.
    c.value.vector = Vector4(v, 0.0f, 0.0f, 0.0f);
    commands_.push_back(c);
}

void CommandBuffer::SetGlobalVector(int id, Vector4 v) {
    Command c;
    c.op = Op::SetGlobal;
    c.propertyId = id;
    c.value.type = PropertyType::Vector;
    c.value.vector = v;
    commands_.push_back(c);
}

void CommandBuffer::SetGlobalTexture(int id, TextureHandle t) {
    Command c;
    c.op = Op::SetGlobal;
    c.propertyId = id;
    c.value.type = PropertyType::Texture;
    // Globals use value.texture; source is for Blit.
    c.value.texture = t;
    commands_.push_back(c);
}

} // namespace eng
