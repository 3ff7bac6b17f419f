/*
 * Drives a level from preparation to its end: swaps the numbered scenes, runs the screen-cut
 * transition, switches the menu groups and keeps the level counters in PlayerPrefs. PrepareScene
 * picks the start scene and decides whether the level is headless. StartGame then hands over to
 * the intro or to StartWithoutIntro, while GoToMake brings in the making scene; both of the latter
 * end by starting the GameManager. GameOver and GameCancel stop the running coroutines before
 * resetting the interface. The customer's kind comes from OrderManager's static state, so it must
 * be current when these methods run.
 */
#include "game/flow.h"

#include <algorithm>

#include "engine/anim/anim.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/screen.h"
#include "game/data/customer_names.h"
#include "game/game_manager.h"
#include "game/intro/intro.h"
#include "game/order/hint_ui.h"
#include "game/order_manager.h"
#include "gameplay/helpers.h"
#include "gameplay/progress_bar.h"
#include "gameplay/stage_bar.h"
#include "services/ads/zelto_manager.h"
#include "services/analytics/analytics_manager.h"
#include "services/audio/audio_clips.h"
#include "services/audio/audio_manager.h"
#include "template/data/data_files.h"
#include "template/data/records.h"
#include "template/save/save_data.h"
#include "template/screens/screens.h"

namespace Tessary::HyperCasual::Glacimel {

using eng::PlayerPrefs;

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
bool ChosenIsSpecial() { return OrderManager::Prefab && IsSpecialCustomer(OrderManager::Prefab.name()); }

// Empty entries are skipped, so the authored lists may have gaps.
void SetAll(const std::vector<eng::Ref<eng::GameObject>>& objects, bool on) {
    for (const auto& o : objects)
        if (o) o->SetActive(on);
}

// The customer's photo on the result screen, else the intro's picture of the customer on
// the level's screen cut; null without either.
eng::TextureHandle LevelPhoto(const Flow& flow) {
    if (const Template::ResultUI* result = flow.GetResultUI())
        if (eng::TextureHandle photo = result->Photo()) return photo;
    eng::Ref<eng::GameObject> cut = flow.GetScreenCutRef();
    auto* picture = cut ? cut->GetComponentInChildren<eng::ui::RawImage>(true) : nullptr;
    return picture ? picture->texture : eng::TextureHandle{};
}

bool SceneLoaded(int index) { return eng::SceneManager::GetSceneByBuildIndex(index).IsValid(); }

// Unloads a level scene when loaded, then waits for it and one more frame.
eng::Coroutine UnloadIfLoaded(int index) {
    if (auto op = eng::SceneManager::UnloadSceneAsync(index)) {
        co_await op;
        co_await eng::NextFrame{};
    }
}

void IncrementKey(const char* key) { PlayerPrefs::SetInt(key, eng::SaturatingAdd(PlayerPrefs::GetInt(key, 0), 1)); }
// The floor keeps the counter from going negative: 3 becomes 2, and 0 stays 0.
void DecrementKeyToZero(const char* key) { PlayerPrefs::SetInt(key, std::max(0, eng::SaturatingAdd(PlayerPrefs::GetInt(key, 0), -1))); }

void SetCutSpeed(eng::ui::RectTransform* cut, float speed) {
    if (!cut) return;
    if (auto* animator = cut->gameObject()->GetComponent<eng::Animator>()) animator->speed = speed;
}

} // namespace

// ---------------------------------------------------------------- statics

int Flow::AnalyticsLevel() {
    // GameOver does not advance the counter for special customers, so their levels report the
    // number before it: a stored 7 gives 6. The last prefab's name is consulted only while no
    // prefab is chosen.
    const int stored = PlayerPrefs::GetInt("AnalyticsLevel", 1);
    if (OrderManager::Prefab) return Contains(ToLower(OrderManager::Prefab.name()), "special") ? stored - 1 : stored;
    if (!OrderManager::LastPrefab.empty() && Contains(ToLower(OrderManager::LastPrefab), "special")) return stored - 1;
    return stored;
}

