#pragma once
// engine::testing: drives the engine headless, frame by frame, the way a player would, and reads
// back what happened (journal, log, audio, store). Used by the tests and the play-script runner.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Journal.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine::testing {

struct HarnessOptions {
  std::string assetsDir;  // search path for assets ("" = none)
  std::string writableDir;  // "" = a fresh temporary directory, removed at the end
  uint32_t seed = 1;
  Size frameSize = kStageSize;  // window pixels
  bool createView = true;  // as a platform would, before launching
  // Journal entries and log lines kept for the readers below (tests). The program keeps none:
  // it streams them to --log, and a long run does not grow.
  bool keepRecords = true;
};

class Harness {
 public:
  explicit Harness(HarnessOptions options = {});
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Runs the application's launch the way the platform does.
  void launch(Application& app);

  // Runs frames; none once the run is stopped.
  void step(int frames = 1);
  // Advances that many seconds of game time, frame by frame.
  void advance(double seconds);
  double now() const;

  // Input in design units (origin bottom-left).
  void touchDown(Vec2 p, int id = 0);
  void touchMove(Vec2 p, int id = 0);
  void touchUp(Vec2 p, int id = 0);
  // Press, one frame, release, one frame.
  void tap(Vec2 p);
  // Press at a, move in a straight line over `seconds` (one move per frame), release at b.
  void drag(Vec2 a, Vec2 b, double seconds);
  // The finger already down moves along the line from a to b, one move a frame for `seconds` (at
  // least one move), the last at b; no press, no release.
  void slide(Vec2 a, Vec2 b, double seconds);
  // Taps the centre of the on-screen part of the front-most shown node with that image;
  // false (and no tap) when there is none.
  bool tapImage(const std::string& image);
  void backKey();
  void tilt(double x, double y, double z);

  Scene* runningScene() const;
  // The class of the running scene's layer (as the scene log names it).
  std::string runningLayerName() const;
  const std::string& writableDir() const { return writable_; }
  // Why the platform start-up failed (the writable directory cannot be used); "" when it did not.
  const std::string& startupError() const { return startupError_; }

  // Ends the run from wherever it is (inside a frame too, as when the program's log cannot be
  // written): the frame under way finishes, no other runs, and a play-script runner stops before
  // its next command. The first reason given is kept.
  void stop(const std::string& reason);
  bool stopped() const { return !stopReason_.empty(); }
  const std::string& stopReason() const { return stopReason_; }

  // Journal readers (they see entries while records are kept: HarnessOptions::keepRecords).
  std::vector<std::string> screens() const;  // analytics views, in order
  std::vector<std::string> soundsPlayed() const;  // effect files started, in order
  std::vector<std::string> journalNames(const std::string& kind, const std::string& field) const;

 private:
  HarnessOptions options_;
  std::string writable_;
  bool ownsWritable_ = false;
  std::string startupError_;
  std::string stopReason_;
};

// ---- scene queries (also used by the play-script runner) -------------------------------------
// All nodes of the drawn tree in drawing order, back to front.
std::vector<Node*> nodesInDrawOrder();
// Visible with all its ancestors, a non-empty world box, at least partly on screen.
bool isShown(const Node* node);
// The front-most node showing `image` that is shown (requireShown) or any such node; with `at`,
// only one whose world box holds that point (two buttons with one picture, told apart by place).
Node* findImage(const std::string& image, bool requireShown = true, const std::optional<Vec2>& at = std::nullopt);
// Every node showing `image`, shown or not, back to front: the pictures of one image that a scene
// added to one parent at one z-order come in the order it added them.
std::vector<Node*> findAllImages(const std::string& image);
Rect worldBoundingBox(const Node* node);
// Centre of the part of the node's world box that lies on screen.
Vec2 shownCentre(const Node* node);
// A repeat (or repeat forever) runs on the node now, at the top or inside another action.
bool runsRepeatingAction(const Node* node);
// The scene graph as JSON (class, image, tag, position, world box, scale, rotation, opacity,
// visibility, z-orders, running actions and their tags, children).
nlohmann::json dumpNode(const Node* node);

}  // namespace engine::testing
