// The sandbox ad network client: the stand-in for a mobile ad network's client library. It serves
// clearly labelled test ads only, from a fill model per unit identifier, and draws its creatives
// with the engine above every game canvas.
//
// Like a real client library it calls back on a thread of its own (never on the main thread), so
// callers must post what they do with a callback to their main-thread queue. Ad objects are held
// by shared_ptr: a callback still in flight keeps its object alive after the caller dropped it.
//
//   platform::adnet::MobileAds::Initialize([](const InitializationStatus&) { ... });
//   auto ad = platform::adnet::InterstitialAd::Create("unit-id");
//   ad->OnAdLoaded = [] { ... };          // set every callback before LoadAd
//   ad->LoadAd(AdRequest::Builder().AddExtra("npa", "1").Build());
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace platform::adnet {

// Error codes as mobile ad kits number them.
enum class ErrorCode : int {
    InternalError = 0,
    InvalidRequest = 1,
    NetworkError = 2,
    NoFill = 3,
    // Show failures.
    AdReused = 4,
    AdNotReady = 5,
    AppNotForeground = 6,
};

// A load or show failure: code, message, domain; `ToString()` is the error's own text form.
struct AdError {
    int code = 0;
    std::string message;
    std::string domain = "sandbox.adnet";
    std::string ToString() const;
};

// Banner sizes in density-independent pixels.
struct AdSize {
    int width = 320;
    int height = 50;
    static AdSize Banner() { return {320, 50}; }
    static AdSize MediumRectangle() { return {300, 250}; }
    bool operator==(const AdSize&) const = default;
};

// Where a banner view sits on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// A load request with its extra key/value pairs (the SDK sends at most one: "npa" = "1").
class AdRequest {
  public:
    class Builder {
      public:
        Builder& AddExtra(std::string key, std::string value) {
            extras_[std::move(key)] = std::move(value);
            return *this;
        }
        AdRequest Build() const { return AdRequest(extras_); }

      private:
        std::map<std::string, std::string> extras_;
    };
    AdRequest() = default;
    const std::map<std::string, std::string>& Extras() const { return extras_; }

  private:
    explicit AdRequest(std::map<std::string, std::string> extras) : extras_(std::move(extras)) {}
    std::map<std::string, std::string> extras_;
};

// What a paid callback carries (micros of the currency); the SDK does not read it.
struct AdValue {
    int64_t valueMicros = 0;
    std::string currencyCode = "USD";
};

struct Reward {
    std::string type = "coins";
    double amount = 1;
};

// Adapter states after initialisation, by adapter name.
struct InitializationStatus {
    std::map<std::string, bool> adapterReady;
};

class MobileAds {
  public:
    // Starts the client; `onComplete` runs on the sandbox thread after the configured delay
    // (never, when the delay is set to never). Safe to call more than once; each call completes.
    static void Initialize(std::function<void(const InitializationStatus&)> onComplete);

    // The client's own main-thread executor: actions queued here run on the main thread in the
    // next frame, in order. Any thread.
    static void ExecuteOnMainThread(std::function<void()> action);
};

// A banner view: loads, then shows and hides in place. Banners take input only where drawn.
class BannerView : public std::enable_shared_from_this<BannerView> {
  public:
    static std::shared_ptr<BannerView> Create(std::string adUnitId, AdSize size,
                                              AdPosition position);
    virtual ~BannerView() = default;

    std::function<void()> OnBannerAdLoaded;
    std::function<void(const AdError&)> OnBannerAdLoadFailed;
    std::function<void()> OnAdFullScreenContentOpened;  // the player clicked the banner
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdValue&)> OnAdPaid;

    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Removes the view at once; no callback arrives after it.
    virtual void Destroy() = 0;
    virtual const std::string& AdUnitId() const = 0;
};

// A full-screen interstitial with a close button; takes all input while shown.
class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
  public:
    static std::shared_ptr<InterstitialAd> Create(std::string adUnitId);
    virtual ~InterstitialAd() = default;

    std::function<void()> OnAdLoaded;
    std::function<void(const AdError&)> OnAdFailedToLoad;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdError&)> OnAdFullScreenContentFailed;  // failed to show
    std::function<void()> OnAdImpressionRecorded;
    std::function<void(const AdValue&)> OnAdPaid;

    virtual void LoadAd(const AdRequest& request) = 0;
    // Loaded and not yet shown nor expired.
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
    virtual const std::string& AdUnitId() const = 0;
};

// A full-screen rewarded ad: counts down, grants its reward only when watched to the end, and
// asks before an early close that forfeits it.
class RewardedAd : public std::enable_shared_from_this<RewardedAd> {
  public:
    static std::shared_ptr<RewardedAd> Create(std::string adUnitId);
    virtual ~RewardedAd() = default;

    std::function<void()> OnAdLoaded;
    std::function<void(const AdError&)> OnAdFailedToLoad;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void(const AdError&)> OnAdFullScreenContentFailed;
    std::function<void(const Reward&)> OnUserEarnedReward;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void(const AdValue&)> OnAdPaid;

    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
    virtual const std::string& AdUnitId() const = 0;
};

}  // namespace platform::adnet
