/*
 * Drives the engine from test code, one main loop pass at a time, and reports what the scene
 * holds. Building a harness clears process-wide singletons and starts the platform, and destroying
 * it resets them again, so two must not be alive together. Gestures queue input and run frames
 * through step, which does nothing once the run is stopped. The free functions inspect the scene
 * tree and measure nodes in world space, so that a test can find an image and tap the part of it
 * on screen.
 */
#include "engine/testing/Harness.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/audio/Audio.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/Label.h"
#include "engine/scene/Action.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/DrawOrder.h"
#include "engine/scene/Startup.h"
#include "engine/scene/Transition.h"

namespace engine::testing {
namespace fs = std::filesystem;

Harness::Harness(HarnessOptions options) : options_(std::move(options)) {
  Director::instance().reset();
  TextureCache::instance().cancelPreloads();  // each run reads its files afresh
  TextureCache::instance().setPreloading(true);
  TextureCache::instance().removeAllTextures();
  Journal::clear();
  LogRecorder::clear();
  AudioPlayer::instance().resetForTesting();
  writable_ = options_.writableDir;
  if (writable_.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "careergame-XXXXXX").string();
    // mkdtemp fills in the X characters within the buffer itself, hence the mutable string. It
    // returns null on failure, and writable_ then stays empty.
    if (char* made = mkdtemp(tmpl.data())) writable_ = made;
    ownsWritable_ = true;
  }
  // The same start-up as the window's.
  PlatformSetup setup;
  setup.seed = options_.seed;
  setup.writableDir = writable_;
  setup.freshWritableDir = ownsWritable_;
  if (!options_.assetsDir.empty()) setup.searchPaths.push_back(options_.assetsDir);
  setup.keepRecords = options_.keepRecords;
  if (options_.createView) setup.viewName = "harness";
  setup.frameSize = options_.frameSize;
  startPlatform(setup, startupError_);
}

Harness::~Harness() {
  Director::instance().reset();
  TextureCache::instance().cancelPreloads();
  AudioPlayer::instance().resetForTesting();
  // Record keeping is switched back on whatever keepRecords said, so that one run's setting does
  // not carry over into the next.
  Journal::setKeepingEntries(true);
  LogRecorder::setKeepingLines(true);
  if (ownsWritable_ && !writable_.empty()) {
    // With an error code passed, a failed deletion is ignored instead of throwing out of the
    // destructor. A directory given in the options is never deleted.
    std::error_code ec;
    fs::remove_all(writable_, ec);
  }
}

void Harness::launch(Application& app) {
  app.initGLContextAttrs();
  app.applicationDidFinishLaunching();
}

void Harness::step(int frames) {
  // The stop check comes before each frame, so a stop made during a frame lets that frame finish
  // and skips the rest.
  for (int i = 0; i < frames && !stopped(); ++i) Director::instance().mainLoop();
}

void Harness::stop(const std::string& reason) {
  // Once the run is stopped, further calls change nothing. An empty reason is replaced so that the
  // stored one has text.
  if (!stopped()) stopReason_ = reason.empty() ? "stopped" : reason;
}

void Harness::advance(double seconds) {
  double interval = Director::instance().getAnimationInterval();
  // Rounds to the nearest whole frame. At an interval of 1/60 s, 1 second gives 60 frames, 0.01 s
  // gives one and 0.005 s gives none.
  int frames = static_cast<int>(std::llround(seconds / interval));
  step(frames);
}

double Harness::now() const { return gameTimeSeconds(); }

namespace {
// Without a view there is no scaling to undo, but the y axis is still flipped: design y counts up
// from the bottom, window y down from the top.
Vec2 toWindow(Vec2 design) {
  View* view = Director::instance().getView();
  return view ? view->designToWindow(design) : Vec2(design.x, kStageSize.height - design.y);
}
}  // namespace

