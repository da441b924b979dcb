// A description of something to start (show an address, send a text), as the platform's intent
// class carries it: action, data address, target package, type, text extras and flags.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/os/Uri.h"

namespace platform {

class Intent {
  public:
    static constexpr const char* ACTION_VIEW = "android.intent.action.VIEW";
    static constexpr const char* ACTION_SEND = "android.intent.action.SEND";
    static constexpr const char* kActionChooser = "android.intent.action.CHOOSER";
    static constexpr const char* EXTRA_SUBJECT = "android.intent.extra.SUBJECT";
    static constexpr const char* EXTRA_TEXT = "android.intent.extra.TEXT";
    static constexpr const char* kExtraTitle = "android.intent.extra.TITLE";
    static constexpr int FLAG_ACTIVITY_NEW_TASK = 0x10000000;

    Intent() = default;
    Intent(std::string action, Uri data) : action_(std::move(action)), data_(std::move(data)) {}

    // Wraps `target` in a chooser with `title`.
    static Intent CreateChooser(const Intent& target, std::string title);

    Intent& SetAction(std::string action);
    Intent& SetData(Uri data);
    Intent& SetPackage(std::string package);
    Intent& SetType(std::string type);
    Intent& PutExtra(const std::string& name, std::string value);
    Intent& SetFlags(int flags);

    const std::string& action() const { return action_; }
    const Uri& data() const { return data_; }
    const std::string& package() const { return package_; }
    const std::string& type() const { return type_; }
    int flags() const { return flags_; }
    std::optional<std::string> GetStringExtra(const std::string& name) const;
    // The wrapped intent of a chooser, or null.
    const Intent* target() const { return target_.get(); }

    // "Intent { act=... dat=... pkg=... }", as the platform's errors describe intents.
    std::string ToString() const;

  private:
    std::string action_;
    Uri data_;
    std::string package_;
    std::string type_;
    std::map<std::string, std::string> extras_;
    int flags_ = 0;
    std::shared_ptr<const Intent> target_;
};

}  // namespace platform
