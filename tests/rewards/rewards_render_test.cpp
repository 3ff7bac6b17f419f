// The reward screens drawn for real: the result screen with its stars, photo and count-up,
// the reveal half filled, the challenges with a claimable row, the calendar with claimed
// days. With GLACIMEL_SHOTS=<folder> the pictures are written there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/prefs/prefs.h"
#include "support/render_shell_world.h"
#include "template/save/periods.h"
#include "template/save/save_data.h"
#include "template/screens/challenges_ui.h"
#include "template/screens/daily_ui.h"
#include "template/screens/result_ui.h"
#include "template/screens/reward_reveal.h"

using namespace Tessary::HyperCasual;
using eng::PlayerPrefs;

namespace {

class RewardsRender : public testing_support::RenderShellWorld {
protected:
    // The colour on screen inside an interface object, at a fraction of its width and
    // height from its lower left corner (the middle by default).
    static eng::Color At(const eng::Image& img, eng::Transform* t, eng::Vector2 at = {0.5f, 0.5f}) {
        const eng::Rect r = eng::ui::RectTransform::Of(t)->worldRect();
        return img.GetPixel(static_cast<int>(r.x + r.width * at.x), static_cast<int>(r.y + r.height * at.y));
    }
};

} // namespace

TEST_F(RewardsRender, TheResultScreenAndTheRevealHalfFilled) {
    PlayerPrefs::SetInt("GameData::Level", 18);
    Launch(150);
    auto* result = flow->GetResultUI();
    result->SetScore(3.0f);
    flow->GoToGameOver(true, 0, 40);
    eng::Engine::RunFrames(36);
    const eng::Image shot = Shot("result_screen");
    const eng::Color star = At(shot, result->_stars[1]->transform());
    EXPECT_GT(star.r, 0.85f);
    EXPECT_GT(star.g, 0.6f);
    EXPECT_LT(star.b, 0.45f) << "the middle star shows gold";
    const int counted = std::stoi(result->_coins->text());
    EXPECT_GT(counted, 0);
    EXPECT_LT(counted, 50) << "caught counting up";

    result->NoAd();
    // Level 19: the truck's star sign at 20, the previous reward at 18: "Continue" to 50 %.
    ASSERT_TRUE(eng::Engine::RunUntil([] {
        auto* r = eng::FindObjectOfType<Template::RewardReveal>();
        return r && !r->done() && r->progression >= 0.5f - 1e-4f;
    }, 600));
    eng::Engine::RunFrames(30);
    auto* reveal = eng::FindObjectOfType<Template::RewardReveal>();
    EXPECT_EQ(reveal->GetReward()->RewardId, "truck.sign.star");
    EXPECT_EQ(reveal->UI_percentText->text(), "%50");
    Shot("reward_reveal_half");
}

TEST_F(RewardsRender, TheChallengesWithAClaimableRow) {
    Launch(150);
    Challenges::SetDataValue("Games", Challenges::GetDataValue("Games") + 4);
    Challenges::SetDataValue("Wins", Challenges::GetDataValue("Wins") + 1);
    ASSERT_TRUE(Tap("Challenges", 40));
    auto* screen = flow->GetChallengesUIRef();
    ASSERT_TRUE(screen->IsOpen());
    ASSERT_FALSE(screen->Rows().empty());
    EXPECT_TRUE(screen->CanClaim("daily.games.3", "daily"));
    const eng::Image shot = Shot("challenges_claimable");
    const eng::Color claim = At(shot, screen->Rows().front()->_claimStuff[0]->transform(), {0.1f, 0.5f});
    EXPECT_GT(claim.g, claim.r) << "the claim button shows green";
}

TEST_F(RewardsRender, TheCalendarWithClaimedDays) {
    PlayerPrefs::SetInt("Daily::Progress", 2);
    PlayerPrefs::SetString("Daily::LastMark", Periods::WriteMark(eng::DateTime::FromEpochSeconds(kStart - 30 * 3600.0)));
    Launch(150);
    ASSERT_TRUE(Tap("Daily", 40));
    Shot("daily_calendar");
    auto* daily = eng::FindObjectOfType<Template::DailyUI>();
    ASSERT_NE(daily, nullptr);
    ASSERT_EQ(daily->items().size(), 7u);
    EXPECT_TRUE(daily->items()[1]->_claimed->activeSelf());
    EXPECT_TRUE(daily->items()[2]->_currentBackground->activeSelf());
}

TEST_F(RewardsRender, ABottleRevealedHalfWay) {
    PlayerPrefs::SetInt("GameData::Level", 4);
    Launch(150);
    flow->GoToGameOver(true, 0, 40);
    eng::Engine::RunFrames(5);
    flow->GetResultUI()->NoAd();
    ASSERT_TRUE(eng::Engine::RunUntil([] {
        auto* r = eng::FindObjectOfType<Template::RewardReveal>();
        return r && !r->done() && r->progression >= 0.5f;
    }, 600));
    EXPECT_EQ(eng::FindObjectOfType<Template::RewardReveal>()->GetReward()->RewardId, "bottles.heart");
    Shot("reward_reveal_bottle");
}