// The three touch calls only queue an event and run no frame, so a caller using them directly must
// step afterwards.
void Harness::touchDown(Vec2 p, int id) { Director::instance().getEventDispatcher().queueTouchBegan(id, toWindow(p)); }
void Harness::touchMove(Vec2 p, int id) { Director::instance().getEventDispatcher().queueTouchMoved(id, toWindow(p)); }
void Harness::touchUp(Vec2 p, int id) { Director::instance().getEventDispatcher().queueTouchEnded(id, toWindow(p)); }

// The step in between puts press and release in different frames.
void Harness::tap(Vec2 p) {
  touchDown(p);
  step();
  touchUp(p);
  step();
}

void Harness::drag(Vec2 a, Vec2 b, double seconds) {
  touchDown(a);
  step();
  slide(a, b, seconds);
  touchUp(b);
  step();
}

// Moves a finger that is already down and leaves it down, so it can be chained between touchDown
// and touchUp. At least one move is sent, even for zero seconds. At 1/60 s, a 0.05 s slide takes 3
// frames, at one third, two thirds and the full way to b.
void Harness::slide(Vec2 a, Vec2 b, double seconds) {
  double interval = Director::instance().getAnimationInterval();
  int frames = std::max(1, static_cast<int>(std::llround(seconds / interval)));
  for (int i = 1; i <= frames; ++i) {
    float k = static_cast<float>(i) / static_cast<float>(frames);
    touchMove(a + (b - a) * k);
    step();
  }
}

bool Harness::tapImage(const std::string& image) {
  Node* n = findImage(image);
  if (!n) return false;
  // Aims at the part inside the window, since the middle of a partly hidden node may lie outside
  // it. True means that the tap was sent, not that anything reacted.
  tap(shownCentre(n));
  return true;
}

void Harness::backKey() {
  auto& events = Director::instance().getEventDispatcher();
  // Press and release are queued together and share one step, unlike a tap.
  events.queueKey(KeyCode::Back, true);
  events.queueKey(KeyCode::Back, false);
  step();
}

void Harness::tilt(double x, double y, double z) {
  Director::instance().getEventDispatcher().setAcceleration({x, y, z, gameTimeSeconds()});
}

Scene* Harness::runningScene() const { return Director::instance().getRunningScene(); }

// Names the first direct child that is a layer, or the scene itself if it has none. The result is
// empty when no scene is running.
std::string Harness::runningLayerName() const {
  Scene* s = runningScene();
  if (!s) return {};
  for (Node* c : s->getChildren())
    if (c->isLayer()) return c->className();
  return s->className();
}

// Keeps journal order and duplicates. Entries where the field is missing or not a string are
// skipped, as reading them as strings would throw.
std::vector<std::string> Harness::journalNames(const std::string& kind, const std::string& field) const {
  std::vector<std::string> out;
  for (const auto& e : Journal::entries())
    if (e.kind == kind && e.fields.contains(field) && e.fields[field].is_string())
      out.push_back(e.fields[field].get<std::string>());
  return out;
}

std::vector<std::string> Harness::screens() const { return journalNames("screen", "name"); }

std::vector<std::string> Harness::soundsPlayed() const {
  std::vector<std::string> out;
  for (const auto& e : Journal::entries())
    if (e.kind == "sound" && e.fields.value("op", "") == "play") out.push_back(e.fields.value("file", ""));
  return out;
}

// ---- scene queries ---------------------------------------------------------------------------
std::vector<Node*> nodesInDrawOrder() { return engine::nodesInDrawOrder(Director::instance().getRootScene()); }

// The bounding box is already in the parent's space, so the parent's transform is applied; using
// the node's own would count its position and scale twice.
Rect worldBoundingBox(const Node* node) {
  const Node* parent = node->getParent();
  Rect box = node->getBoundingBox();
  return parent ? parent->getNodeToWorldTransform().apply(box) : box;
}

