/*
 * Touch tracking, drawing and layout for menus of tappable items. A touch that begins on an item
 * starts tracking, moves repeat the hit test and swap the held item, and the end tests once more
 * before the held item's callback runs. tracking_ and selectedItem_ carry this state between the
 * listener's callbacks, and dropSelection clears both together. Picture items choose their texture
 * at each draw from the enabled and selected flags the menu works with.
 */
#include "engine/nodes/Menu.h"

#include <algorithm>
#include <utility>

#include "engine/graphics/Canvas.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"

namespace engine {

// ---- MenuItem --------------------------------------------------------------------------------

bool MenuItem::init(Callback callback) {
  callback_ = std::move(callback);
  setAnchorPoint(Vec2(0.5f, 0.5f));
  return true;
}

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  // The callback may remove the item (and its menu); keep both, and the callback, until it returns.
  RefPtr<Node> keepSelf(this);
  RefPtr<Node> keepParent(getParent());
  // setCallback called from inside the callback replaces callback_, so a local copy is what runs.
  Callback callback = callback_;
  callback(this);
}

// ---- MenuItemImage ---------------------------------------------------------------------------

namespace {
// An empty name means "no picture" and does not reach the cache.
Texture* load(const std::string& file) { return file.empty() ? nullptr : TextureCache::instance().addImage(file); }
}  // namespace

bool MenuItemImage::init(const std::string& normalImage, const std::string& selectedImage,
                         const std::string& disabledImage, Callback callback) {
  if (!MenuItem::init(std::move(callback))) return false;
  setNormalImage(normalImage);
  setSelectedImage(selectedImage);
  setDisabledImage(disabledImage);
  return true;
}

void MenuItemImage::setNormalImage(const std::string& file) {
  normalFile_ = file;
  normal_ = load(file);
  // Without a picture the size is zero, which leaves the item no area to touch.
  setContentSize(normal_ ? normal_->getContentSize() : Size());
}

void MenuItemImage::setSelectedImage(const std::string& file) {
  selectedFile_ = file;
  selected_ = load(file);
}

void MenuItemImage::setDisabledImage(const std::string& file) {
  disabledFile_ = file;
  disabled_ = load(file);
}

// The sprite is read here and not kept: the item takes over its texture and name.
void MenuItemImage::setNormalImage(Sprite* sprite) {
  normalFile_ = sprite ? sprite->imageName() : std::string();
  normal_ = sprite ? sprite->getTexture() : nullptr;
  setContentSize(normal_ ? normal_->getContentSize() : Size());
}

void MenuItemImage::setSelectedImage(Sprite* sprite) {
  selectedFile_ = sprite ? sprite->imageName() : std::string();
  selected_ = sprite ? sprite->getTexture() : nullptr;
}

void MenuItemImage::setDisabledImage(Sprite* sprite) {
  disabledFile_ = sprite ? sprite->imageName() : std::string();
  disabled_ = sprite ? sprite->getTexture() : nullptr;
}

// Disabled wins over selected: a disabled item without a disabled picture shows the normal one,
// even while held.
Texture* MenuItemImage::shownTexture() const {
  if (!isEnabled() && disabled_) return disabled_.get();
  if (isEnabled() && isSelected() && selected_) return selected_.get();
  return normal_.get();
}

void MenuItemImage::draw(Canvas& canvas, const AffineTransform& toWorld, float alpha) {
  Texture* tex = shownTexture();
  if (!tex || alpha <= 0) return;
  // Every picture fills the item's rectangle (the normal picture's size).
  const Size& size = getContentSize();
  Rect src(0, 0, static_cast<float>(tex->getPixelsWide()), static_cast<float>(tex->getPixelsHigh()));
  // The normal picture is stretched over the item; another one keeps its own pixel size, centred.
  // A 120x50 picture on a 100x40 item starts at (-10, -5) and overhangs equally on both sides.
  Rect dest = tex == normal_.get() ? Rect(0, 0, size.width, size.height)
                                   : Rect((size.width - src.size.width) / 2, (size.height - src.size.height) / 2,
                                          src.size.width, src.size.height);
  canvas.drawTexture(*tex, src, toWorld, dest, alpha, getColor());
}

