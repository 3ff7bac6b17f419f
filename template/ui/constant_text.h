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

// The coin count. CountUp shows an earlier amount and counts up to the stored one as
// flying coins land, instead of jumping.
class CoinText : public ConstantText {
public:
    std::string _prefix;
    std::string GetValue() const override;
    // Shows `from` now; after `delay` seconds counts to the stored coins over `seconds`
    // (unscaled time). A Refresh during the count leaves it running.
    void CountUp(int from, float delay, float seconds);
    bool Counting() const { return countSeconds_ > 0.0f; }

protected:
    void Update() override;

private:
    int shown_ = 0;
    int countFrom_ = 0;
    float countDelay_ = 0.0f;
    float countSeconds_ = 0.0f;
    float countT_ = 0.0f;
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
