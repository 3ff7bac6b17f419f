/*
 * Holds the authored customers in one table, a function-local static built on the first call to
 * CustomerLooks and returned by const reference after that. Colours are parsed from hex text once,
 * while the table is built. Each row carries its colours, its accessory and the RigStyle that
 * shapes the customer's animation.
 */
#include "content/customers/customer_looks.h"

namespace Tessary::Content {

namespace {
eng::Color H(const char* hex) { return eng::Color::FromHex(hex); }
} // namespace

const std::vector<CustomerLook>& CustomerLooks() {
    using A = Accessory;
    using I = IdleAction;
    // Rows fill CustomerLook by position: skin, top, bottom, shoes, accent, accent2, so two
    // swapped colours still compile. The inner braces are RigStyle and the trailing flags are
    // stripes, then blush. GiftGuy's true sits inside the inner braces and means carries, while
    // Pirate's sits outside and means stripes.
    static const std::vector<CustomerLook> looks = {
        {"Cowboy", H("#FFD3B0"), H("#F5A05A"), H("#5B7BD6"), H("#8A5A3C"), H("#C68850"), H("#7A4A2A"), A::CowboyHat,
         {I::LookAround}},
        {"Granny", H("#FFDCC4"), H("#C7A6F0"), H("#8E7CC3"), H("#6E5A8A"), H("#E4E1EC"), H("#8B6CC8"), A::BunAndGlasses,
         {I::Stretch}},
        {"Robot", H("#D5DEE8"), H("#7FD1D9"), H("#8A94A6"), H("#6B7385"), H("#FF5C6C"), H("#FFD457"), A::Antenna,
         {I::HeadSpin}, false, false},
        {"Chef", H("#F2C29B"), H("#FFFFFF"), H("#4A4A5E"), H("#3A2C4A"), H("#FFFFFF"), H("#FF5C6C"), A::ChefHat,
         {I::Hop}},
        {"Pirate", H("#E8B08A"), H("#FFFFFF"), H("#6B4A3A"), H("#3A2C4A"), H("#E8505B"), H("#3E5BD6"), A::Bandana,
         {I::LookAround}, true},
        {"Punk", H("#FFE0C8"), H("#5A4A7A"), H("#2E2E3E"), H("#1F1B29"), H("#FF4FA0"), H("#FFD457"), A::Mohawk,
         {I::Twirl}},
        {"Kid", H("#FFD9B8"), H("#FFD457"), H("#4FA8EE"), H("#FF5C93"), H("#FF5C93"), H("#49D37A"), A::PropellerCap,
         {I::Hop, false, 0.42f}},
        {"Wizard", H("#F7CFB0"), H("#5B6CFF"), H("#4C4BC0"), H("#3A2C4A"), H("#4C3FB0"), H("#FFC531"), A::WizardHat,
         {I::Twirl}},
        {"Special_Queen", H("#FFE3CF"), H("#FF8DB6"), H("#FF8DB6"), H("#E0487D"), H("#FFC94D"), H("#FFFFFF"), A::QueenGown,
         {I::Twirl}},
        {"Special_Dragon", H("#7FD98A"), H("#7FD98A"), H("#5CC06E"), H("#3FA055"), H("#FFF1CF"), H("#FFE9A8"),
         A::DragonHorns, {I::Hop}, false, false},
        {"GiftGuy", H("#F5C7A4"), H("#28C4D8"), H("#1FA6B8"), H("#3A2C4A"), H("#FF5C93"), H("#FFD457"), A::GiftBox,
         {I::LookAround, true}},
    };
    return looks;
}

} // namespace Tessary::Content
