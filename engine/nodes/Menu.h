#pragma once
// Menus of tappable items.
//
// A menu claims and swallows a touch that begins on one of its items when the menu is enabled
// and visible, the item is enabled and visible and all the menu's ancestors are visible. The
// item under the finger is shown selected while the finger moves; the item fires when the touch
// ends on it. Hit tests use each item's bounding box in the menu's space, so an item (or menu)
// at scale 0 is never hit.
//
// Like a layer, a menu is placed by its lower-left corner; a new menu stands at the centre of the
// window, so items at (0, 0) show at the window centre until the menu is moved.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/graphics/Texture.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Scene.h"

namespace engine {

class TouchListener;

class MenuItem : public Node {
 public:
  using Callback = std::function<void(Ref* sender)>;
  static MenuItem* create(Callback callback = nullptr) { return createObject<MenuItem>(std::move(callback)); }
  bool init(Callback callback = nullptr);

  virtual void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }
  void setCallback(Callback callback) { callback_ = std::move(callback); }
  // Shown pressed while a finger is on it.
  virtual void selected() { selected_ = true; }
  virtual void unselected() { selected_ = false; }
  bool isSelected() const { return selected_; }
  // Fires the callback with the item as sender, when enabled.
  virtual void activate();
  // The item's rectangle in its parent's (the menu's) space.
  Rect rect() const { return getBoundingBox(); }

 private:
  Callback callback_;
  bool enabled_ = true;
  bool selected_ = false;
};

// An item showing a picture: the normal one, the selected one while pressed, the disabled one
// while disabled (each falling back to the normal picture when not given). Its content size is
// the normal picture's size; a missing picture is logged once and shows nothing.
class MenuItemImage : public MenuItem {
 public:
  static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                               Callback callback = nullptr) {
    return createObject<MenuItemImage>(normalImage, selectedImage, std::string(), std::move(callback));
  }
  static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                               const std::string& disabledImage, Callback callback) {
    return createObject<MenuItemImage>(normalImage, selectedImage, disabledImage, std::move(callback));
  }
  bool init(const std::string& normalImage, const std::string& selectedImage, const std::string& disabledImage,
            Callback callback);

  std::string className() const override { return "MenuItemImage"; }
  std::string imageName() const override { return normalFile_; }

  // Showing a new normal picture resizes the item to it.
  void setNormalImage(const std::string& file);
  void setSelectedImage(const std::string& file);
  void setDisabledImage(const std::string& file);
  // The same, taking the picture a sprite shows (null clears it).
  void setNormalImage(Sprite* sprite);
  void setSelectedImage(Sprite* sprite);
  void setDisabledImage(Sprite* sprite);
  const std::string& getNormalImage() const { return normalFile_; }
  const std::string& getSelectedImage() const { return selectedFile_; }
  const std::string& getDisabledImage() const { return disabledFile_; }
  // The picture currently shown (normal, selected or disabled), or null.
  Texture* shownTexture() const;

  void draw(Canvas& canvas, const AffineTransform& toWorld, float alpha) override;

 private:
  std::string normalFile_, selectedFile_, disabledFile_;
  TexturePtr normal_, selected_, disabled_;
};

class Menu : public Layer {
 public:
  static Menu* create() { return createWithArray({}); }
  // Null items are skipped.
  template <class... Items>
  static Menu* create(MenuItem* first, Items... rest) {
    return createWithArray({first, static_cast<MenuItem*>(rest)...});
  }
  static Menu* createWithArray(const std::vector<MenuItem*>& items) { return createObject<Menu>(items); }
  bool init(const std::vector<MenuItem*>& items);

  std::string className() const override { return "Menu"; }

  // Switches the whole menu: a disabled menu takes no touch.
  void setEnabled(bool on);
  bool isEnabled() const { return enabled_; }

  static constexpr float kDefaultPadding = 5;
  // Lines the items up through the menu's origin, centred, with `padding` between them.
  void alignItemsVertically(float padding = kDefaultPadding) { alignItemsVerticallyWithPadding(padding); }
  void alignItemsVerticallyWithPadding(float padding);
  void alignItemsHorizontally(float padding = kDefaultPadding) { alignItemsHorizontallyWithPadding(padding); }
  void alignItemsHorizontallyWithPadding(float padding);

  // The item held under the finger, or null.
  MenuItem* getSelectedItem() const { return selectedItem_.get(); }

  void onExit() override;
  ~Menu() override;

 private:
  bool onTouchBegan(Touch* touch);
  void onTouchMoved(Touch* touch);
  void onTouchEnded(Touch* touch);
  void onTouchCancelled();
  // The enabled, visible item under a point in world space, front-most first.
  MenuItem* itemAt(const Vec2& world) const;
  bool showsOnScreen() const;
  void dropSelection();

  bool enabled_ = true;
  bool tracking_ = false;
  RefPtr<MenuItem> selectedItem_;
  RefPtr<TouchListener> listener_;
};

}  // namespace engine
