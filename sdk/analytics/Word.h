// One word of an analytics event name: a text, a null word (counts as empty), or a member of a
// vocabulary enumeration (any enum with a ToString(e) found by argument-dependent lookup, such
// as VelSDK::EventType or platform::DependencyStatus). A Word only views its text: use it to
// build the argument of Analytics::Event, not to keep text.
#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace VelSDK::Analytics {

template <class E>
concept VocabularyWord = std::is_enum_v<E> && requires(E e) {
    { ToString(e) } -> std::convertible_to<std::string_view>;
};

class Word {
  public:
    Word(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    Word(std::nullopt_t) {}  // NOLINT(google-explicit-constructor)
    // A null pointer is a null word.
    Word(const char* text)  // NOLINT(google-explicit-constructor)
        : text_(text ? std::string_view(text) : std::string_view()), null_(text == nullptr) {}
    Word(std::string_view text) : text_(text), null_(false) {}    // NOLINT
    Word(const std::string& text) : text_(text), null_(false) {}  // NOLINT
    Word(const std::optional<std::string>& text)  // NOLINT(google-explicit-constructor)
        : text_(text ? std::string_view(*text) : std::string_view()), null_(!text) {}
    template <VocabularyWord E>
    Word(E e) : text_(ToString(e)), null_(false) {}  // NOLINT(google-explicit-constructor)

    std::string_view text() const { return text_; }
    bool isNull() const { return null_; }

  private:
    std::string_view text_;
    bool null_ = true;
};

}  // namespace VelSDK::Analytics
