// Game: the root component of the shell scene. Takes the game from engine start to the
// first menu (user, analytics, version) and records the start, end and cancellation of
// every level.
#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/core.h"

namespace Tessary::HyperCasual {

class Game : public eng::Behaviour {
public:
    using Params = nlohmann::ordered_json;

    static Game* _instance() { return instance_.get(); }

    bool Inited() const { return inited_; }
    bool InGame() const { return inGame_; }

    static std::string Name();
    static std::string Version();

    // Running number of special levels played ("SpecialLevelIdTrack", 1 when absent).
    static int SpecialLevelIdTrack();
    static void SetSpecialLevelIdTrack(int value);

    // A customer is chosen and its lower-cased name contains "gift".
    static bool IsBonus();

    virtual void OnInit();
    virtual void OnVersionChange(const std::string& oldVersion);
    virtual void StartGame();
    virtual void GameOver(bool win);
    virtual void GameCancel();

    // Parameters of the special-level events.
    Params _GetVIP();
    Params _GetBonus();
    Params _Get();

    bool _isQuitting = false;
    // True while the level being played is special: no level-up, special analytics.
    bool _skipThisLvlUp = false;
    std::string specialLevelName = "Bonus";

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override;

    void _OnConnectionReady();
    void _OnLogin();

private:
    static eng::Coroutine LoginRoutine(eng::Ref<Game> self);
    void SendSpecial(const std::string& event, const Params& params, const std::string& breadcrumb);

    static inline eng::Ref<Game> instance_;
    bool inited_ = false;
    bool inGame_ = false;
    int loginSubscription_ = 0;
};

} // namespace Tessary::HyperCasual
