// Self-refreshing captions: a text computed from saved state, written into the text of
// their object once when they start and again on Refresh.
//
// Index
//   ConstantText   the base: GetValue (abstract), Refresh
//   CoinText       prefix + coins with thousands separators ("{0}{1:N0}")
//   GemText        prefix + gems with thousands separators
//   LevelText      prefix ("Level: ") + levels completed (GameData.Level − 1)
//   VersionText    prefix ("Level ") + the stored game version
#pragma once

#include <string>

#include "engine/core/core.h"

namespace Tessary::HyperCasual {

class ConstantText : public eng::Behaviour {
public:
    virtual std::string GetValue() const = 0;
    // Writes GetValue() into the text on this object; logs "Could not find any kind of
    // text component on the object" when there is none.
    virtual void Refresh();

protected:
    void Start() override { Refresh(); }
};

} // namespace Tessary::HyperCasual

namespace Tessary::HyperCasual::Template {

class CoinText : public ConstantText {
public:
    std::string _prefix;
    std::string GetValue() const override;
};

class GemText : public ConstantText {
public:
    std::string _prefix;
    std::string GetValue() const override;
};

class LevelText : public ConstantText {
public:
    std::string _prefix = "Level: ";
    std::string GetValue() const override;
};

class VersionText : public ConstantText {
public:
    std::string _prefix = "Level ";
    std::string GetValue() const override;
};

} // namespace Tessary::HyperCasual::Template
