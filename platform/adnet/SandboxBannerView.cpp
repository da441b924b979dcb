/*
 * Simulates a banner ad whose answers come from SandboxCore rather than a network. Create
 * registers the view with the creative layer, LoadAd asks the core for a decision and schedules
 * its outcome, and the layer reports back through NoteDrawn and NoteClicked. Client handlers run
 * from scheduled tasks with mutex_ released, so they may call back into the view. Destroy sets a
 * flag that those tasks check first.
 */
#include "platform/adnet/SandboxBannerView.h"

#include "platform/adnet/CallbackThread.h"
#include "platform/adnet/CreativeLayer.h"
#include "platform/adnet/SandboxCore.h"

namespace platform::adnet {

namespace {
constexpr int64_t kBannerValueMicros = 1500;
}  // namespace

// The layer gets a weak pointer, so registration alone does not keep the view alive. It happens at
// once on the main thread, otherwise in the next Pump.
std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, AdSize size,
                                               AdPosition position) {
    auto view = std::make_shared<SandboxBannerView>(std::move(adUnitId), size, position);
    SandboxCore& core = SandboxCore::Instance();
    std::weak_ptr<SandboxBannerView> weak = view;
    auto add = [weak] {
        if (CreativeLayer* layer = CreativeLayer::current()) layer->AddBanner(weak);
    };
    if (core.IsMainThread())
        add();
    else
        core.PostMain(add);
    return view;
}

SandboxBannerView::SandboxBannerView(std::string adUnitId, AdSize size, AdPosition position)
    : adUnitId_(std::move(adUnitId)), size_(size), position_(position) {}

template <class Fn>
void SandboxBannerView::Callback(Fn fire) {
    auto self = Self();
    SandboxCore::Instance().Schedule(0.0, [self, fire](double) {
        {
            std::lock_guard lock(self->mutex_);
            if (self->destroyed_) return;
        }
        fire(*self);
    });
}

void SandboxBannerView::LoadAd(const AdRequest& request) {
    SandboxCore& core = SandboxCore::Instance();
    uint64_t number = 0;
    {
        std::lock_guard lock(mutex_);
        if (destroyed_) return;
        number = ++request_;
    }
    const LoadDecision d = core.BeginLoad(adUnitId_, AdFormat::Banner, request);
    auto self = Self();
    // An answer to an older request is dropped: with loads 1 and 2 pending, the answer to 1 finds
    // request_ at 2 and returns.
    core.Schedule(d.latency, [self, number, d, extras = request.Extras()](double) {
        {
            std::lock_guard lock(self->mutex_);
            if (self->destroyed_ || self->request_ != number) return;
            // A failed refresh keeps the banner that is already there.
            if (d.fills) {
                self->extras_ = extras;
                self->loaded_ = true;
                self->shown_ = true;
                self->paid_ = false;
            }
        }
        if (d.fills) {
            if (self->OnBannerAdLoaded) self->OnBannerAdLoaded();
        } else if (self->OnBannerAdLoadFailed) {
            self->OnBannerAdLoadFailed(d.error);
        }
    });
}

std::map<std::string, std::string> SandboxBannerView::extras() const {
    std::lock_guard lock(mutex_);
    return extras_;
}

void SandboxBannerView::Show() {
    std::lock_guard lock(mutex_);
    shown_ = true;
}

void SandboxBannerView::Hide() {
    std::lock_guard lock(mutex_);
    shown_ = false;
}

bool SandboxBannerView::visible() const {
    std::lock_guard lock(mutex_);
    return loaded_ && shown_ && !destroyed_;
}

// The callback thread already holds the dispatch mutex while it runs a task, so a Destroy from
// inside a handler must not lock it again; std::mutex is not recursive.
void SandboxBannerView::Destroy() {
    std::unique_lock<std::mutex> dispatch;
    if (!CallbackThread::Instance().IsCurrent())
        dispatch = std::unique_lock<std::mutex>(SandboxCore::Instance().dispatchMutex());
    std::lock_guard lock(mutex_);
    destroyed_ = true;
}

void SandboxBannerView::NoteDrawn() {
    {
        std::lock_guard lock(mutex_);
        if (paid_ || destroyed_) return;
        // Set before scheduling, so the next frame's draw cannot report this load again.
        paid_ = true;
    }
    Callback([](SandboxBannerView& v) {
        if (v.OnAdPaid) v.OnAdPaid(AdValue{kBannerValueMicros, "USD"});
    });
}

// Tasks with the same due time run in the order they were scheduled, so opened comes before
// closed.
void SandboxBannerView::NoteClicked() {
    Callback([](SandboxBannerView& v) {
        if (v.OnAdFullScreenContentOpened) v.OnAdFullScreenContentOpened();
    });
    Callback([](SandboxBannerView& v) {
        if (v.OnAdFullScreenContentClosed) v.OnAdFullScreenContentClosed();
    });
}

}  // namespace platform::adnet