void Flow::SetAnalyticsLevel(int value) { PlayerPrefs::SetInt("AnalyticsLevel", value); }
// A missing key reads as 1, so a fresh install counts as a first run.
bool Flow::_firstRun() { return PlayerPrefs::GetInt("FirstRunFlag", 1) == 1; }
void Flow::SetFirstRun(bool value) { PlayerPrefs::SetInt("FirstRunFlag", value ? 1 : 0); }

// ---------------------------------------------------------------- lifecycle

void Flow::Awake() {
    // The defaults are set before the base Awake so that they are in place for anything it reads.
    Currency::DefaultCoins = 100;
    Currency::DefaultGems = 0;
    Template::GameInfo::Awake();
}

void Flow::OnInit() {
    AnalyticsManager::PriorityOnly = true;
    Template::GameInfo::OnInit();
    eng::Debug::Log("#### Flow:: OnInit before show banner");
    ShowStageBar(false);
    if (_progressBar) _progressBar->UpdateVal(-1.0f);
    if (_screenCut) {
        _screenCut->SetAnchoredPosition({0.0f, 0.0f});
        _screenCut->gameObject()->SetActive(false);
    }
    if (_screenCutTarget) _screenCutTarget->gameObject()->SetActive(false);
    if (_mid) _mid->SetActive(false);
    _Hint(false);
}

void Flow::LateUpdate() {
    // The VIP offer owns the top of the screen.
    if (!_vip.empty() && _vip[0] && _vip[0]->activeInHierarchy() && _headerObj && _headerObj->activeInHierarchy())
        _headerObj->SetActive(false);
}

void Flow::ShowStageBar(bool show) {
    if (_stageBar) _stageBar->gameObject()->SetActive(show);
}

// ---------------------------------------------------------------- scenes

eng::Coroutine Flow::PrepareScene() {
    eng::Ref<Flow> self(this);
    IsHeadless = false;
    if (_currentScreenCut) eng::Object::Destroy(_currentScreenCut.get());
    _currentScreenCut.reset();
    if (_screenCut) {
        // The transition moves and resizes this copy, so the original keeps its authored layout
        // for the next level. Speed 0 holds the animator until PrepareGameplayScene sets it to 1.
        if (eng::GameObject* copy = eng::Instantiate(_screenCut->gameObject(), _screenCut->transform()->parent())) {
            _currentScreenCut = copy;
            copy->SetActive(false);
            SetCutSpeed(eng::ui::RectTransform::Of(copy->transform()), 0.0f);
        }
    }
    // The start scene is unloaded along with the rest, so the level begins with a freshly loaded
    // one.
    for (int index = 1; index <= 4; ++index) co_await UnloadIfLoaded(index);
    if (!self) co_return;

    int startScene = 1;
    if (_firstRun() || IsBonus()) {
        startScene = 2;
        // The mark makes a headless level count once, however often its scene is prepared.
        // GameOver and GameCancel clear it, and a lost or cancelled headless level also gives its
        // count back.
        if (PlayerPrefs::GetInt("HeadlessAdded", 0) != 1) {
            IncrementKey("HeadlessLevels");
            PlayerPrefs::SetInt("HeadlessAdded", 1);
        }
        IsHeadless = true;
    }
    if (!SceneLoaded(startScene)) {
        co_await Gameplay::Helpers::LoadScene(startScene);
        co_await eng::NextFrame{};
    }
    co_await eng::NextFrame{}; // the base preparation's frame
    if (!self) co_return;

    if (InGame() && !IsBonus()) {
        co_await eng::NextFrame{};
        if (auto* intro = eng::FindObjectOfType<Intro>()) intro->StartGame(true);
    }
    // A regular level stops here and waits for the player. A bonus level shows its own controls,
    // and a first run goes straight into the game.
    if (!_firstRun() && !IsBonus()) {
        ShowStageBar(false);
    } else {
        co_await eng::NextFrame{};
        if (!self) co_return;
        if (IsBonus()) {
            ShowStageBar(false);
            UpdateSpecial(false); // the gift's controls alone; OPEN GIFT starts it (StartGame)
        } else {
            // The flow starts this level itself: the tap guard must not drop it, and scene
            // loads here can finish within the guard's 0.1 s.
            _pauseTime = 0.0f;
            GoToGame();
            co_await StartWithoutIntro(self);
        }
    }
    co_await eng::NextFrame{};
    // The waits above span several frames, so this second sweep removes level scenes that were
    // loaded meanwhile.
    for (int index = 1; index <= 4; ++index)
        if (index != startScene && SceneLoaded(index)) co_await UnloadIfLoaded(index);
}