// ---- Menu ------------------------------------------------------------------------------------

bool Menu::init(const std::vector<MenuItem*>& items) {
  if (!Layer::init()) return false;
  Size win = Director::instance().getWinSize();
  setPosition(Vec2(win.width / 2, win.height / 2));
  for (MenuItem* item : items)
    if (item) addChild(item);

  listener_.reset(TouchListener::create());
  listener_->setSwallowTouches(true);
  // These closures hold a bare pointer to the menu, so the destructor has to take the listener out
  // of the dispatcher.
  listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
  listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
  listener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
  listener_->onTouchCancelled = [this](Touch*, Event*) { onTouchCancelled(); };
  Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_.get(), this);
  return true;
}

Menu::~Menu() {
  if (listener_) Director::instance().getEventDispatcher().removeEventListener(listener_.get());
}

// A touch already held keeps its highlight; onTouchEnded reads the flag again and then fires
// nothing.
void Menu::setEnabled(bool on) { enabled_ = on; }

void Menu::onExit() {
  // Leaving in mid-touch must not keep an item pressed; with tracking_ off, a late move or end is
  // ignored.
  dropSelection();
  Layer::onExit();
}

void Menu::dropSelection() {
  tracking_ = false;
  // The member is emptied before the virtual unselected() runs, and the local reference keeps the
  // item alive through the call.
  if (RefPtr<MenuItem> item = std::exchange(selectedItem_, nullptr)) item->unselected();
}

bool Menu::showsOnScreen() const {
  for (const Node* n = this; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

MenuItem* Menu::itemAt(const Vec2& world) const {
  const Vec2 local = convertToNodeSpace(world);
  const auto& children = getChildren();  // drawing order: the last is in front
  // Children that are no items, and hidden or disabled items, are passed over, so an item behind
  // them can still be hit.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(local)) return item;
  }
  return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
  // One finger at a time: while a touch is tracked, a second one is not claimed.
  if (tracking_ || !enabled_ || !isRunning() || !showsOnScreen()) return false;
  MenuItem* item = itemAt(touch->getLocation());
  if (!item) return false;
  tracking_ = true;
  selectedItem_.reset(item);
  item->selected();
  return true;
}

void Menu::onTouchMoved(Touch* touch) {
  if (!tracking_) return;
  // Null once the finger is off every item; tracking goes on, so sliding back selects again.
  MenuItem* item = itemAt(touch->getLocation());
  if (item == selectedItem_.get()) return;
  if (selectedItem_) selectedItem_->unselected();
  selectedItem_.reset(item);
  if (item) item->selected();
}

void Menu::onTouchEnded(Touch* touch) {
  if (!tracking_) return;
  RefPtr<Node> keepMenu(this);
  // The end position counts as the finger's last place: the item under it is the one that fires.
  onTouchMoved(touch);
  RefPtr<MenuItem> item = selectedItem_;
  // The item is back in its unpressed state before its callback runs.
  dropSelection();
  if (item && enabled_) item->activate();
}

void Menu::onTouchCancelled() { dropSelection(); }

void Menu::alignItemsVerticallyWithPadding(float padding) {
  const auto& children = getChildren();
  // Starting at -padding cancels the one gap too many that the loop adds. Heights 40 and 20 with
  // padding 5 give 65, so y starts at 32.5 and the centres land at 12.5 and -22.5, the first child
  // on top.
  float height = -padding;
  for (Node* c : children) height += c->getContentSize().height * c->getScaleY() + padding;
  float y = height / 2;
  for (Node* c : children) {
    float h = c->getContentSize().height * c->getScaleY();
    c->setPosition(Vec2(0, y - h / 2));
    y -= h + padding;
  }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
  const auto& children = getChildren();
  float width = -padding;
  for (Node* c : children) width += c->getContentSize().width * c->getScaleX() + padding;
  // Widths 30 and 50 with padding 10 make 90: x starts at -45 and the centres land at -30 and 20,
  // the first child leftmost.
  float x = -width / 2;
  for (Node* c : children) {
    float w = c->getContentSize().width * c->getScaleX();
    c->setPosition(Vec2(x + w / 2, 0));
    x += w + padding;
  }
}

}  // namespace engine
