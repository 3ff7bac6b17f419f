// The ads tests' world: a game world with scripted input, a 540×960 screen (interface
// scale 0.5), an event system, the pause-music requests recorded, and helpers to swap
// the ads fake's mode and to read what the SDK recorded.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/ui.h"
#include "services/outside_services.h"
#include "services/sdk/ads_overlay.h"
#include "services/sdk/ads_sdk.h"
#include "services/sdk/publisher_music.h"
#include "support/game_world.h"

namespace ads_test {

class AdsWorld : public testing_support::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        eng::Engine::SetInputSource(&input);
        eng::Screen::SetSize(540, 960);
        eng::GameObject::Create("EventSystem")->AddComponent<eng::ui::EventSystem>();
        musicId_ = sdk::MusicRequests::Subscribe([this](bool pause) {
            music.push_back(pause);
            trail.push_back(pause ? "pause" : "resume");
        });
    }
    void TearDown() override {
        sdk::MusicRequests::Unsubscribe(musicId_);
        GameWorld::TearDown();
    }

    // A fresh ads fake over the publisher fake's sink, registered; short loads by default.
    sdk::RecordingAdsSdk& UseAds(sdk::AdsMode mode, sdk::AdsSdkOptions options = {}) {
        options.mode = mode;
        auto ads = std::make_shared<sdk::RecordingAdsSdk>(publisher().Sink(), std::move(options));
        Tessary::Services::OutsideServices::UseAds(ads);
        return *ads;
    }
    sdk::RecordingAdsSdk& ads() {
        return dynamic_cast<sdk::RecordingAdsSdk&>(Tessary::Services::OutsideServices::Ads());
    }

    static void Frames(int n) { eng::Engine::RunFrames(n); }
    // Whole frames covering s seconds of the fixed 1/60 s clock.
    static void RunSeconds(double s) { Frames(static_cast<int>(std::ceil(s * 60.0 - 1e-9))); }

    // Taps a screen point and lets the press and the release through.
    void TapAt(eng::Vector2 p) {
        input.Tap(p);
        Frames(2);
    }
    void TapOn(const eng::Component* c) {
        eng::ui::Canvas::ForceUpdateCanvases();
        TapAt(eng::ui::RectTransform::Of(c->transform())->worldRect().center());
    }

    // Names of the ads half's records ("ads", "ads-result", "ads-event"), in order.
    std::vector<std::string> AdsRecordNames() {
        std::vector<std::string> out;
        for (const auto& r : publisher().Records()) {
            const std::string kind = r.value("kind", "");
            if (kind.rfind("ads", 0) == 0) out.push_back(r["name"].get<std::string>());
        }
        return out;
    }
    // The outcome records named name ("RewardedVideoResult", "InterstitialResult").
    std::vector<sdk::Record> Results(const std::string& name) { return publisher().Named(name); }

    eng::ScriptedInputSource input;
    std::vector<bool> music;        // pause-music requests, in order
    std::vector<std::string> trail; // music requests and whatever a test appends

private:
    int musicId_ = 0;
};

} // namespace ads_test