void Flow::StartGame() {
    // Taps that arrive while the guard runs are dropped before any state changes.
    if (Paused()) return;
    Game::StartGame();
    ShowHeader(false);
    if (auto* intro = eng::FindObjectOfType<Intro>()) intro->StartGame(false);
    // A headless bonus level has no intro to take the order: the flow starts its stages.
    else if (IsHeadless && IsBonus()) StartCoroutine(StartWithoutIntro(eng::Ref<Flow>(this)));
}

eng::Coroutine Flow::StartWithoutIntro(eng::Ref<Flow> self) {
    co_await eng::NextFrame{};
    if (!self) co_return;
    if (auto* om = eng::FindObjectOfType<OrderManager>()) {
        // Character and order must be ready before the GameManager starts at the end of this
        // coroutine.
        om->PrepareCharacter();
        om->PrepareOrder();
    }
    co_await eng::NextFrame{};
    if (!self) co_return;
    self->ShowStageBar(true);
    self->_Hint(false);
    if (self->_hint) self->_hint->interactable = false;
    co_await eng::NextFrame{};
    co_await eng::NextFrame{};
    // The level may have ended during the waits; starting the GameManager then would run stages
    // outside a game.
    if (!self || !self->InGame()) co_return;
    if (auto* gm = eng::FindObjectOfType<GameManager>()) gm->StartGame();
}

void Flow::GoToMake() { StartCoroutine(PrepareGameplayScene(eng::Ref<Flow>(this))); }

eng::Coroutine Flow::PrepareGameplayScene(eng::Ref<Flow> self) {
    if (!self) co_return;
    eng::Ref<eng::ui::RectTransform> cut =
        self->_currentScreenCut ? eng::ui::RectTransform::Of(self->_currentScreenCut->transform()) : nullptr;
    // The cut goes up before the scenes are swapped, so it is on screen while they unload and
    // load.
    if (cut) {
        cut->SetAnchoredPosition({0.0f, 0.0f});
        cut->gameObject()->SetActive(true);
    }
    co_await eng::NextFrame{};
    // Scene 2 is left out because it is the making scene: if already loaded, as on a headless
    // level, it is kept.
    for (int index : {1, 3, 4}) co_await UnloadIfLoaded(index);
    if (!self) co_return;
    if (!SceneLoaded(2)) {
        co_await Gameplay::Helpers::LoadScene(2);
        co_await eng::NextFrame{};
    }
    if (!self) co_return;
    self->_Hint(false);
    co_await eng::NextFrame{};

    eng::Vector2 startPos{0.0f}, startSize{0.0f}, targetPos{0.0f}, targetSize{0.0f};
    eng::Ref<eng::ui::RectTransform> inner;
    if (cut && self->_screenCutTarget) {
        eng::ui::RectTransform* target = self->_screenCutTarget.get();
        // Pivot and anchors are copied first because anchored position and size delta are relative
        // to them; interpolating between values from different anchors would make the cut jump.
        // The position then already equals the target's, so it is the size that changes.
        cut->SetPivot(target->pivot());
        cut->SetAnchorMin(target->anchorMin());
        cut->SetAnchorMax(target->anchorMax());
        cut->SetAnchoredPosition(target->anchoredPosition());
        cut->SetSizeDelta({static_cast<float>(eng::Screen::width()), static_cast<float>(eng::Screen::height())});
        startPos = cut->anchoredPosition();
        startSize = cut->sizeDelta();
        targetPos = target->anchoredPosition();
        targetSize = target->sizeDelta();
        if (cut->childCount() > 0) inner = eng::ui::RectTransform::Of(cut->GetChild(0));
    }
    co_await eng::NextFrame{};
    if (!self) co_return;

    SetCutSpeed(cut.get(), 1.0f);
    // The hint fades in with the cut: it must show this level's order, not the last one's.
    self->FillHint();
    const float total = self->_screenTime;
    float t = 0.0f;
    // With a total of zero or less the loop is skipped, which avoids the division, and the values
    // set after it put the cut straight into its final state.
    while (t < total) {
        t += eng::Time::deltaTime();
        const float f = eng::Mathf::Clamp01(t / total);
        if (cut) {
            cut->SetAnchoredPosition(startPos + (targetPos - startPos) * f);
            // From 1080 x 1920 to 300 x 500, the halfway frame is 690 x 1210.
            cut->SetSizeDelta(startSize + (targetSize - startSize) * f);
        }
        // The inner part moves only in the second half: with a total of 2 s it is at -25 after 1.5
        // s. The cap is needed because the last step can overshoot the total.
        if (inner && t > total * 0.5f) inner->SetAnchoredPosition({0.0f, -50.0f * std::min(1.0f, (t - total * 0.5f) / (total * 0.5f))});
        if (self->_hint) self->_hint->alpha = t / total;
        co_await eng::NextFrame{};
        if (!self) co_return;
    }
    // Only from level 2 on, and not on bonus levels, does the hint also take input.
    if (GameData::Level() > 1 && !self->IsBonus()) self->_Hint(true);
    if (cut) {
        cut->SetAnchoredPosition(targetPos);
        cut->SetSizeDelta(targetSize);
        if (inner) inner->SetAnchoredPosition({0.0f, -50.0f});
        cut->gameObject()->SetActive(false);
    }
    self->ShowStageBar(true);
    // The stages start only once the cut is hidden, so nothing runs behind the transition.
    if (auto* gm = eng::FindObjectOfType<GameManager>()) gm->StartGame();
    self->ShowHeader(false);
}

