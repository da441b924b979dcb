// A text resource (".txt", ".xml", ".json"), kept as read.
#pragma once

#include <string>

namespace engine {

class TextAsset {
  public:
    TextAsset(std::string path, std::string text)
        : path_(std::move(path)), text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::string text_;
};

}  // namespace engine