// Needs the node and all its ancestors visible, and a box with area overlapping the window. Merely
// touching an edge is not enough: a box ending at x = 0 is not shown. Opacity and nodes drawn on
// top are not considered.
bool isShown(const Node* node) {
  for (const Node* n = node; n; n = n->getParent())
    if (!n->isVisible()) return false;
  Rect box = worldBoundingBox(node);
  if (!box.hasArea() || !std::isfinite(box.origin.x) || !std::isfinite(box.origin.y)) return false;
  Size win = Director::instance().getWinSize();
  Rect screen(0, 0, win.width, win.height);
  return box.getMaxX() > 0 && box.getMinX() < screen.getMaxX() && box.getMaxY() > 0 && box.getMinY() < screen.getMaxY();
}

Node* findImage(const std::string& image, bool requireShown, const std::optional<Vec2>& at) {
  std::vector<Node*> order = nodesInDrawOrder();
  // Walks backwards so that, among several matches, the one drawn last and so on top wins.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if ((*it)->imageName() == image && (!requireShown || isShown(*it)) &&
        (!at || worldBoundingBox(*it).containsPoint(*at)))
      return *it;
  return nullptr;
}

std::vector<Node*> findAllImages(const std::string& image) {
  std::vector<Node*> found;
  for (Node* node : nodesInDrawOrder())
    if (node->imageName() == image) found.push_back(node);
  return found;
}

// Cuts the box to the window before taking the middle: x from -40 to 60 gives 30, not 10. The node
// must overlap the window, because a box from -50 to -10 would give -5, still outside.
Vec2 shownCentre(const Node* node) {
  Rect box = worldBoundingBox(node);
  Size win = Director::instance().getWinSize();
  float x0 = std::max(box.getMinX(), 0.0f), x1 = std::min(box.getMaxX(), win.width);
  float y0 = std::max(box.getMinY(), 0.0f), y1 = std::min(box.getMaxY(), win.height);
  return {(x0 + x1) / 2, (y0 + y1) / 2};
}

bool runsRepeatingAction(const Node* node) {
  // Looks only at actions on the node itself, not at those of its children.
  for (Action* a : Director::instance().getActionManager().actionsOf(node))
    if (a->isRepeating()) return true;
  return false;
}

// Describes the node and, by recursion, its whole subtree. Empty image and node names are left
// out, and text appears only for labels, so readers must allow for missing keys. Position is the
// node's own value, while worldBox is in world space.
nlohmann::json dumpNode(const Node* node) {
  nlohmann::json j;
  j["class"] = node->className();
  if (auto img = node->imageName(); !img.empty()) j["image"] = img;
  j["tag"] = node->getTag();
  if (!node->getName().empty()) j["name"] = node->getName();
  if (auto* label = dynamic_cast<const Label*>(node)) j["text"] = label->getString();
  j["position"] = {node->getPositionX(), node->getPositionY()};
  Rect box = worldBoundingBox(node);
  j["worldBox"] = {box.origin.x, box.origin.y, box.size.width, box.size.height};
  j["scale"] = {node->getScaleX(), node->getScaleY()};
  j["rotation"] = node->getRotation();
  j["opacity"] = node->getOpacity();
  j["visible"] = node->isVisible();
  j["z"] = node->getLocalZOrder();
  j["globalZ"] = node->getGlobalZOrder();
  auto actions = Director::instance().getActionManager().actionsOf(node);
  j["actions"] = actions.size();
  // Made an array explicitly, so a node without actions gives an empty list instead of null; the
  // same goes for the children.
  nlohmann::json tags = nlohmann::json::array();
  for (Action* a : actions) tags.push_back(a->getTag());
  j["actionTags"] = tags;
  nlohmann::json kids = nlohmann::json::array();
  for (Node* c : node->getChildren()) kids.push_back(dumpNode(c));
  j["children"] = kids;
  return j;
}

}  // namespace engine::testing
