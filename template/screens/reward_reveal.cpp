/*
 * Picks the reward the player is working toward, shows it in scene 4 as a silhouette that fills,
 * and pays it when claimed. The static Setup chooses the reward and changes scenes, then calls the
 * member Setup, which builds the model and starts ProgressRoutine. That coroutine drives the
 * global silhouette progress and, once full, restores the materials and invokes OnDone, which
 * RewardBottleFill listens to. Claim grants the reward, shows an interstitial and runs _onDone;
 * Skip and a watched video end in Claim too.
 */
#include "template/screens/reward_reveal.h"

#include <algorithm>
#include <cmath>

#include "engine/prefs/prefs.h"
#include "game/bottle/bottle_item.h"
#include "game/data/customer_names.h"
#include "game/flow.h"
#include "game/order_manager.h"
#include "gameplay/helpers.h"
#include "services/ads/zelto_manager.h"
#include "services/audio/audio_manager.h"
#include "services/haptics/haptics.h"
#include "template/data/data_files.h"
#include "template/save/save_data.h"
#include "template/screens/reward_grant.h"
#include "template/shell/game_info.h"
#include "template/ui/currency_ui.h"

namespace Tessary::HyperCasual::Template {

namespace {

const int Key_SilhouetteProgress = eng::PropertyToID("_silhouetteProgress");
const int Key_SilhouetteBounds = eng::PropertyToID("_silhouetteBounds");
const int Key_SilhouetteCenter = eng::PropertyToID("_silhouetteCenter");
const int Key_FillColor = eng::PropertyToID("_FillColor");
const int Key_Color = eng::PropertyToID("_Color");
const int Key_VertexTint = eng::PropertyToID("_VertexTint");

// Progress this close to 1 is full: the steps are sums of floats.
constexpr float kFull = 1.0f - 1e-4f;
constexpr float kAutoClaimSeconds = 2.7f;

bool SceneLoaded(int index) { return eng::SceneManager::GetSceneByBuildIndex(index).IsValid(); }

// A scene that is not loaded costs no frame; otherwise this waits for the unload and one frame
// more.
eng::Coroutine UnloadIfLoaded(int index) {
    if (!SceneLoaded(index)) co_return;
    if (auto op = eng::SceneManager::UnloadSceneAsync(index)) co_await op;
    co_await eng::NextFrame{};
}

bool LevelIsHeadless() {
    auto* flow = eng::FindObjectOfType<Glacimel::Flow>();
    return flow && flow->IsHeadless;
}

GameInfo* Shell() { return eng::FindObjectOfType<GameInfo>(); }

void RefreshCounter() {
    if (GameInfo* shell = Shell())
        if (CurrencyUI* currency = shell->GetCurrencyUIRef()) currency->Refresh();
}

} // namespace

// ---------------------------------------------------------------- RevealItem

void RevealItem::Setup(eng::MeshRenderer* renderer, eng::MaterialHandle silhouette) {
    _renderer = renderer;
    if (!renderer) return;
    // Saved before the loop below overwrites the slots, so that Restore can put them back.
    _materials = renderer->materials;
    // The first material stands for the whole renderer. Its values go into the renderer's property
    // block, so parts sharing one silhouette material can still fill in their own colours.
    if (eng::Renderer* r = eng::RenderSystem::renderer(); r && !_materials.empty() && r->IsValid(_materials.front())) {
        eng::PropertySet values = renderer->GetPropertyBlock();
        // A material without a colour of its own (none set: clear) fills white.
        const eng::Color own = r->GetColor(_materials.front(), Key_Color);
        values.SetColor(Key_FillColor, own.a > 0.0f ? own : eng::Color::White());
        // The built-in shaders paint with vertex colours; others (liquids, glass) may keep
        // data in them.
        const std::string& shader = r->ShaderName(r->GetShader(_materials.front()));
        values.SetFloat(Key_VertexTint, shader == eng::kShaderToon || shader == eng::kShaderUnlit ? 1.0f : 0.0f);
        renderer->SetPropertyBlock(values);
    }
    // Without a silhouette material the model keeps its own from the start.
    if (silhouette)
        for (auto& m : renderer->materials) m = silhouette;
}

void RevealItem::Restore() {
    if (_renderer) _renderer->materials = _materials;
}

// ---------------------------------------------------------------- RewardReveal

void RewardReveal::Awake() {
    // Ties the name to the method: AutoProgress schedules "Claim" by this string and Claim cancels
    // it by the same one.
    BindInvoke("Claim", [this] { Claim(); });
}

int RewardReveal::TrackPosition() {
    // Stored values: held to the 32-bit range instead of wrapping.
    return eng::SaturatingAdd(GameData::Level(), static_cast<std::int64_t>(eng::PlayerPrefs::GetInt("LevelsToAdd", 0)) -
                                                     eng::PlayerPrefs::GetInt("SpecialClaimed", 0));
}

eng::Coroutine RewardReveal::Setup(std::function<void()> action, bool onlyFull) {
    const int position = TrackPosition();
    const LevelRewardData* reward = nullptr;
    int lastLevel = 0;
    const std::string& last = Glacimel::OrderManager::LastPrefab;
    // A special customer's own reward comes first and is shown whatever the position, hence
    // onlyFull is cleared. Without such a reward the lookup by position below takes over. For a
    // special reward lastLevel stays 0.
    if (Glacimel::IsSpecialCustomer(last) && !LevelIsHeadless()) {
        reward = LevelRewardData::GetRewardForSpecial(Glacimel::SpecialName(last));
        if (reward) onlyFull = false;
    }
    if (!reward) reward = LevelRewardData::GetRewardFor(position, lastLevel);
    const bool noModel = !reward || !reward->RewardPrefab || !eng::Prefabs::Has(reward->RewardPrefab.name());
    // With onlyFull, a reward at level 10 is not shown at position 7. Each early way out runs
    // action, or the caller's flow would stop here.
    if (noModel || (onlyFull && position < reward->Level)) {
        if (reward && reward->RewardPrefab && noModel)
            eng::Debug::LogWarning("#### RewardReveal:: Setup: no model " + reward->RewardPrefab.name());
        if (action) action();
        co_return;
    }

    co_await eng::NextFrame{};
    // Scene 4 is unloaded too, so that a reveal left from an earlier reward is gone before the
    // search below looks for the new one.
    for (int index : {1, 2, 3, 4}) co_await UnloadIfLoaded(index);
    co_await Gameplay::Helpers::LoadScene(4);
    co_await eng::NextFrame{};
    co_await eng::NextFrame{};

    auto* reveal = eng::FindObjectOfType<RewardReveal>();
    if (!reveal) {
        eng::Debug::LogError("#### RewardReveal:: Setup: the reward scene has no reveal");
        if (action) action();
        co_return;
    }
    std::function<void()> onDone = action;
    if (reward->Type == RewardType::Unlock) {
        // Once granted (or skipped), a further reward already reached follows at once.
        onDone = [action] {
            // Runs on the shell, because the next Setup unloads the scene this reveal lives in.
            // Passing onlyFull as true lets an ordinary reward still ahead of the position end the
            // chain through action.
            if (GameInfo* shell = Shell()) shell->StartCoroutine(Setup(action, true));
            else if (action) action();
        };
    }
    reveal->Setup(reward, lastLevel, std::move(onDone));
}

void RewardReveal::Setup(const LevelRewardData* reward, int lastLevel, std::function<void()> onDone) {
    _reward = reward;
    _onDone = std::move(onDone);
    // The model hangs under the first child, or under this object when it has none.
    _transform = transform()->childCount() > 0 ? transform()->GetChild(0) : transform();
    _level = TrackPosition();
    if (!reward) return;

    // A special reward, or one reached within the first two levels, fills from 0 to 1 in a single
    // run of 2 seconds.
    if ((_level <= 2 && reward->Level == _level) || !reward->Special.empty()) {
        progression = 0.0f;
        progressAmount = 1.0f;
        timeToProgress = 2.0f;
        if (_buttonText) _buttonText->SetText("Claim");
    } else {
        // A gap of 0 or less (a damaged position, a record at the previous level) is one step.
        const float gap = static_cast<float>(std::max(1, reward->Level - lastLevel));
        // One level's share of the way. From level 5 to a reward at 10 the gap is 5 and the step
        // 0.2, run in 1 second. Position 7 starts at (7 - 5 - 1) / 5 = 0.2 and ends at 0.4;
        // position 10 starts at 0.8 and ends at 1. Steps above 0.5 take longer, steps below 0.1
        // less.
        progressAmount = 1.0f / gap;
        timeToProgress = progressAmount > 0.5f ? 1.5f : progressAmount < 0.1f ? 0.5f : 1.0f;
        if (reward->Level == _level) {
            if (_buttonText) _buttonText->SetText("Claim");
            progression = 1.0f - progressAmount;
        } else {
            if (_buttonText) _buttonText->SetText("Continue");
            progression = eng::Mathf::Clamp01(static_cast<float>(_level - lastLevel - 1) / gap);
        }
    }
    itemName = RewardCaption(reward->Type, reward->RewardId, reward->RewardAmount);
    // Kept apart because ProgressRoutine changes progression each frame and needs the start to
    // compute the exact end.
    _startProgression = progression;

    // Goes backwards, so the indices still to come stay right even if a child leaves its parent at
    // once.
    for (int i = _transform->childCount() - 1; i >= 0; --i) eng::Object::Destroy(_transform->GetChild(i)->gameObject());
    _renderers.clear();
    if (eng::GameObject* model = eng::Prefabs::Instantiate(reward->RewardPrefab.name(), _transform.get())) {
        eng::Renderer* device = eng::RenderSystem::renderer();
        for (eng::MeshRenderer* r : model->GetComponentsInChildren<eng::MeshRenderer>(true)) {
            // See-through parts (soft shadows, glows) have no silhouette: they stay as they are.
            if (device && !r->materials.empty() && device->IsValid(r->materials.front()) &&
                device->GetRenderQueue(r->materials.front()) >= eng::kQueueTransparent)
                continue;
            auto* item = r->gameObject()->AddComponent<RevealItem>();
            item->Setup(r, sillhouetteMat);
            _renderers.emplace_back(item);
        }
    }
    if (UI_itemName) UI_itemName->SetText(itemName);
    // Reached reads _reward and _level, so both must be set by now.
    if (UI_title) UI_title->SetText(!Reached() ? "NEXT REWARD" : reward->Type == RewardType::Unlock ? "NEW ITEM!" : "BONUS!");
    if (eng::GameObject* button = Button()) button->SetActive(false);
    // Needs _renderers filled. Publishing here spares the new model from being drawn with old
    // bounds before the next LateUpdate.
    PublishBounds();

    const bool video = NeedsVideo();
    for (const auto& o : _ads)
        if (o) o->SetActive(video);
    if (video)
        if (auto* ads = ZeltoManager::Instance()) ads->RvImpressionEvent("ClaimReward");

    SetPercent(progression);
    // The value is global and may still hold the end of an earlier reveal, so it is set to the new
    // start at once.
    if (eng::Renderer* r = eng::RenderSystem::renderer()) r->SetGlobalFloat(Key_SilhouetteProgress, progression);
    StartCoroutine(ProgressRoutine(eng::Ref<RewardReveal>(this), timeToProgress, progressAmount));
    // Each setup allows one claim, skip or watched video; Claim sets the flag again.
    _done = false;
    LastReward = reward->RewardId;
}

eng::GameObject* RewardReveal::Button() const {
    if (!_buttonText || !_buttonText->transform()->parent()) return nullptr;
    return _buttonText->transform()->parent()->gameObject();
}

// A special reward counts as reached whatever the level.
bool RewardReveal::Reached() const {
    return _reward && (_level >= _reward->Level || !_reward->Special.empty());
}

void RewardReveal::SetPercent(float value) {
    // "%40": the sign first, no space; the integer part, kept from float steps like 39.99998.
    if (UI_percentText) UI_percentText->SetText("%" + std::to_string(static_cast<int>(std::floor(value * 100.0f + 1e-3f))));
}

// Static and given a Ref, because the reveal can be destroyed while the coroutine waits; self is
// tested again after each wait.
eng::Coroutine RewardReveal::ProgressRoutine(eng::Ref<RewardReveal> self, float time, float amount) {
    if (!self) co_return;
    const float from = self->progression, to = self->progression + amount;
    float t = 0.0f;
    while (t <= time) {
        // Unclamped, so a curve that goes above 1 or below 0 shows as overshoot. A time of 0 goes
        // straight to the curve's end.
        self->progression = eng::Mathf::LerpUnclamped(from, to, self->progressCurve.Evaluate(time > 0.0f ? t / time : 1.0f));
        if (eng::Renderer* r = eng::RenderSystem::renderer()) r->SetGlobalFloat(Key_SilhouetteProgress, self->progression);
        self->SetPercent(self->progression);
        co_await eng::NextFrame{};
        if (!self) co_return;
        t += eng::Time::deltaTime();
    }
    // The last frame in the loop usually falls short of time, and the curve need not end at 1, so
    // the end value is set exactly.
    self->progression = self->_startProgression + amount;
    if (eng::Renderer* r = eng::RenderSystem::renderer()) r->SetGlobalFloat(Key_SilhouetteProgress, self->progression);
    self->SetPercent(self->progression);
    self->endEvent.Invoke();
    // A listener of endEvent may have destroyed the reveal, hence the new test of self. Below
    // full, the silhouettes stay and OnDone is not invoked.
    if (self && self->progression >= kFull) {
        // The materials come back before the events, so their listeners find the model with its
        // own look.
        for (const auto& item : self->_renderers)
            if (item) item->Restore();
        self->finishEvent.Invoke();
        self->OnDone.Invoke();
    }
}

void RewardReveal::LateUpdate() {
    // Runs after the frame's Update calls, so the box follows a model that moved in them.
    if (_transform) PublishBounds();
}

void RewardReveal::PublishBounds() {
    if (!_transform) return;
    // Starts as a single point, so without an active renderer the box has size 0 instead of
    // undefined corners. The point itself also counts toward the box.
    eng::Vector3 mn = _transform->position(), mx = mn;
    for (const auto& item : _renderers) {
        auto* r = item ? item->gameObject()->GetComponent<eng::MeshRenderer>() : nullptr;
        if (!r || !r->gameObject()->activeInHierarchy()) continue;
        const eng::Bounds b = r->bounds();
        mn = glm::min(mn, b.min());
        mx = glm::max(mx, b.max());
    }
    eng::Bounds box;
    box.SetMinMax(mn, mx);
    // Shrinks the box around its centre: a model 2 units wide publishes a width of 1.6.
    box.extents *= 0.8f;
    if (eng::Renderer* r = eng::RenderSystem::renderer()) {
        const eng::Vector3 size = box.size();
        r->SetGlobalVector(Key_SilhouetteBounds, {size.x, size.y, size.z, 0.0f});
        r->SetGlobalVector(Key_SilhouetteCenter, {box.center.x, box.center.y, box.center.z, 0.0f});
    }
}

void RewardReveal::Claim() {
    if (_done) return;
    // Set before anything is paid, so a second press, the timer or a late video cannot grant
    // twice.
    _done = true;
    CancelInvoke("Claim");
    // A reward not yet reached pays nothing; the claim then only moves the flow on.
    if (_reward && Reached()) {
        try {
            GrantReward(_reward->Type, _reward->RewardId, _reward->RewardAmount, "LevelReward", "Type");
        } catch (const std::invalid_argument& e) {
            // An unknown type is logged and the flow goes on, so the player is not stuck on this
            // screen.
            eng::Debug::LogError(std::string("#### RewardReveal:: Claim: ") + e.what());
        }
        if (_reward->Type != RewardType::Unlock) RefreshCounter();
        AudioEffects::PlayClaim();
        Haptics::Success();
    }
    eng::Debug::Log("#### RewardReveal:: Claim: ShowInterstitial location: postLevelWin");
    // The callback captures a copy and not the reveal, which may be gone when the ad closes.
    // Without an ads manager it runs right away.
    std::function<void()> next = _onDone;
    if (auto* ads = ZeltoManager::Instance()) ads->ShowInterstitial("postLevelWin", [next] {
        if (next) next();
    });
    else if (next) next();
}

void RewardReveal::Skip() {
    // Once claimed, a late skip must not mark the granted reward as skipped.
    if (_done) return;
    if (_reward && !_reward->RewardId.empty()) {
        const std::vector<std::string> skipped = LevelRewardData::SkippedRewards();
        // An id already in the list is not added twice. Skipping "c" after "a" and "b" stores
        // "a,b,c".
        if (std::find(skipped.begin(), skipped.end(), _reward->RewardId) == skipped.end()) {
            std::string text;
            for (const auto& id : skipped) text += id + ",";
            eng::PlayerPrefs::SetString("SkippedRewards", text + _reward->RewardId);
        }
    }
    // Without a reward Claim grants nothing, yet still shows the interstitial and runs _onDone.
    _reward = nullptr;
    Claim();
}

void RewardReveal::WatchRV() {
    if (_done) return;
    eng::Debug::Log("#### RewardReveal:: Ad ShowRewardVideo location: WatchRV");
    auto* ads = ZeltoManager::Instance();
    if (!ads) return;
    eng::Ref<RewardReveal> self(this);
    ads->ShowRewardVideo("ClaimReward", [self](bool watched) {
        // If the video was not watched the offer stays, and the player can try again or skip.
        if (!self || !watched) return;
        for (const auto& o : self->_ads)
            if (o) o->SetActive(false);
        if (eng::GameObject* button = self->Button()) button->SetActive(false);
        self->Claim();
    });
}

void RewardReveal::AutoProgress() {
    // A reward that asks for a video is not claimed by the timer.
    if (_reward && _reward->RV) return;
    Invoke("Claim", kAutoClaimSeconds);
}

// ---------------------------------------------------------------- RewardBottleFill

void RewardBottleFill::Start() {
    if (!_bottle) _bottle = gameObject()->GetComponent<Glacimel::BottleItem>();
    if (!_bottle) return;
    // The bottle stays capped and disabled until the reveal is full. If no reveal is found, it
    // remains so.
    _bottle->CloseCap();
    _bottle->SetEnabled(false);
    _reveal = eng::FindObjectOfType<RewardReveal>();
    if (!_reveal) return;
    eng::Ref<RewardBottleFill> self(this);
    // The listener holds a Ref, so it does nothing once this component is gone.
    _subscription = _reveal->OnDone.Add([self] {
        if (!self || !self->_bottle) return;
        self->_bottle->SetEnabled(true);
        self->_bottle->SetFillLiquidLevel(1.0f, eng::Color::White());
    });
}

void RewardBottleFill::OnDestroy() {
    // The reveal can outlive this component, so its listener is removed here.
    if (_reveal && _subscription) _reveal->OnDone.Remove(_subscription);
}

} // namespace Tessary::HyperCasual::Template
