/*
 * Asks the player for a store rating, either directly or after a small question screen. The
 * screen's button leads back into the direct path, so both routes end in RateUsPopupShow, where a
 * stored key decides whether the SDK is called. The question screen is built in code and must be
 * registered as a prefab before it can be opened.
 */
#include "services/rating/rate_us_helper.h"

#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "services/crash/crash_report_controller.h"
#include "services/outside_services.h"

namespace Tessary::HyperCasual {

void RateUsHelper::RateUsPopup(bool shouldShowPreRateUs) {
    if (shouldShowPreRateUs) {
        if (eng::Prefabs::Has(kPreRateUsPrefab)) {
            eng::Prefabs::Instantiate(kPreRateUsPrefab);
            return;
        }
        // A missing screen must not cost the player the prompt itself.
        eng::Debug::LogWarning("RateUsHelper: no prefab " + kPreRateUsPrefab +
                               "; asking without the pre-prompt");
    }
    // Reached when no pre-prompt was wanted and also when its prefab is missing.
    RateUsPopupShow();
}

void RateUsHelper::RateUsPopupShow() {
    // The check sits here because the direct call and the screen's close both pass through this
    // method.
    if (eng::PlayerPrefs::HasKey(RATE_US_POPUP_SHOWN))
        return;
    CrashReportController::Send("RateUsHelper:: RateUsPopupShow -> CALL: PublisherSdk.ShowRatingPopup");
    Services::OutsideServices::Prompts().ShowRatingPopup();
    // Every write of the store is durable at once: the mark survives a crash right after.
    eng::PlayerPrefs::SetInt(RATE_US_POPUP_SHOWN, 1);
}

void RateUsHelper::RateUsButtonClick() {
    CrashReportController::Send("RateUsHelper:: RateUsButtonClick -> CALL: PublisherSdk.RateButtonAction");
    Services::OutsideServices::Prompts().RateButtonAction();
}

void PreRateUsHelper::ClosePreRateUsPopup() {
    // Passing false is what ends the chain: true would open another question screen instead of
    // asking for the rating.
    RateUsHelper::RateUsPopup(false);
    eng::Object::Destroy(gameObject());
}

void PreRateUsHelper::RegisterDefaultPrefab() {
    using namespace eng::ui;
    // The prefab is a builder function, not a stored object. It returns the root, which carries
    // the PreRateUsHelper that the OK button calls.
    eng::Prefabs::Register(RateUsHelper::kPreRateUsPrefab, [](eng::Transform* parent) -> eng::GameObject* {
        eng::GameObject* root = eng::GameObject::Create<RectTransform>("PreRateUsCanvas", parent);
        auto* canvas = root->AddComponent<Canvas>();
        canvas->sortingOrder = 100; // above every screen
        root->AddComponent<CanvasScaler>();
        auto* helper = root->AddComponent<PreRateUsHelper>();

        eng::GameObject* dim = eng::GameObject::Create<RectTransform>("Dim", root->transform());
        RectTransform::Of(dim->transform())->SetStretch();
        dim->AddComponent<Image>()->color = eng::Color::FromHex("#3A2C4A", 0.45f);

        eng::GameObject* panel = eng::GameObject::Create<RectTransform>("Panel", root->transform());
        RectTransform::Of(panel->transform())->SetSizeDelta({860.0f, 620.0f});
        auto* panelImage = panel->AddComponent<Image>();
        panelImage->color = eng::Color::FromHex("#FFFFFF", 0.94f);
        panelImage->cornerRadius = 56.0f;

        eng::GameObject* question = eng::GameObject::Create<RectTransform>("Question", panel->transform());
        auto* qrt = RectTransform::Of(question->transform());
        // The question fills the panel above 45% of its height, less a margin: 860 - 80 = 780 wide
        // and 0.55 * 620 - 40 = 301 high.
        qrt->SetLayout({0.0f, 0.45f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {-80.0f, -40.0f});
        auto* text = question->AddComponent<Text>();
        text->SetText("Enjoying Glacimel?");
        text->fontSize = 72.0f;
        text->alignment = TextAnchor::MiddleCenter;
        text->color = eng::Color::FromHex("#3A2C4A");

        eng::GameObject* ok = eng::GameObject::Create<RectTransform>("OK", panel->transform());
        // Anchor and pivot are both at the bottom centre, so the button spans 70 to 250 above the
        // panel's lower edge. The question's area starts at 0.45 * 620 = 279, so the two do not
        // overlap.
        RectTransform::Of(ok->transform())
            ->SetLayout({0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 70.0f}, {640.0f, 180.0f});
        auto* face = ok->AddComponent<Image>();
        face->color = eng::Color::FromHex("#FF5C93");
        face->cornerRadius = 44.0f;
        face->lipHeight = 10.0f;
        auto* button = ok->AddComponent<Button>();
        // The click handler holds a Ref and tests it, so a click after the helper is gone does
        // nothing.
        eng::Ref<PreRateUsHelper> self(helper);
        button->onClick.Add([self] {
            if (self)
                self->ClosePreRateUsPopup();
        });
        eng::GameObject* label = eng::GameObject::Create<RectTransform>("Label", ok->transform());
        RectTransform::Of(label->transform())->SetStretch();
        auto* labelText = label->AddComponent<Text>();
        labelText->SetText("OK");
        labelText->fontSize = 56.0f;
        labelText->alignment = TextAnchor::MiddleCenter;
        labelText->color = eng::Color::White();
        return root;
    });
}

} // namespace Tessary::HyperCasual
