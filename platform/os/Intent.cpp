/*
 * Builds an intent through setters that return the same object, so calls chain, and reads it back
 * as text extras or a one-line description. Nothing is checked on the way in: a part that was not
 * set stays empty, and ToString leaves out an empty address, type or package.
 */
#include "platform/os/Intent.h"

#include "engine/Strings.h"

namespace platform {

// The target is copied, so later changes to the caller's intent don't reach the chooser; copies of
// the chooser share that one copy, which is const.
Intent Intent::CreateChooser(const Intent& target, std::string title) {
    Intent chooser;
    chooser.action_ = kActionChooser;
    chooser.target_ = std::make_shared<const Intent>(target);
    chooser.extras_[kExtraTitle] = std::move(title);
    return chooser;
}

Intent& Intent::SetAction(std::string action) {
    action_ = std::move(action);
    return *this;
}

Intent& Intent::SetData(Uri data) {
    data_ = std::move(data);
    return *this;
}

Intent& Intent::SetPackage(std::string package) {
    package_ = std::move(package);
    return *this;
}

Intent& Intent::SetType(std::string type) {
    type_ = std::move(type);
    return *this;
}

Intent& Intent::PutExtra(const std::string& name, std::string value) {
    extras_[name] = std::move(value);
    return *this;
}

// Replaces the earlier flags; combine several with "|" before the call.
Intent& Intent::SetFlags(int flags) {
    flags_ = flags;
    return *this;
}

std::optional<std::string> Intent::GetStringExtra(const std::string& name) const {
    auto it = extras_.find(name);
    if (it == extras_.end()) return std::nullopt;
    return it->second;
}

std::string Intent::ToString() const {
    std::string out = "Intent { act=" + action_;
    // The text ends up in the log: the address as the log shows every address.
    if (!data_.empty()) out += " dat=" + engine::MaskAddress(data_.ToString());
    if (!type_.empty()) out += " typ=" + type_;
    if (!package_.empty()) out += " pkg=" + package_;
    return out + " }";
}

}  // namespace platform
