// The customers' face parts lie on the head's surface, so seen from the side none of them
// stands off the face.
#include <gtest/gtest.h>

#include "content/customers/customer_looks.h"
#include "tests/game/intro_fixture.h"

namespace intro_testing {

namespace {

using CustomerFace = IntroWorld;

TEST_F(CustomerFace, FacePartsStayWithinAThinShellOverTheSkin) {
    const Tessary::Content::HeadSphere head = Tessary::Content::CustomerHead();
    const eng::Color ink = eng::Color::FromHex("#3A2C4A");
    const eng::Color frames = eng::Color::FromHex("#8B6CC8"); // Granny's glasses
    struct Case {
        const char* customer;
        const char* object;  // under the customer's root
        eng::Color colour;   // of the part's vertices
        float below, above;  // the shell round the skin, in units
    } cases[] = {
        {"Cowboy", "Model/Body/Head/HeadMesh", ink, 0.03f, 0.02f},            // the smile
        {"Granny", "Model/Body/Head/HeadMesh", frames, 0.0f, 0.05f},          // rims, bridge and arms
        {"Cowboy", "Model/Body/Head/HeartEffect/Grin/Mouth", ink, 0.01f, 0.025f}, // the grin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.customer) + " " + c.object);
        eng::GameObject* root = eng::Prefabs::Instantiate(c.customer);
        eng::Transform* part = root->transform()->Find(c.object);
        ASSERT_NE(part, nullptr);
        const eng::MeshData* mesh = r().GetMeshData(part->gameObject()->GetComponent<eng::MeshRenderer>()->mesh);
        ASSERT_NE(mesh, nullptr);
        int matched = 0;
        float nearest = 1.0f, farthest = 0.0f;
        for (size_t i = 0; i < mesh->positions.size(); ++i) {
            const eng::Color v = mesh->colors[i];
            if (std::fabs(v.r - c.colour.r) + std::fabs(v.g - c.colour.g) + std::fabs(v.b - c.colour.b) > 0.02f) continue;
            ++matched;
            const float height = glm::length(mesh->positions[i] - head.centre) - head.radius;
            nearest = std::min(nearest, height);
            farthest = std::max(farthest, height);
        }
        EXPECT_GT(matched, 20);
        EXPECT_GE(nearest, -c.below);
        EXPECT_LE(farthest, c.above);
        eng::Object::DestroyImmediate(root);
    }
}

} // namespace

} // namespace intro_testing