// ---------------------------------------------------------------- level end

void Flow::ResetLevelInterface() {
    ShowStageBar(false);
    if (_progressBar) _progressBar->UpdateVal(-1.0f);
    if (_mid) _mid->SetActive(false);
    _Hint(false);
    if (_currentScreenCut) _currentScreenCut->SetActive(false);
}

void Flow::GameOver(bool win) {
    // The index of the level being won, before the level counter moves on.
    const int wonIndex = GameData::Level() - 1;
    if (win) {
        // Special wins are left out of this counter, which AnalyticsLevel makes up for by
        // subtracting one.
        if (!ChosenIsSpecial()) PlayerPrefs::SetInt("AnalyticsLevel", eng::SaturatingAdd(PlayerPrefs::GetInt("AnalyticsLevel", 1), 1));
        PlayerPrefs::SetInt("HeadlessAdded", 0);
        // A normal win is marked, and a special one is counted as claimed only if a reward exists
        // for its name. Of the headless wins only a bonus level is marked; a first run is not.
        if (!IsHeadless) {
            OrderManager::MarkLevel();
            if (ChosenIsSpecial()) {
                const std::string special = SpecialName(OrderManager::Prefab.name());
                if (Template::LevelRewardData::GetRewardForSpecial(special)) IncrementKey("SpecialClaimed");
            }
        } else if (IsBonus()) {
            OrderManager::MarkLevel();
            IncrementKey("BonusLevelHack2");
        }
    } else {
        if (IsHeadless) DecrementKeyToZero("HeadlessLevels");
        PlayerPrefs::SetInt("HeadlessAdded", 0);
    }
    // Any end of the level finishes the first run, a loss or a cancel included.
    SetFirstRun(false);
    // Coroutines stop before the reset; otherwise a running transition could switch the stage bar
    // or the hint back on afterwards.
    StopAllCoroutines();
    ResetLevelInterface();
    Template::GameInfo::GameOver(win);
    // The customer's photo for the gallery: the result screen's, else the intro's.
    if (win) Template::ZidaReVadedScreen::SaveLevelPicture(wonIndex, LevelPhoto(*this));
    if (AudioManager::Instance()) AudioManager::PlaySFX(AudioClips::Get(Template::DataFiles::AudioData().Win2));
}

