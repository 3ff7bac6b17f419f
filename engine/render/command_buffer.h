// CommandBuffer: a recorded list of render commands, executed on demand with
// Renderer::ExecuteCommandBuffer (any number of times). Recording allocates; executing
// does not.
#pragma once

#include <string>
#include <vector>

#include "engine/render/render_types.h"

namespace eng {

class CommandBuffer {
public:
    enum class Op : uint8_t { SetRenderTarget, ClearRenderTarget, SetViewProjection, DrawMesh, DrawRenderer, Blit, SetGlobal };

    struct Command {
        Op op = Op::SetRenderTarget;
        RenderTextureHandle target;       // SetRenderTarget, Blit destination
        TextureHandle source;             // Blit
        MeshHandle mesh;                  // DrawMesh
        MaterialHandle material;          // DrawMesh, DrawRenderer (override), Blit
        PropertyBlockHandle block;        // DrawMesh
        const DrawItem* item = nullptr;   // DrawRenderer: read at execution time
        int subMesh = 0;
        Matrix4 matrix{1.0f};             // DrawMesh world; SetViewProjection view
        Matrix4 matrix2{1.0f};            // SetViewProjection projection
        bool clearColor = false, clearDepth = false;
        Color color;
        int propertyId = -1;              // SetGlobal
        PropertyValue value;              // SetGlobal
    };

    CommandBuffer() = default;
    explicit CommandBuffer(std::string name) : name(std::move(name)) {}

    std::string name;

    // Following draws go to rt (null: the screen), viewport = the whole target.
    void SetRenderTarget(RenderTextureHandle rt);
    void ClearRenderTarget(bool clearDepth, bool clearColor, Color color, float depth = 1.0f);
    // Camera matrices for following draws (published as the camera globals).
    void SetViewProjection(const Matrix4& view, const Matrix4& projection);
    void DrawMesh(MeshHandle mesh, const Matrix4& world, MaterialHandle material, int subMesh = 0,
                  PropertyBlockHandle block = {});
    // Draws a renderer's current state (mesh, morph, block, matrix) with material (null:
    // the item's own). Careful: the item is read when the buffer executes, so it must
    // outlive the buffer or the buffer must be cleared first.
    void DrawRenderer(const DrawItem* item, MaterialHandle material = {}, int subMesh = 0);
    // Full-target pass from src (null: none) into dst through material (null: a copy).
    void Blit(TextureHandle src, RenderTextureHandle dst, MaterialHandle material = {});
    void SetGlobalFloat(int id, float v);
    void SetGlobalVector(int id, Vector4 v);
    void SetGlobalTexture(int id, TextureHandle t);

    void Clear() { commands_.clear(); }
    size_t size() const { return commands_.size(); }
    bool empty() const { return commands_.empty(); }
    const std::vector<Command>& commands() const { return commands_; }

private:
    std::vector<Command> commands_;
};

} // namespace eng
