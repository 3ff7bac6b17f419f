// The bot's shopping errand (GLACIMEL_BOT_SHOP set): once its levels are played, it goes
// shopping as a player would — opens Customize, goes to the Style tab, buys the cheapest
// accessory its coins cover (which the shop then wears), closes; opens the truck, picks a
// paint other than the current one that it owns or can afford, closes — and prints one
// line: {"shop": {"bought": id, "price": n, "paint": id, "coins": n}} (ids empty when
// nothing fitted).
//
// Like the rest of the bot it only reads the screen to decide (the counter's number, a
// cell's price pill, its badges) and only presses what is reachable.
#pragma once

#include <cstdio>
#include <string>

#include "bot/bot.h"

namespace glacimel::bot {

class ShopErrand {
public:
    // One decision on an observed screen: queues at most one gesture. Answers whether the
    // errand did something or is waiting for the screen to answer.
    bool Step(const ScreenView& screen, Gestures& gestures, float now);
    bool done() const { return step_ == Stage::Done; }
    // The errand's line, once done.
    std::string Report() const;
    // A number for the watchdog: changes with each step of the errand.
    int progress() const { return static_cast<int>(step_); }

private:
    enum class Stage { OpenShop, StyleTab, Buy, CloseShop, OpenTruck, Paint, CloseTruck, Done };

    bool Tap(const Target& t, Gestures& gestures, float now);
    void Next(Stage s, float now);

    Stage step_ = Stage::OpenShop;
    float stepAt_ = 0.0f;
    float lastTap_ = -1.0f;
    std::string bought_, paint_;
    int price_ = 0;
};

} // namespace glacimel::bot
