/*
 * Runs the life of a simulated full-screen ad, with one template serving both the interstitial and
 * the rewarded kind. LoadAd gets a decision from the core and schedules the change to Loaded or
 * Failed; Show moves to the main thread, checks that the ad can be shown and opens a creative,
 * whose closing ends the show. mutex_ guards the state but is released before client handlers or
 * the creative layer are called. Client callbacks go through scheduled tasks that do nothing once
 * the ad is destroyed.
 */
#include "platform/adnet/SandboxFullScreenAd.h"

#include "engine/Log.h"
#include "platform/adnet/CallbackThread.h"
#include "platform/adnet/CreativeLayer.h"

namespace platform::adnet {

namespace {
// Values are in millionths of the currency unit, so 12000 reports 0.012 USD.
constexpr int64_t kInterstitialValueMicros = 12000;
constexpr int64_t kRewardedValueMicros = 25000;
}  // namespace

template <class Base>
SandboxFullScreenAd<Base>::SandboxFullScreenAd(std::string adUnitId)
    : adUnitId_(std::move(adUnitId)) {}

template <class Base>
SandboxFullScreenAd<Base>::~SandboxFullScreenAd() = default;

// Starting a load gives up an ad that was already loaded, even if the new request then fails. An
// ad that has been shown may load again, but not while it is on screen, since its state is needed
// to handle the closing.
template <class Base>
void SandboxFullScreenAd<Base>::LoadAd(const AdRequest& request) {
    SandboxCore& core = SandboxCore::Get();
    uint64_t number = 0;
    {
        std::lock_guard lock(mutex_);
        if (destroyed_) return;
        if (state_ == State::Showing) {
            engine::Log::Warning("AdNetwork sandbox: LoadAd on " + adUnitId_ +
                                 " while its ad is on screen; ignored");
            return;
        }
        number = ++request_;
        state_ = State::Loading;
        extras_ = request.Extras();
    }
    const LoadDecision d = core.BeginLoad(adUnitId_, kFormat, request);
    auto self = Self();
    core.Schedule(d.latency, [self, number, d](double due) {
        {
            std::lock_guard lock(self->mutex_);
            // A later LoadAd has raised request_, so this answer belongs to a replaced request.
            if (self->destroyed_ || self->request_ != number) return;
            self->state_ = d.fills ? State::Loaded : State::Failed;
            // Expiry counts from the time the answer was due, not from the frame that delivers it:
            // due at 10.5 with 3600 seconds gives 3610.5.
            self->expiresAt_ = due + d.expirySeconds;
        }
        if (d.fills) {
            if (self->OnAdLoaded) self->OnAdLoaded();
        } else if (self->OnAdFailedToLoad) {
            self->OnAdFailedToLoad(d.error);
        }
    });
}

// No timer marks an ad as expired; the clock is compared on each call. At exactly expiresAt_ the
// ad counts as expired, as it does in ShowOnMain.
template <class Base>
bool SandboxFullScreenAd<Base>::IsLoaded() const {
    std::lock_guard lock(mutex_);
    return !destroyed_ && state_ == State::Loaded && SandboxCore::Get().Now() < expiresAt_;
}

template <class Base>
template <class Fn>
void SandboxFullScreenAd<Base>::Callback(Fn fire) {
    auto self = Self();
    SandboxCore::Get().Schedule(0.0, [self, fire](double) {
        {
            std::lock_guard lock(self->mutex_);
            if (self->destroyed_) return;
        }
        fire(*self);
    });
}

// Leaves state_ untouched, so a loaded ad that failed to show, for example because no creative
// layer was there, can be tried again until it expires.
template <class Base>
void SandboxFullScreenAd<Base>::FailShow(ErrorCode code, std::string message) {
    AdError error;
    error.code = static_cast<int>(code);
    error.message = std::move(message);
    Callback([error](SandboxFullScreenAd& ad) {
        if (ad.OnAdFullScreenContentFailed) ad.OnAdFullScreenContentFailed(error);
    });
}

template <class Base>
void SandboxFullScreenAd<Base>::Show() {
    SandboxCore& core = SandboxCore::Get();
    if (!core.IsMainThread()) {
        // Creatives live in the engine: a show from another thread happens in the next frame.
        auto self = Self();
        core.PostMain([self] { self->ShowOnMain(); });
        return;
    }
    ShowOnMain();
}

// Main thread only. The checks go from the ad's own state to its surroundings, and the random
// failure comes last, so a show refused earlier uses up no draw from the unit's stream.
template <class Base>
void SandboxFullScreenAd<Base>::ShowOnMain() {
    SandboxCore& core = SandboxCore::Get();
    State state;
    double expiresAt;
    {
        std::lock_guard lock(mutex_);
        if (destroyed_) return;
        state = state_;
        expiresAt = expiresAt_;
    }
    if (state == State::Showing || state == State::Shown) {
        FailShow(ErrorCode::AdReused, "The ad has already been shown.");
        return;
    }
    if (state != State::Loaded) {
        FailShow(ErrorCode::AdNotReady, "The ad is not ready to be shown.");
        return;
    }
    if (core.Now() >= expiresAt) {
        FailShow(ErrorCode::AdNotReady, "The ad has expired.");
        return;
    }
    CreativeLayer* layer = CreativeLayer::current();
    if (!layer) {
        FailShow(ErrorCode::AppNotForeground, "The app is not in the foreground.");
        return;
    }
    if (layer->fullScreenOpen()) {
        FailShow(ErrorCode::InternalError, "Another full-screen ad is on screen.");
        return;
    }
    if (core.DrawShowFailure(adUnitId_)) {
        FailShow(ErrorCode::AdNotReady, "The ad failed to show.");
        return;
    }
    // The creative's callbacks hold the ad weakly, so an open creative does not keep it alive and
    // an event after its end is ignored.
    std::weak_ptr<SandboxFullScreenAd> weak = Self();
    CreativeLayer::FullScreen creative;
    creative.format = kFormat;
    creative.adUnitId = adUnitId_;
    {
        std::lock_guard lock(mutex_);
        creative.extras = extras_;
    }
    creative.onEarned = [weak] {
        if (auto self = weak.lock()) self->OnCreativeEarned();
    };
    creative.onClosed = [weak] {
        if (auto self = weak.lock()) self->OnCreativeClosed();
    };
    // Called without the lock, so the layer is free to call back into the ad. The returned id is
    // what Destroy needs to close this creative.
    const uint64_t id = layer->OpenFullScreen(std::move(creative));
    {
        std::lock_guard lock(mutex_);
        state_ = State::Showing;
        creative_ = id;
    }
    constexpr int64_t kMicros =
        kFormat == AdFormat::Rewarded ? kRewardedValueMicros : kInterstitialValueMicros;
    // These three tasks share a due time and keep their scheduling order: opened, impression,
    // paid.
    Callback([](SandboxFullScreenAd& ad) {
        if (ad.OnAdFullScreenContentOpened) ad.OnAdFullScreenContentOpened();
    });
    Callback([](SandboxFullScreenAd& ad) {
        if (ad.OnAdImpressionRecorded) ad.OnAdImpressionRecorded();
    });
    Callback([](SandboxFullScreenAd& ad) {
        if (ad.OnAdPaid) ad.OnAdPaid(AdValue{kMicros, "USD"});
    });
}

template <class Base>
void SandboxFullScreenAd<Base>::OnCreativeEarned() {
    // The branch is discarded at compile time for interstitials, so their base class needs no
    // OnUserEarnedReward.
    if constexpr (kFormat == AdFormat::Rewarded) {
        Callback([](SandboxFullScreenAd& ad) {
            if (ad.OnUserEarnedReward) ad.OnUserEarnedReward(Reward{});
        });
    }
}

template <class Base>
void SandboxFullScreenAd<Base>::OnCreativeClosed() {
    {
        std::lock_guard lock(mutex_);
        // A second closing, or one after a new state was set, is ignored, so the client hears of
        // it once per show.
        if (state_ != State::Showing) return;
        state_ = State::Shown;
        creative_ = 0;
    }
    Callback([](SandboxFullScreenAd& ad) {
        if (ad.OnAdFullScreenContentClosed) ad.OnAdFullScreenContentClosed();
    });
}

// Skips the dispatch lock on the callback thread, which already holds it when a handler calls
// Destroy. Further calls return at the destroyed_ check.
template <class Base>
void SandboxFullScreenAd<Base>::Destroy() {
    SandboxCore& core = SandboxCore::Get();
    uint64_t creative = 0;
    {
        // Taking the dispatch lock waits for a callback in flight, so none arrives after this.
        std::unique_lock<std::mutex> dispatch;
        if (!CallbackThread::Instance().IsCurrent())
            dispatch = std::unique_lock<std::mutex>(core.dispatchMutex());
        std::lock_guard lock(mutex_);
        if (destroyed_) return;
        destroyed_ = true;
        creative = creative_;
        creative_ = 0;
    }
    // Both locks are released by now, so a closing creative can run OnCreativeClosed, which locks
    // mutex_, without deadlock.
    if (creative == 0) return;
    if (core.IsMainThread()) {
        if (CreativeLayer* layer = CreativeLayer::current()) layer->CloseFullScreen(creative);
    } else {
        // Captures just the id, so the ad object may be gone by the time the action runs.
        core.PostMain([creative] {
            if (CreativeLayer* layer = CreativeLayer::current()) layer->CloseFullScreen(creative);
        });
    }
}

// The member bodies are in this .cpp, so a further base class needs its own instantiation here.
template class SandboxFullScreenAd<InterstitialAd>;
template class SandboxFullScreenAd<RewardedAd>;

std::shared_ptr<InterstitialAd> InterstitialAd::Create(std::string adUnitId) {
    return std::make_shared<SandboxFullScreenAd<InterstitialAd>>(std::move(adUnitId));
}

std::shared_ptr<RewardedAd> RewardedAd::Create(std::string adUnitId) {
    return std::make_shared<SandboxFullScreenAd<RewardedAd>>(std::move(adUnitId));
}

}  // namespace platform::adnet
