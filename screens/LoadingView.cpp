/*
 * Registers itself in Awake under its own type and as the LoadingOverlay; Show and Hide then
 * switch the scene's LoadingViewObj, if it is set.
 */
#include "screens/LoadingView.h"

#include "engine/Fields.h"

engine::Ref<LoadingView> LoadingView::Instance;

void LoadingView::Awake() {
    Instance = this;
    LoadingOverlay::Instance = this;
}

void LoadingView::Show() {
    if (LoadingViewObj) LoadingViewObj->SetActive(true);
}

void LoadingView::Hide() {
    if (LoadingViewObj) LoadingViewObj->SetActive(false);
}

void LoadingView::Describe() {
    engine::Describe<LoadingView>("LoadingView")
        .Field("LoadingViewObj", &LoadingView::LoadingViewObj);
}
