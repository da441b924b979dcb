// The sandbox's banner view: like a real banner view it comes on screen by itself when a load
// fills (callers hide it if they do not want it yet), stays where its position puts it, and
// reports a click as the opening of its landing page (opened, then closed on return).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/adnet/AdNetwork.h"

namespace platform::adnet {

class SandboxBannerView final : public BannerView {
  public:
    SandboxBannerView(std::string adUnitId, AdSize size, AdPosition position);

    void LoadAd(const AdRequest& request) override;
    void Show() override;
    void Hide() override;
    void Destroy() override;
    const std::string& AdUnitId() const override { return adUnitId_; }

    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    // Loaded, shown and not destroyed.
    bool visible() const;
    // The extras of the request whose banner is loaded.
    std::map<std::string, std::string> extras() const;
    // The creative layer: the banner was drawn this frame (the first draw of a load is paid).
    void NoteDrawn();
    // The creative layer: the player clicked the banner.
    void NoteClicked();

  private:
    std::shared_ptr<SandboxBannerView> Self() {
        return std::static_pointer_cast<SandboxBannerView>(shared_from_this());
    }
    template <class Fn>
    void Callback(Fn fire);

    const std::string adUnitId_;
    const AdSize size_;
    const AdPosition position_;
    mutable std::mutex mutex_;
    uint64_t request_ = 0;
    bool loaded_ = false;
    bool shown_ = true;
    bool paid_ = false;  // the current load's first draw was reported
    bool destroyed_ = false;
    std::map<std::string, std::string> extras_;
};

}  // namespace platform::adnet