void Flow::GameCancel() {
    if (IsHeadless) {
        DecrementKeyToZero("HeadlessLevels");
        PlayerPrefs::SetInt("HeadlessAdded", 0);
    }
    SetFirstRun(false);
    StopAllCoroutines();
    Game::GameCancel();
    GoToMainMenu(false);
    ResetLevelInterface();
    if (auto* gm = eng::FindObjectOfType<GameManager>()) gm->DestroySqueeze();
    // The short guard keeps the tap that cancelled from also triggering a menu button that checks
    // Paused.
    _pauseTime = 0.1f;
}

// ---------------------------------------------------------------- VIP and controls

void Flow::PlayAfterRV() {
    if (Paused()) return;
    // With one of these panels open, a tap must not start an advert behind it.
    if ((_challengesUI && _challengesUI->IsOpen()) || (_customizeUI && _customizeUI->IsOpen()) ||
        (_zidaReVadedScreen && _zidaReVadedScreen->IsOpen()) || (_dailyUI && _dailyUI->IsOpen()))
        return;
    eng::Debug::Log("#### Flow:: PlayAfterRV: show RV");
    eng::Ref<Flow> self(this);
    // The result arrives later, so the callback holds a Ref and does nothing if the flow has gone
    // by then.
    if (auto* ads = ZeltoManager::Instance()) ads->ShowRewardVideo("PlayBtnVip", [self](bool canPlay) {
        if (self) self->_VIPResult(canPlay);
    });
}

void Flow::_VIPResult(bool canPlay) {
    // A refused or unfinished advert changes nothing here, so the offer stays as it was.
    if (canPlay) Play();
}

void Flow::SkipVIP() {
    // One skip per offer: a second tap before the next customer shows would skip it too.
    if (Paused() || _skipTaken) return;
    _skipTaken = true;
    IncrementKey("SkippedLevels");
    GoToMainMenu(false);
}

void Flow::UpdateSpecial(bool isSpecial) {
    _skipTaken = false; // a new customer's offer
    // Bonus wins over special, so only one of the three groups is switched on. The level-up skip
    // follows isSpecial alone.
    const bool bonus = IsBonus();
    SetAll(_regular, !isSpecial && !bonus);
    SetAll(_vip, isSpecial && !bonus);
    SetAll(_bonus, bonus);
    _skipThisLvlUp = isSpecial;
}

void Flow::HideAll() {
    SetAll(_regular, false);
    SetAll(_vip, false);
    SetAll(_bonus, false);
    SetAll(_buttons, false);
}

void Flow::ShowAll() {
    if (!OrderManager::Prefab) return;
    const std::string name = OrderManager::Prefab.name();
    const bool special = Contains(ToLower(name), "special");
    const bool bonus = IsBonus();
    SetAll(_buttons, true);
    SetAll(_regular, !special && !bonus);
    SetAll(_vip, special && !bonus);
    SetAll(_bonus, bonus);
    // This call comes last, so its case-sensitive "Special_" test settles the three groups set
    // above; it also allows a new skip.
    UpdateSpecial(IsSpecialCustomer(name));
}

void Flow::_Hint(bool isOn) {
    if (!_hint) return;
    // A request to show the hint outside a game counts as hiding it. All three properties are set
    // together because a transparent group could still catch taps.
    const bool on = isOn && InGame();
    if (on) FillHint();
    _hint->alpha = on ? 1.0f : 0.0f;
    _hint->interactable = on;
    _hint->blocksRaycasts = on;
}

// Reads the static order, so the order must have been prepared before this is called.
void Flow::FillHint() {
    if (auto* hint = _hint ? _hint->gameObject()->GetComponent<HintUI>() : nullptr)
        hint->Setup(OrderManager::Order.Candies, OrderManager::Order.Syrups);
}

void Flow::ShowMid() {
    if (Paused()) return;
    // The guard keeps the tap that opened the panel from closing it at once through HideMid, which
    // checks it too.
    _pauseTime = 0.1f;
    if (_mid) _mid->SetActive(true);
}

void Flow::HideMid() {
    if (Paused()) return;
    _pauseTime = 0.1f;
    if (_mid) _mid->SetActive(false);
}

} // namespace Tessary::HyperCasual::Glacimel