// The tallest rewards (a syrup drop, a stencil) turn under the "NEW ITEM!" title without
// reaching it: every corner of the item's bounds, all the way round, projects below it.
TEST_F(RewardsRender, TallItemsTurnBelowTheTitle) {
    for (const auto& [level, id] : {std::pair{1, "syrup.mint"}, std::pair{3, "stencil.dots"}}) {
        SCOPED_TRACE(id);
        PlayerPrefs::SetInt("GameData::Level", level);
        Launch(150);
        flow->GoToGameOver(true, 0, 40);
        eng::Engine::RunFrames(5);
        flow->GetResultUI()->NoAd();
        ASSERT_TRUE(eng::Engine::RunUntil([] { return eng::FindObjectOfType<Template::RewardReveal>() != nullptr; }, 600));
        eng::Engine::RunFrames(30);
        auto* reveal = eng::FindObjectOfType<Template::RewardReveal>();
        ASSERT_EQ(reveal->GetReward()->RewardId, id);
        eng::SceneCamera* camera = nullptr;
        for (auto* c : eng::FindObjectsOfType<eng::SceneCamera>())
            if (c->gameObject()->scene() == reveal->gameObject()->scene()) camera = c;
        ASSERT_NE(camera, nullptr);
        eng::ui::Canvas::ForceUpdateCanvases();
        const float titleBottom = eng::ui::RectTransform::Of(reveal->UI_title->transform())->worldRect().y;
        float top = -1e9f;
        for (int step = 0; step < 12; ++step, eng::Engine::RunFrames(15))
            for (auto* r : reveal->transform()->Find("Stage")->gameObject()->GetComponentsInChildren<eng::MeshRenderer>()) {
                const eng::Bounds b = r->bounds();
                for (int k = 0; k < 8; ++k) {
                    const eng::Vector3 corner(k & 1 ? b.max().x : b.min().x, k & 2 ? b.max().y : b.min().y, k & 4 ? b.max().z : b.min().z);
                    top = std::max(top, camera->WorldToScreenPoint(corner).y);
                }
            }
        EXPECT_LT(top, titleBottom);
        TearDown();
        SetUp();
    }
}

// The reveal reaching 100 % throws confetti: pieces a few dozen pixels across around the
// item, not squares that fill the screen.
TEST_F(RewardsRender, AFullRevealThrowsConfettiAroundTheItem) {
    PlayerPrefs::SetInt("GameData::Level", 5);
    Launch(150);
    flow->GoToGameOver(true, 0, 40);
    eng::Engine::RunFrames(5);
    flow->GetResultUI()->NoAd();
    bool full = false;
    ASSERT_TRUE(eng::Engine::RunUntil([&full] {
        auto* r = eng::FindObjectOfType<Template::RewardReveal>();
        if (r && !full) full = r->progression >= 1.0f - 1e-4f;
        return full;
    }, 900));
    eng::Engine::RunFrames(20); // the pieces fly out
    const eng::Image shot = Shot("reward_reveal_full");
    // Two of the confetti colours, which nothing else shows above the Claim button: the
    // pieces' pixels and the largest piece (same-coloured pixels joined side by side).
    const int w = shot.width, h = shot.height;
    std::vector<int> kind(static_cast<size_t>(w * h), -1);
    const eng::Color colours[] = {eng::Color::FromHex("#28C4D8"), eng::Color::FromHex("#49D37A")};
    int confetti = 0;
    for (int y = h * 3 / 10; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const eng::Color p = shot.GetPixel(x, y);
            for (int k = 0; k < 2; ++k)
                if (std::max({std::fabs(p.r - colours[k].r), std::fabs(p.g - colours[k].g), std::fabs(p.b - colours[k].b)}) < 0.12f) {
                    kind[static_cast<size_t>(y * w + x)] = k;
                    ++confetti;
                    break;
                }
        }
    int largest = 0;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (kind[static_cast<size_t>(start)] < 0) continue;
        const int k = kind[static_cast<size_t>(start)];
        int area = 0;
        stack.assign(1, start);
        kind[static_cast<size_t>(start)] = -1;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            ++area;
            const int x = i % w, y = i / w;
            for (const int n : {x > 0 ? i - 1 : -1, x + 1 < w ? i + 1 : -1, y > 0 ? i - w : -1, y + 1 < h ? i + w : -1})
                if (n >= 0 && kind[static_cast<size_t>(n)] == k) {
                    kind[static_cast<size_t>(n)] = -1;
                    stack.push_back(n);
                }
        }
        largest = std::max(largest, area);
    }
    EXPECT_GT(confetti, 200) << "the burst shows";
    EXPECT_LT(largest, 60 * 60) << "the pieces stay small: a few dozen pixels across";
}
