// An object template: a tree of objects built from a layout file, kept outside the world.
// Instantiating it makes a deep copy in the world; the template itself never gets callbacks.
#pragma once

#include <memory>
#include <string>

#include "engine/GameObject.h"

namespace engine {

class Template {
  public:
    Template(std::string path, std::unique_ptr<GameObject> root)
        : path_(std::move(path)), root_(std::move(root)) {}
    const GameObject& root() const { return *root_; }
    GameObject& root() { return *root_; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::unique_ptr<GameObject> root_;
};

}  // namespace engine
