#pragma once
// A resource found by path (Resources.h): templates, sprites, audio clips, text and binary assets.
// Its path is the one it was registered under; its name is the path's last part
// ("Sprites/Icons/Gold" is "Gold").
#include <string>

namespace engine {

class Resource {
 public:
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;
  virtual ~Resource() = default;

  const std::string& Path() const { return path_; }
  const std::string& Name() const { return name_; }

 protected:
  Resource() = default;

 private:
  friend class Resources;
  std::string path_;
  std::string name_;
};

}  // namespace engine
