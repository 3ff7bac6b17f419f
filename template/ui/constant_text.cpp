#include "template/ui/constant_text.h"

#include <fmt/format.h>

#include "engine/ui/text.h"
#include "template/save/save_data.h"
#include "template/ui/number_format.h"

namespace Tessary::HyperCasual {

void ConstantText::Refresh() {
    auto* text = GetComponent<eng::ui::Text>();
    if (!text) {
        eng::Debug::LogError("Could not find any kind of text component on the object");
        return;
    }
    text->SetText(GetValue());
}

} // namespace Tessary::HyperCasual

namespace Tessary::HyperCasual::Template {

std::string CoinText::GetValue() const {
    return _prefix + FormatN0(Currency::Coins());
}
std::string GemText::GetValue() const {
    return _prefix + FormatN0(Currency::Gems());
}
std::string LevelText::GetValue() const {
    return fmt::format("{}{}", _prefix, GameData::Level() - 1);
}
std::string VersionText::GetValue() const {
    return _prefix + GameData::Version();
}

} // namespace Tessary::HyperCasual::Template
