#pragma once
// A loaded scene: a name, a path and its top-level objects. Scenes made from registered builders
// have the path "Scenes/<name>". The persistent scene ("DontDestroyOnLoad") and the untitled scene
// an App starts in have no path.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
 public:
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& Name() const { return name_; }
  const std::string& Path() const { return path_; }
  // Unique among the scenes of one App.
  int32_t Handle() const { return handle_; }
  bool IsLoaded() const { return loaded_; }

  // The top-level objects, in sibling order (a copy: destroying them while walking is fine).
  std::vector<GameObject*> RootObjects() const;
  int32_t RootCount() const { return static_cast<int32_t>(roots_.size()); }

 private:
  friend class App;
  friend class GameObject;
  friend class SceneManager;
  Scene(int32_t handle, std::string name, std::string path);

  int32_t handle_;
  std::string name_;
  std::string path_;
  bool loaded_ = false;
  bool unloading_ = false;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace engine
